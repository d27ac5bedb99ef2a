// Improvement by pairwise exchange: the manual exchange prompt, the basis and fixed-department
// questions, the enumeration order and the replies to each exchange. The exchange itself is
// tested with the core (tests/core/exchange_test.cpp).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/exchange.h"
#include "dialogue/improvement.h"
#include "dialogue/saved_layouts.h"
#include "core/layout.h"
#include "tests/core/test_layout_fixture.h"
#include "tests/dialogue/test_layout_transcript.h"
#include "tests/dialogue/test_saved_fixture.h"
#include "dialogue/manual_exchange.h"

namespace mesa {
namespace {

using testing::Frame;
using testing::FramesHeaded;
using testing::Left;
using testing::MovedLabels;
using testing::PictureOf;
using testing::SameLayout;
using testing::TranscriptSession;

TEST(PromptExchange, NumbersOutsideTheDepartmentsAreAskedAgain) {
  for (const bool reviewing : {false, true}) {
    Planner p;
    testing::SetWorkedExample(p);
    // 0 and 7 are no departments, 0.4 rounds to 0, 5.4 is above 5 as typed, a single number is
    // no pair; 2.5 rounds to 2.
    TranscriptSession s("0,2\n1,7\n0.4,2\n5.4,1\n7\n1E30,-1E30\n2.5,3\n");
    s.Scr().SetGraphicsMode();
    PromptExchange(p, s.Scr(), reviewing);
    const auto frames = s.Frames();
    ASSERT_EQ(frames.size(), 7u);
    for (size_t k = 0; k < frames.size(); ++k) {
      EXPECT_EQ(frames[k].header, "=== frame " + std::to_string(k + 1) + " graphics at 24,55");
      EXPECT_EQ(frames[k].rows[24], "GIVE DEPT. NUMBERS FOR EXCHANGE, SEPARATED BY COMMA ?") << k;
      if (k > 0 && k != 5 && k != 6) {
        EXPECT_EQ(frames[k].rows[25], "DEPARTMENT NUMBERS RUN FROM 1 TO 5") << k;
      }
    }
    EXPECT_NE(frames[5].rows[25], "");  // the screen's own refusal of a lone number
    EXPECT_EQ(frames[6].rows[25], "DEPARTMENT NUMBERS RUN FROM 1 TO 5");
    EXPECT_EQ(p.Current.DeptLoc[2], 201);
    EXPECT_EQ(p.Current.DeptLoc[3], 502);
    EXPECT_EQ(p.LayoutChanged, reviewing ? 1 : 0);
    EXPECT_EQ(s.Scr().RowText(24), "");  // the screen is cleared for the layout to come
  }
}

TEST(Improvement, NothingSavedShowsAMessageAndAsksNothing) {
  Planner p;
  testing::SetSixEqual(p);
  TranscriptSession s("");
  RunImprovement(p, s.Scr());
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].header, "=== pause text");
  EXPECT_EQ(frames[0].rows[10], "              NO LAYOUTS CURRENTLY SAVED");
}

TEST(Improvement, BasisOutsideTheSavedLayoutsEndsAtTheMenu) {
  // 0.4 rounds to 0, 2.6 to 3; both are refused like 0 and 3. 2.4 is above the 2 saved as typed.
  for (const char* basis : {"0", "0.4", "-1", "3", "2.6", "2.4", "1E30", "-1E30"}) {
    Planner p;
    testing::SetSixEqual(p);
    testing::SaveCurrentTimes(p, 2);
    TranscriptSession s(std::string(basis) + "\n");
    RunImprovement(p, s.Scr());
    const auto frames = s.Frames();
    ASSERT_EQ(frames.size(), 2u) << basis;
    EXPECT_EQ(frames[0].header, "=== frame 1 text at 5,36") << basis;
    EXPECT_EQ(frames[1].header, "=== pause text") << basis;
    EXPECT_EQ(frames[1].rows[15], "         LAYOUT NUMBER OUT OF RANGE") << basis;
    EXPECT_EQ(s.Scr().RowText(15), "") << basis;
  }
}

// Runs the improvement on basis 1 (the six-department layout) with `answers` after the basis,
// and returns the exchanged pair of every iteration shown, read off its picture.
struct ImprovementRun {
  std::vector<Frame> frames;
  std::vector<std::set<int>> moved;  // per "ITERATION " frame
};

ImprovementRun RunOnBasis(Planner& p, const std::string& answers, int basisEntry = 1) {
  const Frame basisPicture = PictureOf(p);
  TranscriptSession s(std::to_string(basisEntry) + "\n" + answers);
  try {
    RunImprovement(p, s.Scr());
  } catch (const InputEnded&) {
    ADD_FAILURE() << "the improvement asked for more answers";
  }
  ImprovementRun run;
  run.frames = s.Frames();
  for (const Frame& f : FramesHeaded(run.frames, "ITERATION ")) run.moved.push_back(MovedLabels(basisPicture, f));
  return run;
}

TEST(Improvement, EveryPairOfMovableDepartmentsInOrderFromTheBasis) {
  struct Case {
    const char* name;
    std::string fixedAnswers;
    size_t pairs;  // M (M - 1) / 2
    std::vector<std::set<int>> first;
  };
  const Case cases[] = {
      {"none fixed", "N\n", 15, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 3}}},
      {"2 and 5 fixed", "Y\n2\n5\n0\n", 6, {{1, 3}, {1, 4}, {1, 6}, {3, 4}, {3, 6}, {4, 6}}},
      {"1 fixed", "y\n1\n0\n", 10, {{2, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 4}}},
      {"all but one fixed", "Y\n1\n2\n3\n4\n5\n0\n", 0, {}},
      // A refused number frees every department, the last one included, and 6.4 of 6 is refused
      // as typed: every pair is shown, (5, 6) last.
      {"6 fixed, then 6.4 starts over",
       "Y\n6\n6.4\nN\n",
       15,
       {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 4}, {3, 5}, {3, 6},
        {4, 5}, {4, 6}, {5, 6}}},
  };
  for (const Case& c : cases) {
    Planner p;
    testing::SetSixEqual(p);
    const Layout basis = p.Current;
    testing::SaveCurrentTimes(p, 2);
    const ImprovementRun run = RunOnBasis(p, c.fixedAnswers + std::string(c.pairs, '\n'));
    ASSERT_EQ(run.moved.size(), c.pairs) << c.name;
    for (size_t k = 0; k < c.first.size(); ++k) EXPECT_EQ(run.moved[k], c.first[k]) << c.name << " iteration " << k + 1;
    // Each exchange starts from the basis: exactly two departments moved in every picture.
    for (size_t k = 0; k < run.moved.size(); ++k) EXPECT_EQ(run.moved[k].size(), 2u) << c.name << " " << k + 1;
    const auto shown = FramesHeaded(run.frames, "ITERATION ");
    for (size_t k = 0; k < shown.size(); ++k) {
      EXPECT_EQ(Left(shown[k], 1, 10 + std::to_string(k + 1).size() + 1), "ITERATION  " + std::to_string(k + 1))
          << c.name;
    }
    EXPECT_TRUE(SameLayout(p.Current, basis, 6)) << c.name;  // after the last pair: the basis
    EXPECT_EQ(p.ImproveMode, 0) << c.name;
    EXPECT_EQ(p.SavedCount, 2) << c.name;
  }
}

TEST(Improvement, ScreensOfTheQuestionsAndOfAnExchange) {
  Planner p;
  testing::SetSixEqual(p);
  testing::SaveCurrentTimes(p, 1);
  const ImprovementRun run = RunOnBasis(p, "Y\n6\n0\nT\n");
  ASSERT_EQ(run.frames.size(), 5u);
  EXPECT_EQ(run.frames[1].rows[10], "    DO YOU WANT SOME DEPARTMENTS FIXED ?");
  EXPECT_EQ(run.frames[2].header, "=== frame 3 text at 2,3");
  EXPECT_EQ(run.frames[2].rows[1], "    SHOW DEPARMENT NUMBERS TO BE FIXED, TERMINATE WITH ZERO");
  EXPECT_EQ(run.frames[2].rows[20], " 1  D1         2  D2          3  D3          4  D4          5  D5");
  EXPECT_EQ(run.frames[2].rows[21], " 6  D6");
  EXPECT_EQ(run.frames[3].header, "=== frame 4 text at 3,3");
  const Frame& f = run.frames[4];
  EXPECT_EQ(f.header, "=== frame 5 graphics at 7,3");
  EXPECT_EQ(Left(f, 1, 12), "ITERATION  1");
  EXPECT_EQ(Left(f, 3, 12), "LAYOUT SCORE");
  EXPECT_EQ(Left(f, 10, 12), "RET FOR NEXT");
  EXPECT_EQ(Left(f, 13, 10), "A-ANALYSIS");
  EXPECT_EQ(Left(f, 15, 11), "T-TERMINATE");
  EXPECT_EQ(Left(f, 17, 6), "S-SAVE");
}

TEST(Improvement, FixedNumbersOutsideTheDepartmentsStartTheListOver) {
  Planner p;
  testing::SetSixEqual(p);
  testing::SaveCurrentTimes(p, 1);
  // 7, -1 and 1E30 start over (clearing the 3 given before); 2.5 rounds to 2, 0.4 to 0 (the end).
  const ImprovementRun run = RunOnBasis(p, "Y\n3\n7\nY\n-1\nY\n1E30\nY\n2.5\n0.4\nT\n");
  std::vector<Frame> pauses;
  for (const Frame& f : run.frames) {
    if (f.header == "=== pause text") pauses.push_back(f);
  }
  ASSERT_EQ(pauses.size(), 3u);
  EXPECT_EQ(pauses[0].rows[4], "DEPARTMENT NUMBER OUT OF RANGE, START OVER");
  EXPECT_EQ(pauses[1].rows[3], "DEPARTMENT NUMBER OUT OF RANGE, START OVER");
  EXPECT_EQ(pauses[2].rows[3], "DEPARTMENT NUMBER OUT OF RANGE, START OVER");
  EXPECT_EQ(p.DeptFixed[2], 1);
  EXPECT_EQ(p.DeptFixed[3], 0);
  ASSERT_EQ(run.moved.size(), 1u);
  EXPECT_EQ(run.moved[0], (std::set<int>{1, 3}));
}

TEST(Improvement, SaveKeepsTheExchangeAndTheNextStartsFromTheBasis) {
  Planner p;
  testing::SetSixEqual(p);
  const Layout basis = p.Current;
  testing::SaveCurrentTimes(p, 2);
  const ImprovementRun run = RunOnBasis(p, "N\nS\n\nT\n");
  ASSERT_EQ(run.moved.size(), 3u);
  EXPECT_EQ(run.moved[1], (std::set<int>{1, 3}));
  ASSERT_EQ(p.SavedCount, 3);
  Layout exchanged = basis;
  exchanged.DeptLoc[1] = 102;
  exchanged.DeptLoc[2] = 101;
  exchanged.ZoneLeft[1] = 2;
  exchanged.ZoneRight[1] = 1;
  EXPECT_TRUE(SameLayout(p.Saved[3].Place, exchanged, 6));
  EXPECT_TRUE(SameLayout(p.Saved[1].Place, basis, 6));
}

TEST(Improvement, SaveWithTheTableFullReplacesTheBasisTwentyAndLaterExchangesUseIt) {
  Planner p;
  testing::SetSixEqual(p);
  testing::SaveCurrentTimes(p, 20);
  const ImprovementRun run = RunOnBasis(p, "N\nS\nT\n", 20);
  ASSERT_EQ(run.moved.size(), 2u);
  // Iteration 2 exchanges 1 and 3 in the layout that replaced entry 20 (1 and 2 exchanged).
  EXPECT_EQ(run.moved[1], (std::set<int>{1, 2, 3}));
  bool full = false;
  for (const Frame& f : run.frames) full = full || f.rows[10].rfind("MAXIMUM ALREADY SAVED", 0) == 0;
  EXPECT_TRUE(full);
  EXPECT_EQ(p.SavedCount, 20);
}

TEST(Improvement, AnalysisShowsTheSameIterationAgain) {
  Planner p;
  testing::SetSixEqual(p);
  testing::SaveCurrentTimes(p, 1);
  // "T" also answers the analysis screens, which ignore their replies.
  const ImprovementRun run = RunOnBasis(p, "N\nA\nT\nT\nT\nT\nT\nT\n");
  const auto shown = FramesHeaded(run.frames, "ITERATION ");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].rows, shown[0].rows);
  EXPECT_GT(run.frames.size(), 5u);  // the analysis screens came in between
}

TEST(Improvement, TerminateLeavesNoDepartmentPlaced) {
  Planner p;
  testing::SetSixEqual(p);
  testing::SaveCurrentTimes(p, 1);
  const ImprovementRun run = RunOnBasis(p, "N\n\nT\n");
  ASSERT_EQ(run.moved.size(), 2u);
  for (int d = 1; d <= 6; ++d) EXPECT_EQ(p.Current.DeptLoc[d], 0) << d;
  for (int z = 1; z <= ZoneCount; ++z) {
    EXPECT_EQ(p.Current.ZoneLeft[z] + p.Current.ZoneRight[z] + p.Current.ZoneArea[z], 0) << z;
  }
  EXPECT_EQ(p.ImproveMode, 0);
  EXPECT_EQ(p.LScores.AdjScoreSum, 0);
  EXPECT_EQ(p.ImproveIteration, 2);
}

}  // namespace
}  // namespace mesa
