// The constructive placement of the layout algorithm: by department score, then "X" pairs.
#include <gtest/gtest.h>

#include "core/layout.h"
#include "core/layout_algorithm.h"
#include "core/random_layout.h"
#include "tests/core/test_layout_fixture.h"

namespace mesa {
namespace {

// n departments of area 10 with the given scores (the rest 0); no chart.
void SetScores(Planner& p, int n, const std::vector<float>& scores) {
  testing::SetProblem(p, std::vector<float>(static_cast<size_t>(n), 10.0f));
  for (int d = 1; d <= MaxDepts; ++d) p.Scores.DeptScore[d] = 0;
  for (size_t i = 0; i < scores.size(); ++i) p.Scores.DeptScore[i + 1] = scores[i];
}

void SetUndesirablePairs(Planner& p, const std::vector<int>& pairs) {
  p.Scores.CodeCount[6] = static_cast<float>(pairs.size());
  for (size_t m = 0; m < pairs.size(); ++m) p.Scores.CodePairs[6][m + 1] = static_cast<float>(pairs[m]);
}

TEST(LayoutAlgorithm, ScorePlaceCount) {
  struct Case { int depts, count; };
  for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{4, 1}, Case{5, 2}, Case{10, 4}, Case{18, 7}}) {
    Planner p;
    p.Prob.DeptCount = static_cast<float>(c.depts);
    EXPECT_EQ(ScorePlaceCount(p), c.count) << c.depts;
  }
}

TEST(LayoutAlgorithm, TiesGoToTheHigherNumberIntoTheCentre) {
  Planner p;
  SetScores(p, 5, {12, 30, 30, 7, -4});
  PlaceByScore(p);
  EXPECT_EQ(p.Current.DeptLoc[3], 501);
  EXPECT_EQ(p.Current.DeptLoc[2], 502);
  EXPECT_EQ(CountUnplaced(p), 3);
  testing::ExpectLayoutInvariants(p, p.Current);
}

TEST(LayoutAlgorithm, HandPlacedCentreIsSkipped) {
  Planner p;
  SetScores(p, 6, {1, 2, 3, 4, 5, 6});
  PlaceDepartment(p, 1, 5, 1);
  PlaceByScore(p);
  // Two by score: 6 takes E right, 5 takes D right.
  EXPECT_EQ(p.Current.DeptLoc[6], 502);
  EXPECT_EQ(p.Current.DeptLoc[5], 402);
  EXPECT_EQ(p.Current.DeptLoc[1], 501);
  testing::ExpectLayoutInvariants(p, p.Current);
}

TEST(LayoutAlgorithm, SeventeenDepartmentsFollowTheInnerOrder) {
  Planner p;
  std::vector<float> scores;
  for (int d = 1; d <= 18; ++d) scores.push_back(static_cast<float>(d));
  SetScores(p, 18, scores);
  PlaceByScore(p);
  // Seven by score, best first: 18 -> E left, 17 -> E right, 16 -> D right, 15 -> F left,
  // 14 -> B left, 13 -> H right, 12 -> B right.
  const float expected[] = {501, 502, 402, 601, 201, 802, 202};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(p.Current.DeptLoc[18 - k], expected[k]) << 18 - k;
  EXPECT_EQ(p.Current.DeptLoc[11], 0);
}

TEST(LayoutAlgorithm, NegativeScoresAreNeverPlacedAndZeroIs) {
  Planner p;
  SetScores(p, 6, {-1, -5, -2, -3, -1, -8});
  PlaceByScore(p);
  EXPECT_EQ(CountUnplaced(p), 6);
  SetScores(p, 3, {-1, 0, -2});
  PlaceByScore(p);
  EXPECT_EQ(p.Current.DeptLoc[2], 501);
}

TEST(LayoutAlgorithm, FullLayoutIsLeftAsItIs) {
  Planner p;
  testing::SetWorkedExample(p);
  SetUndesirablePairs(p, {304});
  const Layout before = p.Current;
  PlaceByScore(p);
  SeparateUndesirablePairs(p);
  EXPECT_EQ(p.Current.DeptLoc, before.DeptLoc);
  EXPECT_EQ(p.Current.ZoneArea, before.ZoneArea);
}

TEST(LayoutAlgorithm, InnerOrderExhaustedLeavesTheRestUnplaced) {
  Planner p;
  std::vector<float> scores(18, 5.0f);
  SetScores(p, 18, scores);
  // Hand-placed departments 1..9 in the first nine inner places; only D left (41) stays free.
  const int zones[] = {5, 5, 4, 6, 2, 8, 2, 8, 6};
  const int sides[] = {1, 2, 2, 1, 1, 2, 2, 1, 2};
  for (int k = 0; k < 9; ++k) PlaceDepartment(p, k + 1, zones[k], sides[k]);
  PlaceByScore(p);
  EXPECT_EQ(p.Current.DeptLoc[18], 401);
  EXPECT_EQ(CountUnplaced(p), 8);
  testing::ExpectLayoutInvariants(p, p.Current);
}

TEST(LayoutAlgorithm, EveryInnerPlaceFilledByHandKeepsTheLayoutSound) {
  // Departments 1..10 by hand in all ten places of the inner order; the best scores belong to
  // departments that would otherwise take them. Nothing goes by score; the "X" pairs take the
  // corners, the random placement the rest, and every place holds one department.
  Planner p;
  std::vector<float> scores;
  for (int d = 1; d <= 18; ++d) scores.push_back(static_cast<float>(d));
  SetScores(p, 18, scores);
  SetUndesirablePairs(p, {1112, 1314});
  for (int k = 1; k <= 10; ++k) {
    const Place place = DecodeSlot(p.Prob.InnerSlotOrder[k]);
    PlaceDepartment(p, k, place.Zone, place.Side);
  }
  const Layout byHand = p.Current;

  PlaceByScore(p);
  EXPECT_EQ(p.Current.DeptLoc, byHand.DeptLoc);
  testing::ExpectLayoutInvariants(p, p.Current);

  SeparateUndesirablePairs(p);
  EXPECT_EQ(p.Current.DeptLoc[11], 101);
  EXPECT_EQ(p.Current.DeptLoc[12], 902);
  EXPECT_EQ(p.Current.DeptLoc[13], 302);
  EXPECT_EQ(p.Current.DeptLoc[14], 701);
  testing::ExpectLayoutInvariants(p, p.Current);

  PlaceRemainingAtRandom(p);
  EXPECT_EQ(CountUnplaced(p), 0);
  for (int d = 1; d <= 10; ++d) EXPECT_EQ(p.Current.DeptLoc[d], byHand.DeptLoc[d]) << d;
  testing::ExpectLayoutInvariants(p, p.Current);
}

TEST(LayoutAlgorithm, UndesirablePairsGoToOppositeCorners) {
  Planner p;
  SetScores(p, 8, {});
  SetUndesirablePairs(p, {102, 304, 506});
  SeparateUndesirablePairs(p);
  EXPECT_EQ(p.Current.DeptLoc[1], 101);
  EXPECT_EQ(p.Current.DeptLoc[2], 902);
  EXPECT_EQ(p.Current.DeptLoc[3], 302);
  EXPECT_EQ(p.Current.DeptLoc[4], 701);
  EXPECT_EQ(p.Current.DeptLoc[5], 102);
  EXPECT_EQ(p.Current.DeptLoc[6], 901);
  testing::ExpectLayoutInvariants(p, p.Current);
}

TEST(LayoutAlgorithm, PlacedPairIsSkippedAndTakesNoCorners) {
  Planner p;
  SetScores(p, 6, {});
  PlaceDepartment(p, 1, 5, 1);
  SetUndesirablePairs(p, {102, 304});
  SeparateUndesirablePairs(p);
  EXPECT_EQ(p.Current.DeptLoc[2], 0);
  EXPECT_EQ(p.Current.DeptLoc[3], 101);
  EXPECT_EQ(p.Current.DeptLoc[4], 902);
}

TEST(LayoutAlgorithm, TakenCornersUseUpTheirEntries) {
  Planner p;
  SetScores(p, 8, {});
  // A left is taken: the first pair moves on to (C right, G left); the second continues after.
  PlaceDepartment(p, 8, 1, 1);
  SetUndesirablePairs(p, {102, 304});
  SeparateUndesirablePairs(p);
  EXPECT_EQ(p.Current.DeptLoc[1], 302);
  EXPECT_EQ(p.Current.DeptLoc[2], 701);
  EXPECT_EQ(p.Current.DeptLoc[3], 102);
  EXPECT_EQ(p.Current.DeptLoc[4], 901);
  testing::ExpectLayoutInvariants(p, p.Current);
}

TEST(LayoutAlgorithm, PairWithoutFreeCornersIsLeftToRandom) {
  Planner p;
  SetScores(p, 8, {});
  // One corner of every opposite pair is taken.
  PlaceDepartment(p, 5, 1, 1);
  PlaceDepartment(p, 6, 3, 2);
  PlaceDepartment(p, 7, 9, 1);
  PlaceDepartment(p, 8, 3, 1);
  SetUndesirablePairs(p, {102, 304, 203});
  SeparateUndesirablePairs(p);
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(p.Current.DeptLoc[d], 0) << d;
  testing::ExpectLayoutInvariants(p, p.Current);
}

TEST(LayoutAlgorithm, PairsAfterTheFourthFindNoCorners) {
  Planner p;
  SetScores(p, 10, {});
  SetUndesirablePairs(p, {102, 304, 506, 708, 910});
  SeparateUndesirablePairs(p);
  const float expected[] = {101, 902, 302, 701, 102, 901, 301, 702, 0, 0};
  for (int d = 1; d <= 10; ++d) EXPECT_EQ(p.Current.DeptLoc[d], expected[d - 1]) << d;
  testing::ExpectLayoutInvariants(p, p.Current);
}

TEST(LayoutAlgorithm, DiagonalCodeIsIgnored) {
  Planner p;
  SetScores(p, 4, {});
  SetUndesirablePairs(p, {303, 102});
  SeparateUndesirablePairs(p);
  EXPECT_EQ(p.Current.DeptLoc[3], 0);
  EXPECT_EQ(p.Current.DeptLoc[1], 101);
  EXPECT_EQ(p.Current.DeptLoc[2], 902);
  testing::ExpectLayoutInvariants(p, p.Current);
}

}  // namespace
}  // namespace mesa
