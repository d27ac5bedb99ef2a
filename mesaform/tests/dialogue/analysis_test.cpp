// The analysis chain: its order and screens on the worked example, the distance matrix with the
// bounds shown before their guard, the adjacencies screen, and the table pass that stores the
// scores without waiting.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "dialogue/analysis.h"
#include "dialogue/display.h"
#include "core/layout.h"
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
}  // namespace
}  // namespace mesa
