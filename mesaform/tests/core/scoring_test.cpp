// Adjacency, layout score, rel-dist score, bounds, R. score and product movement.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/scoring.h"
#include "tests/core/test_layout_fixture.h"

namespace mesa {
namespace {

using testing::SetWorkedExample;

// Runs the calculations in the order they depend on each other: rectangles, centroids, distances,
// then the rel-dist score and the bounds, which need the distances. Layout score, R. score and
// product movement are left out, so a test that checks those calls them itself afterwards.
void Analyse(Planner& p) {
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  ComputeCentroidX(p.Prob, p.Bldg, p.Geom);
  ComputeDistances(p.Prob, p.Geom, p.LScores);
  ComputeRelDistScore(p.Prob, p.Scores, p.Geom, p.LScores);
  ComputeBounds(p.Prob, p.Scores, p.LScores);
}

// IsAdjacent needs just the pixel rectangles, so the geometry step alone is enough here.
TEST(Scoring, WorkedExampleAdjacencies) {
  Planner p;
  SetWorkedExample(p);
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  struct Pair { int a, b; float adjacent; };
  // These are the ten pairs of five departments. A department's width is its share of the band's
  // area: 1 takes 130/230 (57%) of the middle band and 4 takes 50/80 (63%) of the bottom one. So 5
  // starts to the right of where 1 ends, and (1,5) is apart although the two bands meet, while 2
  // reaches over both 4 and 5.
  const Pair pairs[] = {{1, 2, 1}, {4, 5, 1}, {1, 3, 1}, {2, 3, 1}, {1, 4, 1}, {2, 4, 1}, {2, 5, 1},
                        {1, 5, 0}, {3, 4, 0}, {3, 5, 0}};
  for (const Pair& pr : pairs) {
    EXPECT_EQ(IsAdjacent(p.Geom, pr.a, pr.b), pr.adjacent) << pr.a << "," << pr.b;
    EXPECT_EQ(IsAdjacent(p.Geom, pr.b, pr.a), pr.adjacent) << pr.b << "," << pr.a;
  }
}

// The maximum of 25 is the two A pairs at 10 plus the E pair at 5; the X pair does not lower it.
// Of these, (1,2) and (1,3) touch, which gives 10 + 5 = 15 and a score of 15 / 25 = 0.6.
TEST(Scoring, WorkedExampleLayoutScore) {
  Planner p;
  SetWorkedExample(p);
  EXPECT_EQ(p.Scores.AdjScoreMax, 25);
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  ScoreLayout(p.Prob, p.Scores, p.Geom, p.LScores);
  EXPECT_EQ(p.LScores.AdjScoreSum, 15);
  EXPECT_FLOAT_EQ(p.LScores.LayoutScore, 0.6f);
  EXPECT_EQ(p.LScores.Adjacent[1][2], 1);
  EXPECT_EQ(p.LScores.Adjacent[1][5], 0);
  EXPECT_EQ(p.LScores.Adjacent[3][4], 0);
  EXPECT_EQ(p.LScores.Adjacent[2][3], 1);  // a "U" pair is tested too, at its chart cell
  EXPECT_EQ(p.LScores.Adjacent[3][2], 0);  // the lower half is never written
}

// ScoreLayout adds to AdjScoreSum without clearing it, so a second call doubles 15 to 30. Code
// that scores a layout again must set the sum to 0 first, or LayoutScore is too high as well.
TEST(Scoring, ScoreAccumulatesUntilTheCallerResetsIt) {
  Planner p;
  SetWorkedExample(p);
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  ScoreLayout(p.Prob, p.Scores, p.Geom, p.LScores);
  ScoreLayout(p.Prob, p.Scores, p.Geom, p.LScores);
  EXPECT_EQ(p.LScores.AdjScoreSum, 30);
  p.LScores.AdjScoreSum = 0;
  ScoreLayout(p.Prob, p.Scores, p.Geom, p.LScores);
  EXPECT_FLOAT_EQ(p.LScores.LayoutScore, 0.6f);
}

TEST(Scoring, AdjacentUndesirablePairLowersTheScore) {
  Planner p;
  // 3 directly below 4 in the middle band: the "X" pair (3,4) touches.
  testing::SetWorkedExampleProblem(p);
  PlaceDepartment(p, 4, 2, 1);
  PlaceDepartment(p, 3, 5, 1);
  PlaceDepartment(p, 1, 5, 2);
  PlaceDepartment(p, 2, 8, 1);
  PlaceDepartment(p, 5, 8, 2);
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  ScoreLayout(p.Prob, p.Scores, p.Geom, p.LScores);
  // (1,2) above/below, (1,3) side by side, (1,5) above/below: 10 + 5 + 10 - 10 (X pair 3,4).
  EXPECT_EQ(p.LScores.AdjScoreSum, 15);
  // The sum of 15 equals that of the worked example, where the X pair is apart, so the sum alone
  // does not prove the deduction; this flag shows that the pair was found touching.
  EXPECT_EQ(p.LScores.Adjacent[3][4], 1);
}

// With no positive code the maximum would be 0, so AdjScoreMax is held at 0.001 to keep the
// division defined. The X pair shares zone 5 and touches, which gives -10 / 0.001, about -10000:
// the layout score has no lower limit near -1.
TEST(Scoring, OnlyUndesirableCodesGiveTheMinimumDivisor) {
  Planner p;
  testing::SetProblem(p, {50, 50, 50}, {{102, "X"}, {103, "U"}});
  EXPECT_FLOAT_EQ(p.Scores.AdjScoreMax, 0.001f);
  PlaceDepartment(p, 1, 5, 1);
  PlaceDepartment(p, 2, 5, 2);
  PlaceDepartment(p, 3, 1, 1);
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  ScoreLayout(p.Prob, p.Scores, p.Geom, p.LScores);
  EXPECT_FLOAT_EQ(p.LScores.LayoutScore, -10 / 0.001f);
}

// Rectangles set by hand: x1, y1, x2, y2 of A and B.
struct RectCase {
  const char* name;
  float a[4];
  float b[4];
  // Expected result of IsAdjacent, for A against B and for B against A.
  float adjacent;
};

// Edges are inclusive: rectangles that share one coordinate touch, even at a single corner, while
// a gap of one pixel (200 against 201) separates them. Outer bands touch when the empty middle
// band leaves them a common line, here y = 75.
TEST(Scoring, AdjacencyEdgeCases) {
  const RectCase cases[] = {
      {"side by side", {100, 1, 200, 33}, {200, 1, 300, 33}, 1},
      {"same band, a gap between", {100, 1, 200, 33}, {201, 1, 300, 33}, 0},
      {"above with overlap", {100, 1, 300, 33}, {200, 33, 400, 119}, 1},
      {"corner touch across a band line", {100, 1, 200, 33}, {200, 33, 300, 119}, 1},
      {"corner touch the other way", {200, 33, 300, 119}, {100, 1, 200, 33}, 1},
      {"neighbouring bands, columns apart", {100, 1, 200, 33}, {201, 33, 300, 119}, 0},
      {"outer bands, middle band between", {100, 1, 550, 33}, {100, 119, 549, 150}, 0},
      {"outer bands, middle band empty", {100, 1, 550, 75}, {100, 75, 549, 150}, 1},
      {"b inside a's columns", {100, 33, 500, 119}, {200, 119, 300, 150}, 1},
  };
  for (const RectCase& c : cases) {
    // A new planner for each case keeps rectangles from the previous case out of the comparison.
    Planner p;
    Geometry& g = p.Geom;
    g.DeptPixX1[1] = c.a[0], g.DeptPixY1[1] = c.a[1], g.DeptPixX2[1] = c.a[2], g.DeptPixY2[1] = c.a[3];
    g.DeptPixX1[2] = c.b[0], g.DeptPixY1[2] = c.b[1], g.DeptPixX2[2] = c.b[2], g.DeptPixY2[2] = c.b[3];
    EXPECT_EQ(IsAdjacent(p.Geom, 1, 2), c.adjacent) << c.name;
    EXPECT_EQ(IsAdjacent(p.Geom, 2, 1), c.adjacent) << c.name;
  }
}

// Department 2 has 1/401 of the band, little more than one of its 450 pixels. That sliver must
// still keep 1 and 3 apart; if its width were rounded to nothing, the A pair would touch and score
// 10.
TEST(Scoring, SeparatedByATinyThirdDepartment) {
  Planner p;
  testing::SetProblem(p, {200, 1, 200}, {{103, "A"}});
  PlaceDepartment(p, 1, 4, 1);
  PlaceDepartment(p, 2, 4, 2);
  PlaceDepartment(p, 3, 5, 1);
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  ScoreLayout(p.Prob, p.Scores, p.Geom, p.LScores);
  EXPECT_EQ(p.Geom.DeptPixX2[2] - p.Geom.DeptPixX1[2], 1);  // one pixel wide
  EXPECT_EQ(IsAdjacent(p.Geom, 1, 3), 0);
  EXPECT_EQ(p.LScores.AdjScoreSum, 0);
}

// The departments sit in opposite corner zones, but each is alone in its band and so stretches
// over the whole length. With no height left for the middle band the two meet, and the E pair
// earns the full 5 of 5.
TEST(Scoring, EmptyMiddleBandMakesTheOuterBandsAdjacent) {
  Planner p;
  testing::SetProblem(p, {100, 100}, {{102, "E"}});
  PlaceDepartment(p, 1, 1, 1);
  PlaceDepartment(p, 2, 9, 2);
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  ScoreLayout(p.Prob, p.Scores, p.Geom, p.LScores);
  EXPECT_EQ(p.LScores.AdjScoreSum, 5);
  EXPECT_FLOAT_EQ(p.LScores.LayoutScore, 1);
}

TEST(Scoring, WorkedExampleRelDistScoreBoundsAndRScore) {
  Planner p;
  SetWorkedExample(p);
  Analyse(p);
  EXPECT_NEAR(p.LScores.RelDistScore, 186.075f, 2e-3f);
  // The lower bound matches the highest pair scores with the shortest distances: 10 * 7.3673 + 10
  // * 7.3673 + 5 * 11.5931 - 10 * 20.7850 = -2.539. The upper bound turns the distances round: 10
  // * 20.7850 + 10 * 18.9604 + 5 * 17.9190 - 10 * 7.3673 = 413.376.
  EXPECT_NEAR(p.LScores.LowerBound, -2.53895f, 1e-3f);
  EXPECT_NEAR(p.LScores.UpperBound, 413.376f, 2e-3f);
  const float sorted[] = {7.3673f, 7.3673f, 11.5931f, 11.5931f, 11.9460f, 13.4177f, 17.5661f, 17.9190f, 18.9604f, 20.7850f};
  for (int m = 1; m <= 10; ++m) EXPECT_NEAR(p.LScores.DistList[m], sorted[m - 1], 1e-4f) << m;
  const float shownUpper = p.LScores.UpperBound;
  ComputeRScore(p.LScores);
  EXPECT_EQ(p.LScores.UpperBound, shownUpper);
  // The R. score is the distance from the upper bound as a part of the range between the bounds:
  // (413.376 - 186.075) / (413.376 + 2.539) = 0.5465. A smaller rel-dist score therefore gives a
  // higher R. score.
  EXPECT_NEAR(p.LScores.RScore, 0.5465f, 1e-4f);
}

TEST(Scoring, EqualBoundsRaiseTheUpperBoundAfterShowing) {
  Planner p;
  // Two departments: one pair, one distance, so the bounds are the same product.
  testing::SetProblem(p, {100, 100}, {{102, "A"}});
  PlaceDepartment(p, 1, 5, 1);
  PlaceDepartment(p, 2, 5, 2);
  Analyse(p);
  EXPECT_EQ(p.LScores.LowerBound, p.LScores.UpperBound);
  EXPECT_EQ(p.LScores.RelDistScore, p.LScores.LowerBound);
  const float shown = p.LScores.UpperBound;
  ComputeRScore(p.LScores);
  EXPECT_EQ(p.LScores.RScoreUpperBound, shown + 0.001f);
  EXPECT_EQ(p.LScores.UpperBound, shown) << "the bound as shown stays";
  // The rel-dist score equals the lower bound, so numerator and denominator are the same small
  // difference and the quotient is exactly 1. Without the raised bound it would be 0 / 0.
  EXPECT_EQ(p.LScores.RScore, 1);
}

TEST(Scoring, EqualBoundsTooLargeForTheRaiseByOneThousandthStillGiveAnRScore) {
  // Found by the soak: bounds of 93390.48 raised by .001 stay 93390.48, and the R. score was
  // 0 / 0. Two departments of 50000 with code A at 1000: the bounds are about 1.6E+05.
  Planner p;
  testing::SetProblem(p, {50000, 50000}, {{102, "A"}});
  p.Prob.CodeScore[1] = 1000;
  // SetProblem has already built the score tables with the former value of A, so they must be
  // built again before the bounds are computed.
  ComputeDeptScoreTables(p.Prob, p.Scores);
  PlaceDepartment(p, 1, 2, 1);
  PlaceDepartment(p, 2, 8, 2);
  Analyse(p);
  ASSERT_EQ(p.LScores.LowerBound, p.LScores.UpperBound);
  ASSERT_GT(p.LScores.UpperBound, 16384);
  // Makes sure the case is the intended one: near 1.6E+05 neighbouring floats are 1/64 apart, so
  // .001 is less than half a step and is lost in rounding.
  ASSERT_EQ(p.LScores.UpperBound + 0.001f, p.LScores.UpperBound);
  ComputeRScore(p.LScores);
  EXPECT_GT(p.LScores.RScoreUpperBound, p.LScores.UpperBound);
  // The next float above the bound is the smallest raise that leaves a divisor other than zero.
  EXPECT_EQ(p.LScores.RScoreUpperBound, std::nextafter(p.LScores.UpperBound, INFINITY));
  EXPECT_EQ(p.LScores.RScore, 1);
}

TEST(Scoring, PairsWithoutCodeCountZeroInTheBounds) {
  Planner p;
  // Only pair (1,2) carries a code: PairScoreList has 1 entry for 3 pairs.
  testing::SetProblem(p, {100, 100, 100}, {{102, "A"}});
  ASSERT_EQ(p.Scores.PairScoreListLen, 1);
  p.Scores.PairScoreList[2] = 99;  // beyond the list: must not be read
  PlaceDepartment(p, 1, 5, 1);
  PlaceDepartment(p, 2, 5, 2);
  PlaceDepartment(p, 3, 1, 1);
  Analyse(p);
  const auto& dl = p.LScores.DistList;
  EXPECT_LE(dl[1], dl[2]);
  EXPECT_LE(dl[2], dl[3]);
  // The single score of 10 goes with the shortest distance for the lower bound and the longest for
  // the upper. The two pairs without a code add nothing; reading the planted 99 would add 99 *
  // dl[2] to both.
  EXPECT_EQ(p.LScores.LowerBound, 10 * dl[1]);
  EXPECT_EQ(p.LScores.UpperBound, 10 * dl[3]);
}

TEST(Scoring, TotalMoveFollowsEachSequence) {
  Planner p;
  SetWorkedExample(p);
  // ComputeTotalMove reads DeptDist, so the distances must be in place first.
  Analyse(p);
  Problem& prob = p.Prob;
  // Product 1: 1 -> 2 -> 2 -> 3 with 4 loads; product 2: the single department 5; product 3: 3 -> 5.
  const float seq[] = {1, 2, 2, 3, 5, 3, 5};
  for (int s = 1; s <= 7; ++s) prob.SeqDept[s] = seq[s - 1];
  prob.ProdCount = 3;
  prob.ProdSeqStart[1] = 1, prob.ProdSeqLen[1] = 4, prob.ProdUnitLoads[1] = 4;
  prob.ProdSeqStart[2] = 5, prob.ProdSeqLen[2] = 1, prob.ProdUnitLoads[2] = 100;
  prob.ProdSeqStart[3] = 6, prob.ProdSeqLen[3] = 2, prob.ProdUnitLoads[3] = 0.5f;
  prob.SeqTotal = 7;
  ComputeTotalMove(p.Prob, p.Geom, p.LScores);
  const auto& d = p.Geom.DeptDist;
  // Each step between neighbours in one sequence costs unit loads times distance. The repeated 2
  // counts with the diagonal distance, product 2 has no step and adds nothing despite its 100
  // loads, and the joins between products, such as 3 to 5 at entries 4 and 5, are not steps.
  const float expected = 4 * d[1][2] + 4 * d[2][2] + 4 * d[2][3] + 0.5f * d[3][5];
  EXPECT_NEAR(p.LScores.TotalMove, expected, 1e-4f);
  // Unlike AdjScoreSum, TotalMove starts afresh at each call: with no products it returns to 0,
  // and the sequences still in the tables are ignored.
  prob.ProdCount = 0;
  ComputeTotalMove(p.Prob, p.Geom, p.LScores);
  EXPECT_EQ(p.LScores.TotalMove, 0);
}

// A second problem, figured independently in single precision with every formula in its stated
// order: ten departments on building shape 2 (ratio 2, outline 450 x 102), three layouts (the
// last with an empty top band), four codes besides U and X, and three products, one of which
// stays in a department twice in a row. Compared exactly: a change in the order of the
// arithmetic moves the last digits that the screens print.
TEST(Scoring, SecondExampleFiguresInSinglePrecision) {
  struct Placement { int dept, zone, side; };
  // The cases are filled by position, so the order of these fields must match the tables below.
  // Bands run from top to bottom, and x2 and centroidX go by department number, not by the order
  // of places.
  struct Case {
    std::vector<Placement> places;
    float pixH[3];
    // Expected separately because the lines are not always running sums of the heights: layout 2
    // has heights 48 and 44 but lines at 47 and 90.
    float lineY[2];
    float labelRow[3];
    float x2[10];
    float centroidX[10];
    float adjSum, layoutScore, relDist, lower, upper, rScore, totalMove;
  };
  const Case cases[] = {
      {{{1, 1, 1}, {10, 2, 1}, {3, 3, 1}, {2, 3, 2}, {4, 4, 1}, {5, 6, 2}, {6, 7, 1}, {7, 7, 2}, {8, 8, 1}, {9, 9, 2}},
       {63, 19, 20}, {63, 82}, {4, 10, 12},
       {278, 548, 414, 332, 549, 274, 404, 491, 549, 307},
       {7.976601600646973f, 34.14702606201172f, 23.347244262695312f, 10.396469116210938f, 30.517221450805664f, 7.797351837158203f, 21.420312881469727f, 31.144596099853516f, 37.64238739013672f, 17.252761840820312f},
       -1.0f, -0.02083333395421505f, 656.73046875f, 68.2822265625f, 1190.217529296875f, 0.475506067276001f, 1497.125f},
      {{{3, 1, 1}, {4, 1, 2}, {5, 2, 1}, {6, 2, 2}, {7, 3, 2}, {1, 5, 1}, {2, 5, 2}, {8, 8, 1}, {9, 8, 2}, {10, 9, 1}},
       {48, 44, 10}, {47, 90}, {4, 9, 13},
       {357, 549, 242, 336, 424, 495, 548, 262, 370, 549},
       {11.516777992248535f, 31.63753318786621f, 6.363356113433838f, 16.939075469970703f, 25.094926834106445f, 32.2200927734375f, 37.77682876586914f, 7.259603500366211f, 19.358943939208984f, 32.2200927734375f},
       14.0f, 0.2916666567325592f, 655.5994873046875f, 79.19125366210938f, 1299.691650390625f, 0.5277279615402222f, 1636.481201171875f},
      {{{1, 4, 1}, {2, 5, 1}, {3, 5, 2}, {4, 6, 1}, {5, 6, 2}, {6, 7, 1}, {7, 8, 1}, {8, 8, 2}, {9, 9, 1}, {10, 9, 2}},
       {0, 78, 24}, {0, 78}, {1, 5, 12},
       {244, 352, 438, 495, 549, 243, 350, 421, 468, 547},
       {6.4529805183410645f, 17.745697021484375f, 26.43929672241211f, 32.84746551513672f, 37.82163619995117f, 6.408168315887451f, 17.61126136779785f, 25.587862014770508f, 30.875720977783203f, 36.52207946777344f},
       17.0f, 0.3541666567325592f, 353.25592041015625f, 84.20243835449219f, 1252.3262939453125f, 0.7696704268455505f, 1056.6981201171875f},
  };
  for (size_t c = 0; c < std::size(cases); ++c) {
    const Case& k = cases[c];
    SCOPED_TRACE("layout " + std::to_string(c + 1));
    // A new planner for each layout also starts AdjScoreSum at 0, which ScoreLayout relies on.
    Planner p;
    // A cell is 100 * i + j, so 110 is the pair (1,10). The positive codes add up to 48, the
    // divisor behind the layout scores: -1 / 48, 14 / 48 and 17 / 48.
    testing::SetProblem(p, {200, 150, 120, 80, 75, 60, 45, 30, 20, 33.3f},
                        {{102, "A"}, {103, "I"}, {203, "E"}, {204, "O"}, {305, "X"}, {406, "A"}, {507, "I"},
                         {608, "E"}, {709, "O"}, {110, "X"}, {810, "A"}, {209, "U"}, {304, "I"}});
    // SetProblem has set up shape 1, so the outline is replaced after it. The width needs the
    // total area that SetProblem computed, and the length needs the width.
    Building& b = p.Bldg;
    b.LWShape = 2, b.LWRatio = 2, b.FramePixW = 450, b.FramePixH = 102, b.ZonePixW = 150, b.ZonePixH = 34;
    b.BuildingWidth = std::sqrt(p.Prob.TotalArea / b.LWRatio);
    b.BuildingLength = b.LWRatio * b.BuildingWidth;
    Problem& prob = p.Prob;
    const float seq[] = {1, 2, 3, 4, 10, 8, 6, 4, 2, 5, 5, 9, 1};
    for (int s = 1; s <= 13; ++s) prob.SeqDept[s] = seq[s - 1];
    prob.ProdCount = 3, prob.SeqTotal = 13;
    prob.ProdSeqStart[1] = 1, prob.ProdSeqLen[1] = 4, prob.ProdUnitLoads[1] = 12.5f;
    prob.ProdSeqStart[2] = 5, prob.ProdSeqLen[2] = 5, prob.ProdUnitLoads[2] = 7;
    prob.ProdSeqStart[3] = 10, prob.ProdSeqLen[3] = 4, prob.ProdUnitLoads[3] = 3;
    for (const Placement& pl : k.places) PlaceDepartment(p, pl.dept, pl.zone, pl.side);

    Analyse(p);
    ScoreLayout(p.Prob, p.Scores, p.Geom, p.LScores);
    // Must follow Analyse, which supplies the rel-dist score and both bounds.
    ComputeRScore(p.LScores);
    ComputeTotalMove(p.Prob, p.Geom, p.LScores);
    const Geometry& g = p.Geom;
    for (int band = 1; band <= 3; ++band) {
      EXPECT_EQ(g.BandPixH[band], k.pixH[band - 1]) << "band " << band;
      EXPECT_EQ(g.BandLabelRow[band], k.labelRow[band - 1]) << "band " << band;
    }
    EXPECT_EQ(g.BandLineY[1], k.lineY[0]);
    EXPECT_EQ(g.BandLineY[2], k.lineY[1]);
    for (int d = 1; d <= 10; ++d) {
      EXPECT_EQ(g.DeptPixX2[d], k.x2[d - 1]) << "department " << d;
      EXPECT_EQ(g.DeptCentroidX[d], k.centroidX[d - 1]) << "department " << d;
    }
    const LayoutScores& ls = p.LScores;
    EXPECT_EQ(ls.AdjScoreSum, k.adjSum);
    EXPECT_EQ(ls.LayoutScore, k.layoutScore);
    EXPECT_EQ(ls.RelDistScore, k.relDist);
    EXPECT_EQ(ls.LowerBound, k.lower);
    EXPECT_EQ(ls.UpperBound, k.upper);
    EXPECT_EQ(ls.RScore, k.rScore);
    EXPECT_EQ(ls.TotalMove, k.totalMove);
  }
}
}  // namespace
}  // namespace mesa
