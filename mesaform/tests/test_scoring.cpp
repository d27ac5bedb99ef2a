// Adjacency, layout score, rel-dist score, bounds, R. score and product movement.
#include <gtest/gtest.h>

#include "layout/geometry.h"
#include "layout/scoring.h"
#include "test_layout_fixture.h"

namespace mesa {
namespace {

using testing::SetWorkedExample;

// Places departments on small planners, or sets rectangles by hand, and compares the resulting
// adjacencies, scores, bounds and product movement with values worked out beforehand. Tests of the
// layout score need only the geometry before ScoreLayout, while the distance-based tests go
// through Analyse, which runs geometry, centroids, distances, rel-dist score and bounds in that
// order. Analyse stops short of ComputeRScore because that call can change the upper bound, and
// two tests compare the bound before and after it. The tests share no planner, so what ScoreLayout
// accumulates in one cannot reach another.
void Analyse(Planner& p) {
  ComputeLayoutGeometry(p);
  ComputeCentroidX(p);
  ComputeDistances(p);
  ComputeRelDistScore(p);
  ComputeBounds(p);
}

TEST(Scoring, WorkedExampleAdjacencies) {
  Planner p;
  SetWorkedExample(p);
  ComputeLayoutGeometry(p);
  struct Pair { int a, b; float adjacent; };
  const Pair pairs[] = {{1, 2, 1}, {4, 5, 1}, {1, 3, 1}, {2, 3, 1}, {1, 4, 1}, {2, 4, 1}, {2, 5, 1},
                        {1, 5, 0}, {3, 4, 0}, {3, 5, 0}};
  for (const Pair& pr : pairs) {
    EXPECT_EQ(IsAdjacent(p, pr.a, pr.b), pr.adjacent) << pr.a << "," << pr.b;
    // The swapped order must give the same answer, so IsAdjacent may not depend on which
    // department is named first.
    EXPECT_EQ(IsAdjacent(p, pr.b, pr.a), pr.adjacent) << pr.b << "," << pr.a;
  }
}

TEST(Scoring, WorkedExampleLayoutScore) {
  Planner p;
  SetWorkedExample(p);
  // The divisor is already in place once the problem is set, before any geometry or scoring. The
  // adjacent pairs then earn 15 of these 25 points, and 15 / 25 gives the 0.6 below.
  EXPECT_EQ(p.Scores.AdjScoreMax, 25);
  ComputeLayoutGeometry(p);
  ScoreLayout(p);
  EXPECT_EQ(p.LScores.AdjScoreSum, 15);
  EXPECT_FLOAT_EQ(p.LScores.LayoutScore, 0.6f);
  EXPECT_EQ(p.LScores.Adjacent[1][2], 1);
  EXPECT_EQ(p.LScores.Adjacent[1][5], 0);
  EXPECT_EQ(p.LScores.Adjacent[3][4], 0);
  EXPECT_EQ(p.LScores.Adjacent[2][3], 1);  // a "U" pair is tested too, at its chart cell
  EXPECT_EQ(p.LScores.Adjacent[3][2], 0);  // the lower half is never written
}

// ScoreLayout adds to AdjScoreSum without clearing it, so two calls on the same layout give 15 +
// 15 = 30. A caller that scores again must zero the sum first, or the layout score grows with
// every call.
TEST(Scoring, ScoreAccumulatesUntilTheCallerResetsIt) {
  Planner p;
  SetWorkedExample(p);
  ComputeLayoutGeometry(p);
  ScoreLayout(p);
  ScoreLayout(p);
  EXPECT_EQ(p.LScores.AdjScoreSum, 30);
  p.LScores.AdjScoreSum = 0;
  ScoreLayout(p);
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
  ComputeLayoutGeometry(p);
  ScoreLayout(p);
  // (1,2) above/below, (1,3) side by side, (1,5) above/below: 10 + 5 + 10 - 10 (X pair 3,4).
  EXPECT_EQ(p.LScores.AdjScoreSum, 15);
  // The flag records contact alone: it is 1 for an X pair as well, although that contact takes 10
  // points off the sum.
  EXPECT_EQ(p.LScores.Adjacent[3][4], 1);
}

// With no desirable pair to earn points, the maximum is held at 0.001 instead of zero, which keeps
// the division in ScoreLayout defined. The touching X pair (1,2) then gives -10 / 0.001, about
// -10000, so a layout score is not confined to the range 0 to 1.
TEST(Scoring, OnlyUndesirableCodesGiveTheMinimumDivisor) {
  Planner p;
  testing::SetProblem(p, {50, 50, 50}, {{102, "X"}, {103, "U"}});
  EXPECT_FLOAT_EQ(p.Scores.AdjScoreMax, 0.001f);
  PlaceDepartment(p, 1, 5, 1);
  PlaceDepartment(p, 2, 5, 2);
  PlaceDepartment(p, 3, 1, 1);
  ComputeLayoutGeometry(p);
  ScoreLayout(p);
  EXPECT_FLOAT_EQ(p.LScores.LayoutScore, -10 / 0.001f);
}

// Rectangles set by hand: x1, y1, x2, y2 of A and B.
struct RectCase {
  const char* name;
  float a[4];
  float b[4];
  float adjacent;
};

// Edges must meet exactly. Within a band, A ending at x 200 touches B starting at 200 but not at
// 201. Across bands, one must end at the y where the other starts, and their column ranges must
// overlap or at least share an end point, so a shared corner counts.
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
    // A fresh planner for each case, with the rectangles written straight into the geometry;
    // ComputeLayoutGeometry is not called, since it would work them out from placements instead.
    Planner p;
    Geometry& g = p.Geom;
    g.DeptPixX1[1] = c.a[0], g.DeptPixY1[1] = c.a[1], g.DeptPixX2[1] = c.a[2], g.DeptPixY2[1] = c.a[3];
    g.DeptPixX1[2] = c.b[0], g.DeptPixY1[2] = c.b[1], g.DeptPixX2[2] = c.b[2], g.DeptPixY2[2] = c.b[3];
    EXPECT_EQ(IsAdjacent(p, 1, 2), c.adjacent) << c.name;
    EXPECT_EQ(IsAdjacent(p, 2, 1), c.adjacent) << c.name;
  }
}

// Department 2, with an area of 1 between two of 200, still gets a pixel of width. That pixel
// keeps 1 and 3 from sharing an edge, so their A pair earns nothing.
TEST(Scoring, SeparatedByATinyThirdDepartment) {
  Planner p;
  testing::SetProblem(p, {200, 1, 200}, {{103, "A"}});
  PlaceDepartment(p, 1, 4, 1);
  PlaceDepartment(p, 2, 4, 2);
  PlaceDepartment(p, 3, 5, 1);
  ComputeLayoutGeometry(p);
  ScoreLayout(p);
  EXPECT_EQ(p.Geom.DeptPixX2[2] - p.Geom.DeptPixX1[2], 1);  // one pixel wide
  EXPECT_EQ(IsAdjacent(p, 1, 3), 0);
  EXPECT_EQ(p.LScores.AdjScoreSum, 0);
}

// Places 1 and 9 lie in the top and bottom bands. With nothing between them the two bands meet, so
// the E pair earns its 5 points out of a maximum of 5.
TEST(Scoring, EmptyMiddleBandMakesTheOuterBandsAdjacent) {
  Planner p;
  testing::SetProblem(p, {100, 100}, {{102, "E"}});
  PlaceDepartment(p, 1, 1, 1);
  PlaceDepartment(p, 2, 9, 2);
  ComputeLayoutGeometry(p);
  ScoreLayout(p);
  EXPECT_EQ(p.LScores.AdjScoreSum, 5);
  EXPECT_FLOAT_EQ(p.LScores.LayoutScore, 1);
}

TEST(Scoring, WorkedExampleRelDistScoreBoundsAndRScore) {
  Planner p;
  SetWorkedExample(p);
  Analyse(p);
  EXPECT_NEAR(p.LScores.RelDistScore, 186.075f, 2e-3f);
  EXPECT_NEAR(p.LScores.LowerBound, -2.53895f, 1e-3f);
  EXPECT_NEAR(p.LScores.UpperBound, 413.376f, 2e-3f);
  // Five departments make 5 * 4 / 2 = 10 pairs. DistList is filled from index 1 in ascending
  // order, hence the m - 1 into this zero-based array.
  const float sorted[] = {7.3673f, 7.3673f, 11.5931f, 11.5931f, 11.9460f, 13.4177f, 17.5661f, 17.9190f, 18.9604f, 20.7850f};
  for (int m = 1; m <= 10; ++m) EXPECT_NEAR(p.LScores.DistList[m], sorted[m - 1], 1e-4f) << m;
  const float shownUpper = p.LScores.UpperBound;
  ComputeRScore(p);
  EXPECT_EQ(p.LScores.UpperBound, shownUpper);
  // The R. score is 1 - (rel-dist - lower) / (upper - lower): here 1 - 188.614 / 415.915 = 0.5465.
  // A rel-dist score at the lower bound gives 1.
  EXPECT_NEAR(p.LScores.RScore, 0.5465f, 1e-4f);
}

// Equal bounds would make the R. score divide by zero, so ComputeRScore widens the upper bound by
// 0.001 and stores it. The numerator is zero too, which leaves 1 - 0 / 0.001 = 1. Code that
// displays the bound has to read it before this call.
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
  ComputeRScore(p);
  EXPECT_EQ(p.LScores.UpperBound, shown + 0.001f);
  EXPECT_EQ(p.LScores.RScore, 1);
}

TEST(Scoring, PairsWithoutCodeCountZeroInTheBounds) {
  Planner p;
  // Only pair (1,2) carries a code: PairScoreList has 1 entry for 3 pairs.
  testing::SetProblem(p, {100, 100, 100}, {{102, "A"}});
  ASSERT_EQ(p.Scores.PairScoreListLen, 1);
  // If ComputeBounds read past PairScoreListLen, this 99 would enter both bounds and break the
  // exact comparisons below.
  p.Scores.PairScoreList[2] = 99;  // beyond the list: must not be read
  PlaceDepartment(p, 1, 5, 1);
  PlaceDepartment(p, 2, 5, 2);
  PlaceDepartment(p, 3, 1, 1);
  Analyse(p);
  const auto& dl = p.LScores.DistList;
  EXPECT_LE(dl[1], dl[2]);
  EXPECT_LE(dl[2], dl[3]);
  // The single A score of 10 is paired with the shortest distance for the lower bound and with the
  // longest for the upper one; the other two distances add nothing.
  EXPECT_EQ(p.LScores.LowerBound, 10 * dl[1]);
  EXPECT_EQ(p.LScores.UpperBound, 10 * dl[3]);
}

TEST(Scoring, TotalMoveFollowsEachSequence) {
  Planner p;
  SetWorkedExample(p);
  Analyse(p);
  Problem& prob = p.Prob;
  // Product 1: 1 -> 2 -> 2 -> 3 with 4 loads; product 2: the single department 5; product 3: 3 -> 5.
  const float seq[] = {1, 2, 2, 3, 5, 3, 5};
  for (int s = 1; s <= 7; ++s) prob.SeqDept[s] = seq[s - 1];
  prob.ProdCount = 3;
  // Starts are 1-based positions in SeqDept. Product 1 takes slots 1 to 4, which hold three moves,
  // one of them from department 2 to itself.
  prob.ProdSeqStart[1] = 1, prob.ProdSeqLen[1] = 4, prob.ProdUnitLoads[1] = 4;
  // A sequence of one department has no move, so even 100 loads must add nothing to the total.
  prob.ProdSeqStart[2] = 5, prob.ProdSeqLen[2] = 1, prob.ProdUnitLoads[2] = 100;
  prob.ProdSeqStart[3] = 6, prob.ProdSeqLen[3] = 2, prob.ProdUnitLoads[3] = 0.5f;
  prob.SeqTotal = 7;
  ComputeTotalMove(p);
  const auto& d = p.Geom.DeptDist;
  const float expected = 4 * d[1][2] + 4 * d[2][2] + 4 * d[2][3] + 0.5f * d[3][5];
  EXPECT_NEAR(p.LScores.TotalMove, expected, 1e-4f);
  // Without products the total must return to 0, which shows that ComputeTotalMove starts afresh
  // on each call, unlike the adjacency sum.
  prob.ProdCount = 0;
  ComputeTotalMove(p);
  EXPECT_EQ(p.LScores.TotalMove, 0);
}

}  // namespace
}  // namespace mesa
