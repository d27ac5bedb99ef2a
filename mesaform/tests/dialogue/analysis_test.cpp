// The analysis chain: its order and screens on the worked example, the distance matrix with the
// bounds shown before their guard, the adjacencies screen, and the table pass that stores the
// scores without waiting.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/building.h"
#include "core/dept_scores.h"
#include "core/layout.h"
#include "core/random_layout.h"
#include "core/run_modes.h"
#include "core/saved_table.h"
#include "dialogue/analysis.h"
#include "dialogue/dept_entry.h"
#include "dialogue/dept_score_screen.h"
#include "dialogue/display.h"
#include "dialogue/flow_screens.h"
#include "dialogue/main_menu.h"
#include "dialogue/products.h"
#include "dialogue/saved_layouts.h"
#include "fuzz/planner_checks.h"
#include "core/product_data.h"
#include "base/number_format.h"
#include "tests/core/test_layout_fixture.h"
#include "tests/dialogue/test_layout_transcript.h"

namespace mesa {
namespace {

using testing::AddProduct;
using testing::CharAt;
using testing::Frame;
using testing::NumberAt;
using testing::TranscriptSession;

// The layout display has drawn and scored the layout, as when "A" is typed.
void ShowLayoutFirst(Planner& p, Screen& scr) {
  scr.Cls();
  scr.SetGraphicsMode();
  p.LScores.AdjScoreSum = 0;
  DrawLayout(p, scr);
}

TEST(AnalysisChain, WorkedExampleScreensInOrder) {
  Planner p;
  testing::SetWorkedExample(p);
  TranscriptSession s("\n\n\n");
  ShowLayoutFirst(p, s.Scr());
  AnalysisChain(p, s.Scr());
  const auto frames = s.Frames();
  // Without products the chain ends after the distance matrix.
  ASSERT_EQ(frames.size(), 3u);

  const Frame& centroids = frames[0];
  EXPECT_EQ(centroids.header, "=== frame 1 graphics at 23,25");
  EXPECT_EQ(centroids.rows[1], "       CENTROIDS");
  EXPECT_EQ(centroids.rows[3], "                  X       Y");
  EXPECT_EQ(centroids.rows[4], " 1  D1           6.6     8.4");
  EXPECT_EQ(centroids.rows[6], " 3  D3          11.6    15.3");
  EXPECT_EQ(centroids.rows[8], " 5  D5          18.8     1.7");
  EXPECT_EQ(centroids.rows[23], "HIT RET KEY TO CONTINUE");
  EXPECT_NEAR(p.Geom.DeptCentroidX[1], 6.558252f, 1e-5f);

  const Frame& adj = frames[1];
  EXPECT_EQ(adj.header, "=== frame 2 text at 23,74");
  EXPECT_EQ(adj.rows[1], "                ADJACENCIES SATISFIED");
  EXPECT_EQ(adj.rows[2], "                             2  3  4  5");
  // Satisfied pairs upper case, the others lower case; (1, 5) A and (3, 4) X are apart.
  EXPECT_EQ(adj.rows[3], " 1  D1  .  .  .  .  .  .  .  A  E  U  a");
  EXPECT_EQ(adj.rows[5], " 3  D3  .  .  .  .  .  .  .  .  .  x  u");
  EXPECT_EQ(adj.rows[7], " 5  D5  .  .  .  .  .  .  .  .  .  .  .");
  EXPECT_EQ(adj.rows[23],
            "UPPER CASE - SAT.   LOWER CASE - NOT SAT.        ENTER KEY TO CONTINUE ?");

  const Frame& dist = frames[2];
  EXPECT_EQ(dist.header.rfind("=== frame 3 graphics at 24,", 0), 0u) << dist.header;
  // Row 2 starts at column 7 with 11.5931, 11.9460, 7.3673 and 18.9604 divided by 10.
  EXPECT_EQ(CharAt(dist, 2, 9), '1');
  EXPECT_EQ(CharAt(dist, 2, 12), '1');
  EXPECT_EQ(CharAt(dist, 2, 15), '1');
  EXPECT_EQ(CharAt(dist, 2, 18), '2');
  EXPECT_EQ(CharAt(dist, 2, 2), '1');
  EXPECT_EQ(dist.rows[1].substr(69), "L. BOUND");
  EXPECT_NEAR(NumberAt(dist, 2, 70), -2.53895f, 0.001f);
  EXPECT_EQ(dist.rows[4].substr(69), "U. BOUND");
  EXPECT_NEAR(NumberAt(dist, 5, 70), 413.376f, 0.01f);
  EXPECT_EQ(dist.rows[7].substr(69), "R. SCORE");
  EXPECT_EQ(dist.rows[8].substr(69), " 0.55");
  ASSERT_EQ(dist.rows[24].rfind("DIST. MATRIX (DIST/10)   REL-DIST SCORE ", 0), 0u) << dist.rows[24];
  EXPECT_NEAR(NumberAt(dist, 24, 41), 186.075f, 0.01f);
  EXPECT_EQ(dist.rows[20], " 1  D1         2  D2          3  D3          4  D4          5  D5");

  EXPECT_NEAR(p.LScores.RScore, 0.5465f, 0.0001f);
  EXPECT_NEAR(p.Geom.DeptDist[3][5], 20.7850f, 0.0001f);
  // The chain leaves the layout display a cleared drawing surface and a zero score sum.
  EXPECT_EQ(p.LScores.AdjScoreSum, 0);
  EXPECT_TRUE(s.Scr().GraphicsMode());
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(s.Scr().RowText(row), "") << row;
}

TEST(AnalysisChain, ProductFlowClosesTheChainWhenProductsExist) {
  Planner p;
  testing::SetWorkedExample(p);
  AddProduct(p.Prob, "P1", 10, {1, 2, 5});
  TranscriptSession s("\n\n\n\n");
  ShowLayoutFirst(p, s.Scr());
  AnalysisChain(p, s.Scr());
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].rows[1], "       CENTROIDS");
  EXPECT_EQ(frames[1].rows[1], "                ADJACENCIES SATISFIED");
  EXPECT_EQ(frames[2].rows[24].rfind("DIST. MATRIX", 0), 0u);
  // The movement uses the distances just computed: 10 x (11.5931 + 0.6971 + 0 ...).
  const float expected = 10 * p.Geom.DeptDist[1][2] + 10 * p.Geom.DeptDist[2][5];
  EXPECT_EQ(p.LScores.TotalMove, expected);
  ASSERT_EQ(frames[3].rows[24].rfind("PRODUCT-FLOW/ 10     TOTAL PRODUCT MOVEMENT ", 0), 0u);
  EXPECT_NEAR(NumberAt(frames[3], 24, 45), expected, 0.001f);
}

TEST(AnalysisChain, WritesNoScoreIntoTheSavedTable) {
  for (const float table : {0.0f, 1.0f}) {
    Planner p;
    testing::SetWorkedExample(p);
    AddProduct(p.Prob, "P1", 10, {1, 2, 5});
    p.SavedCount = 2;
    p.Saved[2].SavedProdMove = 77;
    p.TableMode = table;
    p.ReviewMode = 1;
    p.ReviewEntry = 2;
    TranscriptSession s("\n\n\n\n");
    ShowLayoutFirst(p, s.Scr());
    AnalysisChain(p, s.Scr());
    EXPECT_EQ(s.Frames().size(), 4u) << "every screen of the chain waits, whatever the mode";
    EXPECT_EQ(p.Saved[2].SavedRScore, 0);
    EXPECT_EQ(p.Saved[2].SavedRelDist, 0);
    EXPECT_EQ(p.Saved[2].SavedProdMove, 77);
    EXPECT_NEAR(p.LScores.RScore, 0.5465f, 0.0001f);
  }
}

TEST(DistanceMatrix, EqualBoundsAreShownBeforeTheGuard) {
  Planner p;
  testing::SetProblem(p, {100, 100}, {{102, "A"}});
  PlaceDepartment(p, 1, 5, SideLeft);
  PlaceDepartment(p, 2, 5, SideRight);
  TranscriptSession s("\n\n\n");
  ShowLayoutFirst(p, s.Scr());
  AnalysisChain(p, s.Scr());
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 3u);
  const Frame& dist = frames[2];
  EXPECT_EQ(dist.rows[2].substr(69), dist.rows[5].substr(69)) << "L. BOUND and U. BOUND as computed";
  EXPECT_EQ(p.LScores.UpperBound, p.LScores.LowerBound) << "the bound as shown";
  EXPECT_EQ(p.LScores.RScoreUpperBound, p.LScores.LowerBound + 0.001f) << "the bound the R. score uses";
  EXPECT_EQ(dist.rows[8].substr(69), " 1.00");
}

TEST(DistanceMatrix, RowStartColumnsFollowTheGrid) {
  const int expected[] = {0, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 39, 43, 48, 52, 56, 60, 64, 69};
  for (int i = 1; i <= MaxDepts; ++i) EXPECT_EQ(DistanceRowColumn(i), expected[i]) << "row " << i;
}

// Reads empty answers and lets the test look at the screen at each read.
class InspectingFront : public FrontEnd {
 public:
  explicit InspectingFront(std::function<void(const Screen&)> look) : look_(std::move(look)) {}
  std::string ReadLine(const Screen& screen, int) override {
    look_(screen);
    return "";
  }
  void Pause(const Screen&, int) override {}

 private:
  std::function<void(const Screen&)> look_;
};

TEST(Adjacencies, UnsatisfiedCodesInRedOnBlack) {
  Planner p;
  testing::SetWorkedExample(p);
  bool looked = false;
  Screen scr(std::make_unique<InspectingFront>([&](const Screen& shown) {
    if (shown.RowText(1) != "                ADJACENCIES SATISFIED") return;
    looked = true;
    const Cell a = shown.At(3, 39);  // pair (1, 5), not adjacent
    EXPECT_EQ(a.ch, 'a');
    EXPECT_EQ(a.fg, 4);
    EXPECT_EQ(a.bg, 0);
    const Cell upper = shown.At(3, 30);  // pair (1, 2), adjacent
    EXPECT_EQ(upper.ch, 'A');
    EXPECT_EQ(upper.fg, DefaultForeground);
    EXPECT_EQ(upper.bg, DefaultBackground);
    EXPECT_EQ(shown.At(5, 36).fg, 4);  // (3, 4) X
    EXPECT_FALSE(shown.GraphicsMode());
  }));
  ShowLayoutFirst(p, scr);
  AnalysisChain(p, scr);
  EXPECT_TRUE(looked);
}

TEST(Adjacencies, InvalidCodesKeepTheirFullStop) {
  Planner p;
  testing::SetProblem(p, {100, 100, 100}, {{102, "a"}, {103, "AB"}, {203, "I"}});
  PlaceDepartment(p, 1, 5, SideLeft);
  PlaceDepartment(p, 2, 5, SideRight);
  PlaceDepartment(p, 3, 2, SideLeft);
  TranscriptSession s("\n\n\n");
  ShowLayoutFirst(p, s.Scr());
  AnalysisChain(p, s.Scr());
  const Frame adj = s.Frames().at(1);
  EXPECT_EQ(adj.rows[3], " 1  D1  .  .  .  .  .  .  .  .  .");
  EXPECT_EQ(adj.rows[4], " 2  D2  .  .  .  .  .  .  .  .  I");
}

// Twelve departments in zones A to F (band 3 empty), areas large enough for distances of
// hundreds: the rows of the distance matrix from department 9 on stand where the running start
// column puts them (columns 31, 34 and 39), and the bounds, the R. score and the rel-dist score
// read as an independent single-precision computation of the same layout gives them.
TEST(DistanceMatrix, TwelveDepartmentsRowsAndScoresOnTheScreen) {
  Planner p;
  std::vector<float> areas = {120, 80, 150, 60, 95, 40, 110, 70, 55, 130, 45, 85};
  for (float& a : areas) a *= 10000;
  testing::SetProblem(p, areas, {{102, "A"}, {1011, "E"}, {1112, "X"}, {309, "I"}, {212, "O"}});
  for (int d = 1; d <= 12; ++d) PlaceDepartment(p, d, (d - 1) / 2 + 1, (d - 1) % 2 + 1);
  bool looked = false;
  Screen scr(std::make_unique<InspectingFront>([&](const Screen& shown) {
    if (shown.RowText(24).rfind("DIST. MATRIX", 0) != 0) return;
    looked = true;
    // The text of a row without the grid lines that show through its blanks (no value is negative).
    const auto text = [&](int row) {
      std::string t = shown.RowText(row);
      for (char& ch : t)
        if (ch == '-' || ch == '+' || ch == '|') ch = ' ';
      return t;
    };
    // Row of department 1: "###" cells from column 7, then "####" cells from column 31.
    EXPECT_EQ(text(2).substr(6, 36), " 69147219272318139207254 324 390 439");
    EXPECT_EQ(text(10).substr(30, 12), "  70 136 184");
    EXPECT_EQ(text(11).substr(33, 8), "  66 114");
    EXPECT_EQ(text(12).substr(38, 4), "  49");
    EXPECT_EQ(text(13).substr(0, 4), " 12 ");
    EXPECT_EQ(shown.RowText(2).substr(69), " 1898.479");
    EXPECT_EQ(shown.RowText(5).substr(69), " 40815.91");
    EXPECT_EQ(shown.RowText(8).substr(69), " 0.73");
    EXPECT_EQ(shown.RowText(24), "DIST. MATRIX (DIST/10)   REL-DIST SCORE  12402.57 ?");
  }));
  ShowLayoutFirst(p, scr);
  AnalysisChain(p, scr);
  EXPECT_TRUE(looked);
}
// The largest accepted figures: 18 departments of the largest area (or two of the smallest in
// opposite corners among them), the custom ratios at both ends and a fixed one, code scores at
// 1000 and -1000 and the smallest nonzero size, 14 products of the largest unit loads whose
// sequences fill all 200 entries between two departments and on one department's diagonal. Every
// screen of the problem, its layouts, their analysis and the table shows no NAN, no INF and no
// field overflowed ("%").
TEST(Limits, LargestAcceptedFiguresFillEveryScreenWithoutNanInfOrOverflow) {
  const struct {
    const char* Name;
    float Ratio;  // 0: fixed shape 1
    bool TinyCorners;
  } shapes[] = {
      {"narrowest custom ratio", MinCustomRatio, false}, {"narrowest, tiny corners", MinCustomRatio, true},
      {"longest custom ratio", 67.4999924f, false},       {"longest, tiny corners", 67.4999924f, true},
      {"fixed shape 1", 0, false},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.Name);
    auto owned = std::make_unique<Planner>();
    Planner& p = *owned;
    ResetPlanner(p);
    Problem& prob = p.Prob;
    prob.DeptCount = MaxDepts;
    for (int i = 1; i <= MaxDepts; ++i) {
      prob.DeptName[i] = "DEPT" + std::to_string(i);
      prob.DeptArea[i] = shape.TinyCorners && (i == 1 || i == 2) ? MinDeptArea : MaxDeptArea;
    }
    RecomputeTotalArea(prob);
    const char* codes = "AXAEXIAXOU";
    int c = 0;
    for (int i = 1; i < MaxDepts; ++i)
      for (int j = i + 1; j <= MaxDepts; ++j) prob.RelCode[i][j] = std::string(1, codes[c++ % 10]);
    const float scores[] = {MaxCodeScore, MinCodeScoreSize, -MinCodeScoreSize, 0, 0, -MaxCodeScore};
    for (int k = 1; k <= CodeKinds; ++k) prob.CodeScore[k] = scores[k - 1];
    if (shape.Ratio == 0) {
      ApplyFixedShape(p.Bldg, 1);
      p.Bldg.LWShape = 1;
    } else {
      ApplyCustomRatio(p.Bldg, shape.Ratio, 1);
      p.Bldg.LWShape = 5;
    }
    for (int prod = 1; prod <= MaxProducts; ++prod) {
      std::vector<float> seq;
      const int length = prod < MaxProducts ? 14 : MaxSeqEntries - 14 * (MaxProducts - 1);
      for (int k = 0; k < length; ++k) seq.push_back(prod == MaxProducts ? 5.0f : (k % 2 == 0 ? 1.0f : 2.0f));
      testing::AddProduct(prob, "P" + std::to_string(prod), MaxUnitLoads, seq);
    }
    ASSERT_EQ(prob.SeqTotal, MaxSeqEntries);
    ComputeDeptScoreTables(prob, p.Scores);
    UpdateBuildingSize(prob, p.Bldg);

    // Saved layouts: the two tiny departments in opposite corners (A left, I right) with the rest
    // at random, and random layouts.
    for (int k = 1; k <= 6; ++k) {
      ClearLayout(p, p.Current);
      if (k == 1) {
        PlaceDepartment(p, 1, 1, 1);
        PlaceDepartment(p, 2, 9, 2);
      }
      PlaceRemainingAtRandom(p);
      ASSERT_EQ(SaveLayout(p, p.Current).Entry, k);
    }

    std::vector<testing::Frame> frames;
    const auto run = [&frames](Planner& q, auto&& screens) {
      testing::TranscriptSession s(std::string(200, '\n'));
      try {
        screens(q, s.Scr());
      } catch (const InputEnded&) {
      }
      for (const testing::Frame& f : s.Frames()) frames.push_back(f);
    };
    run(p, [](Planner& q, Screen& scr) {
      ShowDeptTable(q, scr);
      scr.AskText("");
      ComputeDeptScores(q, scr);
      EnterMainMenuState(q);
      PrepareMainMenu(q, scr);
      ShowMainMenu(q, scr);
      scr.AskText("");
      scr.Cls();
      PrintProductSummary(q, scr, 1, true);
      scr.AskText("");
      ShowDeptFlowMatrix(q, scr);
    });
    for (int k = 1; k <= RoundIndex(p.SavedCount); ++k) {
      run(p, [k](Planner& q, Screen& scr) {
        EnterMainMenuState(q);
        LoadSavedLayout(q, k);
        scr.Cls();
        scr.SetGraphicsMode();
        ShowLayout(q, scr);
        AnalysisChain(q, scr);
      });
    }
    run(p, [](Planner& q, Screen& scr) {
      EnterMainMenuState(q);
      ShowSavedLayoutTable(q, scr);
    });

    ASSERT_GT(frames.size(), 30u);
    bool tableShown = false;
    for (const testing::Frame& f : frames) {
      const std::string text = testing::FrameText(f);
      tableShown = tableShown || text.find("ADJ. SCORE") != std::string::npos;
      EXPECT_EQ(text.find('%'), std::string::npos) << text;
      EXPECT_EQ(checks::NonFiniteFigure(text), "") << text;
    }
    EXPECT_TRUE(tableShown);
  }
}

}  // namespace
}  // namespace mesa
