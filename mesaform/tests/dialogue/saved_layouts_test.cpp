// The saved-layout table: saving (and the full table), the review with its replies, the table
// pass, the table screen with its ranks, and deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/exchange.h"
#include "dialogue/improvement.h"
#include "dialogue/saved_layouts.h"
#include "dialogue/display.h"
#include "core/layout.h"
#include "dialogue/main_menu.h"
#include "core/product_data.h"
#include "tests/core/test_layout_fixture.h"
#include "tests/dialogue/test_layout_transcript.h"
#include "tests/dialogue/test_saved_fixture.h"

namespace mesa {
namespace {

using testing::FramesHeaded;
using testing::Left;
using testing::MovedLabels;
using testing::PictureOf;
using testing::PlaceRotated;
using testing::SameLayout;
using testing::TranscriptSession;

// `count` saved layouts of the six-department problem, entry k holding PlaceRotated(k).
std::vector<Layout> SaveRotated(Planner& p, int count) {
  // Slot 0 is filler, so that layouts[k] lines up with p.Saved[k], whose entries are counted from
  // 1.
  std::vector<Layout> layouts(1);
  for (int k = 1; k <= count; ++k) {
    PlaceRotated(p, k);
    layouts.push_back(p.Current);
    testing::SaveCurrentTimes(p, 1);
  }
  return layouts;
}

// The script is empty because no save may ask anything; the 21st only shows a pause text. Entry 20
// then holds layout 21, layout 20 is lost, and entries 1 to 19 are untouched.
TEST(SavedLayouts, TwentyFirstSaveReplacesTheLastEntry) {
  Planner p;
  testing::SetSixEqual(p);
  TranscriptSession s("");
  std::vector<Layout> layouts(1);
  for (int k = 1; k <= 21; ++k) {
    PlaceRotated(p, k);
    layouts.push_back(p.Current);
    // Planted just before the replacing save. Without it the zero checked below could simply be
    // what entry 20 held already, and would not prove that a save clears the old scores.
    if (k == 21) p.Saved[20].SavedAdjScore = 0.5f;  // a score of the entry that is replaced
    SaveCurrentLayout(p, s.Scr());
  }
  ASSERT_EQ(p.SavedCount, 20);
  EXPECT_TRUE(SameLayout(p.Saved[20].Place, layouts[21], 6));
  // Guards the check above it: if rotations 20 and 21 gave the same layout, a save that did
  // nothing would pass as well.
  EXPECT_FALSE(SameLayout(p.Saved[20].Place, layouts[20], 6));
  for (int k = 1; k <= 19; ++k) EXPECT_TRUE(SameLayout(p.Saved[k].Place, layouts[k], 6)) << k;
  EXPECT_EQ(p.Saved[20].SavedAdjScore, 0);

  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 1u);  // only the 21st save says anything
  EXPECT_EQ(frames[0].header, "=== pause text");
  EXPECT_EQ(frames[0].rows[10], "MAXIMUM ALREADY SAVED");

  ShowMainMenu(p, s.Scr());
  // Position 44 counts from 0, so the text starts at column 45. substr throws if the row is
  // shorter than that, which fails the test too.
  EXPECT_EQ(s.Scr().RowText(20).substr(44), "NUMBER LAYOUTS SAVED  20");
}

TEST(SavedLayouts, ReviewFromEntryThreeOfFive) {
  Planner p;
  testing::SetSixEqual(p);
  const auto layouts = SaveRotated(p, 5);
  // "3" answers the starting question and the three empty replies step past entries 3, 4 and 5.
  // The closing message is a pause and takes no reply: four answers, five frames.
  TranscriptSession s("3\n\n\n\n");
  ReviewSavedLayouts(p, s.Scr());
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_EQ(frames[0].header, "=== frame 1 text at 10,43");
  EXPECT_EQ(frames[0].rows[10], "              STARTING POINT FOR REVIEW ?");
  for (int k = 3; k <= 5; ++k) {
    // Frame 0 is the starting question, so entry 3 is at index 1 and its header, counted from 1,
    // says frame 2.
    const testing::Frame& f = frames[static_cast<size_t>(k - 2)];
    EXPECT_EQ(f.header, "=== frame " + std::to_string(k - 1) + " graphics at 7,3");
    EXPECT_EQ(Left(f, 1, 10), "LAYOUT  " + std::to_string(k) + " ");
    EXPECT_EQ(Left(f, 10, 12), "RET FOR NEXT");
    EXPECT_EQ(Left(f, 13, 10), "A-ANALYSIS");
    EXPECT_EQ(Left(f, 15, 11), "T-TERMINATE");
    EXPECT_EQ(Left(f, 17, 10), "E-EXCHANGE");
    EXPECT_NE(Left(f, 19, 6), "S-SAVE");
    // The expected picture is drawn from a copy, which leaves the current layout of p as the
    // review left it for the checks after the loop. An empty set from MovedLabels means that no
    // label stands elsewhere than expected.
    Planner shown = p;
    shown.Current = layouts[static_cast<size_t>(k)];
    EXPECT_TRUE(MovedLabels(PictureOf(shown), f).empty()) << "entry " << k;
  }
  EXPECT_EQ(frames[4].header, "=== pause text");
  EXPECT_EQ(frames[4].rows[10], "    ALL SAVED LAYOUTS HAVE BEEN REVIEWED");
  // The review ends with an empty current layout; the last entry shown does not stay behind as the
  // one being worked on.
  for (int d = 1; d <= 6; ++d) EXPECT_EQ(p.Current.DeptLoc[d], 0) << d;
  testing::ExpectLayoutInvariants(p, p.Current);
  EXPECT_EQ(p.SavedCount, 5);
}

TEST(SavedLayouts, StartingPointOutsideTheEntriesIsAskedAgain) {
  Planner p;
  testing::SetSixEqual(p);
  SaveRotated(p, 5);
  // 5.5 rounds to 6 and is refused, 5.4 is above 5 as typed; 2.5 rounds to 2.
  TranscriptSession s("0\n0.4\n-2\n6\n5.5\n5.4\n1E30\n2.5\n\n\n\n\n");
  ReviewSavedLayouts(p, s.Scr());
  const auto frames = s.Frames();
  // Eight questions (seven refused answers and 2.5), the four entries 2 to 5, and the closing
  // message make 13.
  ASSERT_EQ(frames.size(), 13u);
  for (size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(frames[k].header, "=== frame " + std::to_string(k + 1) + " text at 10,43");
    // Row 25 carries the reason for a refusal, so it is blank at the first asking and filled at
    // the seven that follow.
    EXPECT_EQ(frames[k].rows[25], k == 0 ? "" : "LAYOUT NUMBERS RUN FROM 1 TO 5") << k;
  }
  const auto shown = FramesHeaded(frames, "LAYOUT ");
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(Left(shown[0], 1, 9), "LAYOUT  2");
  EXPECT_EQ(Left(shown[3], 1, 9), "LAYOUT  5");
}

TEST(SavedLayouts, ExchangeThenSaveInAReviewAddsAnEntryAndKeepsTheReviewedOne) {
  Planner p;
  testing::SetSixEqual(p);
  const Layout basis = p.Current;
  testing::SaveCurrentTimes(p, 1);
  PlaceRotated(p, 4);
  testing::SaveCurrentTimes(p, 1);
  // Start at 1, ask for an exchange, name departments 1 and 3, save, then step past entry 2. "S"
  // both saves and moves on: frame index 3 is the changed entry 1 and index 4 is already entry 2.
  TranscriptSession s("1\nE\n1,3\nS\n\n");
  ReviewSavedLayouts(p, s.Scr());
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 6u);
  EXPECT_EQ(frames[2].header, "=== frame 3 graphics at 24,55");
  EXPECT_NE(Left(frames[1], 19, 6), "S-SAVE");
  // The changed layout under the same number, now with "S-SAVE".
  EXPECT_EQ(Left(frames[3], 1, 9), "LAYOUT  1");
  EXPECT_EQ(Left(frames[3], 19, 6), "S-SAVE");
  EXPECT_EQ(MovedLabels(frames[1], frames[3]), (std::set<int>{1, 3}));
  // The next entry is shown unchanged, without "S-SAVE"; the new entry is not reviewed.
  EXPECT_EQ(Left(frames[4], 1, 9), "LAYOUT  2");
  EXPECT_NE(Left(frames[4], 19, 6), "S-SAVE");
  EXPECT_TRUE(FramesHeaded(frames, "LAYOUT  3").empty());
  EXPECT_EQ(frames[5].rows[10], "    ALL SAVED LAYOUTS HAVE BEEN REVIEWED");

  ASSERT_EQ(p.SavedCount, 3);
  // The exchange works on the current layout alone, so the entry it came from must still equal the
  // basis.
  EXPECT_TRUE(SameLayout(p.Saved[1].Place, basis, 6));
  Layout exchanged = basis;
  // A layout holds each placement twice, by department in DeptLoc and by zone in ZoneLeft. Both
  // sides have to be swapped here, or the expected layout would contradict itself.
  exchanged.DeptLoc[1] = 201;
  exchanged.DeptLoc[3] = 101;
  exchanged.ZoneLeft[1] = 3;
  exchanged.ZoneLeft[2] = 1;
  EXPECT_TRUE(SameLayout(p.Saved[3].Place, exchanged, 6));
}

TEST(SavedLayouts, AnalysisShowsTheEntryAgainAndTerminateEmptiesTheLayout) {
  Planner p;
  testing::SetSixEqual(p);
  SaveRotated(p, 2);
  // "T" also answers whatever the analysis screens ask; their replies are ignored.
  TranscriptSession s("1\nA\nT\nT\nT\nT\nT\nT\n");
  ReviewSavedLayouts(p, s.Scr());
  const auto shown = FramesHeaded(s.Frames(), "LAYOUT ");
  ASSERT_EQ(shown.size(), 2u);
  // Coming back from the analysis draws the same entry afresh, row for row. Only two layout frames
  // appear, both of entry 1, because "T" ends the review before entry 2 is reached.
  EXPECT_EQ(shown[1].rows, shown[0].rows);
  EXPECT_EQ(Left(shown[1], 1, 9), "LAYOUT  1");
  for (int d = 1; d <= 6; ++d) EXPECT_EQ(p.Current.DeptLoc[d], 0) << d;
  for (int z = 1; z <= ZoneCount; ++z) {
    EXPECT_EQ(p.Current.ZoneLeft[z] + p.Current.ZoneRight[z] + p.Current.ZoneArea[z], 0) << z;
  }
  // Leaving by "T" must also reset the review state and the score sum, not just the placement; the
  // table itself keeps both entries.
  EXPECT_EQ(p.ReviewMode, 0);
  EXPECT_EQ(p.LScores.AdjScoreSum, 0);
  EXPECT_EQ(p.SavedCount, 2);
}

TEST(SavedLayouts, NothingSavedShowsAMessageAndAsksNothing) {
  // Both ways into the table, the review and the table screen, must stop at the same message. Each
  // pass takes a fresh Planner, so neither can depend on the other.
  for (const bool table : {false, true}) {
    Planner p;
    testing::SetSixEqual(p);
    TranscriptSession s("");
    if (table) {
      ShowSavedLayoutTable(p, s.Scr());
    } else {
      ReviewSavedLayouts(p, s.Scr());
    }
    const auto frames = s.Frames();
    ASSERT_EQ(frames.size(), 1u) << table;
    EXPECT_EQ(frames[0].header, "=== pause text");
    EXPECT_EQ(frames[0].rows[10], "              NO LAYOUTS SAVED");
  }
}

// Worked example, department 1 and 2 exchanged: layout score 1.00 (the worked example: 0.60).
void SaveWorkedExampleVariants(Planner& p, const std::vector<bool>& exchanged) {
  testing::SetWorkedExample(p);
  const Layout worked = p.Current;
  for (const bool ex : exchanged) {
    // Each variant starts from the worked layout again. Otherwise the second of two exchanges
    // would swap departments 1 and 2 back, and {true, true} would not give two equal entries.
    p.Current = worked;
    if (ex) ExchangeDepartments(p.Prob, p.Current, 1, 2);
    testing::SaveCurrentTimes(p, 1);
  }
}

TEST(SavedLayoutTable, TablePassScoresEveryEntryAndEqualScoresShareARank) {
  Planner p;
  SaveWorkedExampleVariants(p, {true, true, false});
  for (int k = 1; k <= 3; ++k) p.Saved[k].SavedProdMove = 7;  // no products: shown as 0
  TranscriptSession s("N\n");
  ShowSavedLayoutTable(p, s.Scr());
  const auto frames = s.Frames();
  // The pass asks nothing and does not pause: the first frame is the table's question.
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].header, "=== frame 1 text at 23,45");
  EXPECT_EQ(frames[0].rows[1], "LAYOUT     ADJ. SCORE     REL-DIST SCORES         PROD MOVEMENT");
  // A rank is one more than the number of better entries. The two scores of 1.00 share rank 1, and
  // 0.60 has two above it, so it gets 3 and rank 2 is not given.
  EXPECT_EQ(Left(frames[0], 2, 18), " 1        1.00 - 1");
  EXPECT_EQ(Left(frames[0], 3, 18), " 2        1.00 - 1");
  EXPECT_EQ(Left(frames[0], 4, 18), " 3        0.60 - 3");
  for (int row = 2; row <= 4; ++row) {
    const std::string& r = frames[0].rows[static_cast<size_t>(row)];
    // The movement fills positions 48 to 55, counted from 0. A rank would start at 57, so a length
    // of 56 shows that none was written.
    ASSERT_EQ(r.size(), 56u) << row;  // no product rank after the column
    EXPECT_EQ(r.substr(48), "       0") << row;
  }
  EXPECT_EQ(frames[0].rows[5], "");
  EXPECT_FLOAT_EQ(p.Saved[1].SavedAdjScore, 1.0f);
  EXPECT_FLOAT_EQ(p.Saved[3].SavedAdjScore, 0.6f);
  EXPECT_EQ(p.Saved[2].SavedProdMove, 0);
  EXPECT_EQ(p.SavedCount, 3);
  // The chain's scores of the worked example: R. SCORE 0.55, REL-DIST SCORE about 186.075.
  EXPECT_NEAR(p.Saved[3].SavedRelDist, 186.075f, 0.01f);
  EXPECT_EQ(frames[0].rows[4].substr(22, 5), " 0.55");
  // The entry keeps the fraction, about 186.075; only the table shows it as a whole number.
  EXPECT_EQ(frames[0].rows[4].substr(33, 8), "     186");
}

TEST(SavedLayoutTable, WithProductsThePassStoresTheMovementAndRanksIt) {
  Planner p;
  SaveWorkedExampleVariants(p, {false, true});
  ASSERT_TRUE(AppendProduct(p.Prob, 1, "P1", 10));
  for (const float d : {1.0f, 4.0f, 5.0f}) ASSERT_TRUE(AppendSeqDept(p.Prob, 1, d));
  p.Prob.ProdCount = 1;
  // The movement column gets its ranks only when this is set, so it goes with the product appended
  // above.
  p.Prob.ProdInfoSupplied = 1;
  TranscriptSession s("N\n");
  ShowSavedLayoutTable(p, s.Scr());
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_GT(p.Saved[1].SavedProdMove, 0);
  // Equal movements would share rank 1 and the comparison below would expect the wrong text, so
  // the test stops here if the exchange makes no difference. Which layout moves less is left open;
  // the lower movement must rank first.
  ASSERT_NE(p.Saved[1].SavedProdMove, p.Saved[2].SavedProdMove);
  const bool firstLower = p.Saved[1].SavedProdMove < p.Saved[2].SavedProdMove;
  EXPECT_EQ(frames[0].rows[2].substr(57), firstLower ? "- 1" : "- 2");
  EXPECT_EQ(frames[0].rows[3].substr(57), firstLower ? "- 2" : "- 1");
}

TEST(SavedLayoutTable, RowsAndRanksAtTheirColumns) {
  Planner p;
  SaveWorkedExampleVariants(p, {false, false, false});
  p.Prob.ProdInfoSupplied = 1;
  // Row 0 is filler to match the entry numbers. The columns are adjusted score, R. score, rel-dist
  // score and product movement. High is good in the first two and low in the last two: movements
  // 500, 300, 300 rank 3, 1, 1.
  const float scores[4][4] = {{}, {12.5f, 0.75f, 1234, 500}, {12.5f, 0.5f, 1234, 300}, {3.25f, 0.75f, 99999, 300}};
  for (int k = 1; k <= 3; ++k) {
    p.Saved[k].SavedAdjScore = scores[k][0];
    p.Saved[k].SavedRScore = scores[k][1];
    p.Saved[k].SavedRelDist = scores[k][2];
    p.Saved[k].SavedProdMove = scores[k][3];
  }
  TranscriptSession s("");
  // Drawn directly instead of through ShowSavedLayoutTable, whose scoring pass would overwrite the
  // scores planted above.
  DrawSavedLayoutTable(p, s.Scr());
  Screen& scr = s.Scr();
  EXPECT_EQ(scr.RowText(2), " 1       12.50 - 1     0.75 - 1      1234 - 1        500 - 3");
  EXPECT_EQ(scr.RowText(3), " 2       12.50 - 1     0.50 - 3      1234 - 1        300 - 1");
  EXPECT_EQ(scr.RowText(4), " 3        3.25 - 3     0.75 - 1     99999 - 3        300 - 1");
  EXPECT_EQ(scr.RowText(5), "");

  const SavedRanks r = RankSavedLayout(p, 3);
  EXPECT_EQ(r.Adj, 3);
  EXPECT_EQ(r.RScore, 1);
  EXPECT_EQ(r.RelDist, 3);
  EXPECT_EQ(r.ProdMove, 1);
}

TEST(SavedLayoutTable, DeletingEntryTwoOfFourThenTheLast) {
  Planner p;
  testing::SetSixEqual(p);
  const auto layouts = SaveRotated(p, 4);
  // The scores each entry gets from the pass, taken from a copy that deletes nothing.
  Planner scored = p;
  {
    TranscriptSession once("N\n");
    ShowSavedLayoutTable(scored, once.Scr());
  }
  // 0, 5, 0.4, 4.4 (above 4 as typed) and -1E30 are refused; 1.5 rounds to 2.
  TranscriptSession s("Y\n0\n5\n0.4\n4.4\n-1E30\n1.5\nY\n3\nN\n");
  ShowSavedLayoutTable(p, s.Scr());
  const auto frames = s.Frames();
  // The table's question, six askings for a number, the table again, one more number and the last
  // table make ten.
  ASSERT_EQ(frames.size(), 10u);
  for (size_t k = 1; k <= 6; ++k) {
    EXPECT_EQ(frames[k].header, "=== frame " + std::to_string(k + 1) + " text at 23,31");
    EXPECT_EQ(frames[k].rows[25], k == 1 ? "" : "LAYOUT NUMBERS RUN FROM 1 TO 4") << k;
  }
  // After the first deletion three lines, after the second two.
  EXPECT_NE(frames[7].rows[4], "");
  EXPECT_EQ(frames[7].rows[5], "");
  EXPECT_NE(frames[9].rows[3], "");
  EXPECT_EQ(frames[9].rows[4], "");

  ASSERT_EQ(p.SavedCount, 2);
  EXPECT_TRUE(SameLayout(p.Saved[1].Place, layouts[1], 6));
  // Deleting 2 leaves the former entries 1, 3 and 4; deleting 3 then takes out the former 4. What
  // was entry 3 ends as entry 2, and its scores must have moved along with it.
  EXPECT_TRUE(SameLayout(p.Saved[2].Place, layouts[3], 6));
  EXPECT_EQ(p.Saved[2].SavedAdjScore, scored.Saved[3].SavedAdjScore);
  EXPECT_EQ(p.Saved[2].SavedRScore, scored.Saved[3].SavedRScore);
  EXPECT_EQ(p.Saved[2].SavedRelDist, scored.Saved[3].SavedRelDist);
  // The former entry 3 now on the row of entry 2, with its score.
  EXPECT_EQ(frames[7].rows[3].substr(0, 2), " 2");
  // Only the score is compared, not the rank behind it, since a rank can change when another entry
  // is deleted.
  EXPECT_EQ(frames[7].rows[3].substr(8, 6), frames[0].rows[4].substr(8, 6));
  EXPECT_TRUE(SameLayout(p.Saved[3].Place, Layout{}, 6));  // vacated entries keep nothing
}

TEST(SavedLayoutTable, DeletingTheOnlyEntryReturnsToTheMenu) {
  Planner p;
  testing::SetSixEqual(p);
  SaveRotated(p, 1);
  TranscriptSession s("Y\n1\n");
  ShowSavedLayoutTable(p, s.Scr());
  // The table's question and the question for the number are the only frames. With nothing left,
  // the table is neither drawn nor asked about again.
  EXPECT_EQ(s.Frames().size(), 2u);
  EXPECT_EQ(p.SavedCount, 0);
}

// Selections 8, 11 and 3 from the menu, on layouts saved with "S" from the layout display.
TEST(SavedLayoutsFromTheMenu, SaveReviewTableAndImprovement) {
  Planner p;
  testing::SetWorkedExampleProblem(p);
  const std::string answers = "1\nS\n1\nS\n"     // two random layouts saved
                              "8\n1\n\n\n"        // both reviewed
                              "11\nN\n"            // the table, nothing deleted
                              "3\n2\nN\n" +       // improvement of layout 2, nothing fixed
                              std::string(10, '\n') + "9\n";
  TranscriptSession s(answers);
  MainMenu(p, s.Scr());
  const auto frames = s.Frames();
  int reviewed = 0;
  int tables = 0;
  for (const auto& f : frames) {
    // Checked on every frame, so a selection that the menu turns down anywhere along the script is
    // caught.
    EXPECT_EQ(f.rows[25].find("NOT AVAILABLE"), std::string::npos) << f.header;
    if (f.rows[10] == "    ALL SAVED LAYOUTS HAVE BEEN REVIEWED") ++reviewed;
    if (f.rows[1] == "LAYOUT     ADJ. SCORE     REL-DIST SCORES         PROD MOVEMENT") ++tables;
  }
  EXPECT_EQ(reviewed, 1);
  EXPECT_EQ(tables, 1);
  // Each saved layout appears under its number just once, in the review; the improvement of layout
  // 2 shows its pictures under "ITERATION" instead.
  EXPECT_EQ(FramesHeaded(frames, "LAYOUT  1 ").size(), 1u);
  EXPECT_EQ(FramesHeaded(frames, "LAYOUT  2 ").size(), 1u);
  EXPECT_EQ(FramesHeaded(frames, "ITERATION ").size(), 10u);
  EXPECT_EQ(frames.back().rows[20].substr(44), "NUMBER LAYOUTS SAVED  2");
  // Improving layout 2 adds no entry: the count is still that of the two saves made with "S".
  EXPECT_EQ(p.SavedCount, 2);
  EXPECT_GT(p.Saved[2].SavedRelDist, 0);  // scored by the table pass
}

}  // namespace
}  // namespace mesa
