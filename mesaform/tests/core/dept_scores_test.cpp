// Department-score tables computed from a small chart.
#include <gtest/gtest.h>

#include "core/dept_scores.h"

namespace mesa {
namespace {

class DeptScoreTables : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlanner(p);
    p.Prob.DeptCount = 4;
    Code(1, 2, "A");
    Code(1, 3, "E");
    Code(2, 3, "X");
    Code(1, 4, "U");
    Code(3, 4, "a");   // lower case: no relationship
    Code(2, 4, "AB");  // longer text: no relationship
  }
  // Sets one direction only and recomputes nothing, so a test calls ComputeDeptScoreTables after
  // its changes. The pairs used here have i < j.
  void Code(int i, int j, const char* c) { p.Prob.RelCode[i][j] = c; }

  Planner p;
};

TEST_F(DeptScoreTables, ScoresPairsCountsAndTotals) {
  ComputeDeptScoreTables(p.Prob, p.Scores);
  const DeptScores& s = p.Scores;

  EXPECT_EQ(s.PairScore[1][2], 10);
  EXPECT_EQ(s.PairScore[2][1], 10);
  EXPECT_EQ(s.PairScore[3][1], 5);
  EXPECT_EQ(s.PairScore[3][2], -10);
  EXPECT_EQ(s.PairScore[4][3], 0);
  EXPECT_EQ(s.PairScore[2][4], 0);

  // Index 0 is unused. A, E, U and X count at 1, 2, 5 and 6; "a" and "AB" count nowhere, which
  // leaves four of the six pairs.
  const float counts[] = {0, 1, 1, 0, 0, 1, 1};
  for (int k = 1; k <= CodeKinds; ++k) EXPECT_EQ(s.CodeCount[k], counts[k]) << "code " << k;
  // A pair is stored as 100 * i + j, so departments 1 and 2 give 102.
  EXPECT_EQ(s.CodePairs[1][1], 102);
  EXPECT_EQ(s.CodePairs[2][1], 103);
  EXPECT_EQ(s.CodePairs[5][1], 104);
  EXPECT_EQ(s.CodePairs[6][1], 203);

  // Grouped A, E, U, X.
  ASSERT_EQ(s.PairScoreListLen, 4);
  const float list[] = {0, 10, 5, 0, -10};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(s.PairScoreList[i], list[i]) << "entry " << i;

  // Only the positive scores add up: 10 for A plus 5 for E. The -10 of X is not subtracted.
  EXPECT_EQ(s.AdjScoreMax, 15);
  // A department's total takes in its negative pairs: department 2 has 10 - 10 = 0 and department
  // 3 has 5 - 10 = -5.
  const float totals[] = {0, 15, 0, -5, 0};
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(s.DeptScore[d], totals[d]) << "department " << d;
}

TEST_F(DeptScoreTables, ChangedCodeScoresAndListsInScanOrder) {
  Code(1, 4, "A");
  Code(3, 4, "A");
  p.Prob.CodeScore[1] = 8;
  ComputeDeptScoreTables(p.Prob, p.Scores);
  const DeptScores& s = p.Scores;
  ASSERT_EQ(s.CodeCount[1], 3);
  EXPECT_EQ(s.CodePairs[1][1], 102);
  EXPECT_EQ(s.CodePairs[1][2], 104);
  EXPECT_EQ(s.CodePairs[1][3], 304);
  EXPECT_EQ(s.AdjScoreMax, 3 * 8 + 5);
  // Two A pairs at the changed score, 1-4 and 3-4, give 8 + 8; the pair 2-4 adds nothing.
  EXPECT_EQ(s.DeptScore[4], 16);
}

TEST_F(DeptScoreTables, RemovedCodeNoLongerCounts) {
  ComputeDeptScoreTables(p.Prob, p.Scores);
  Code(1, 2, "");
  // The second run works on tables already filled, so it has to clear the old score in both
  // directions as well as the count.
  ComputeDeptScoreTables(p.Prob, p.Scores);
  EXPECT_EQ(p.Scores.PairScore[1][2], 0);
  EXPECT_EQ(p.Scores.PairScore[2][1], 0);
  EXPECT_EQ(p.Scores.DeptScore[1], 5);
  EXPECT_EQ(p.Scores.DeptScore[2], -10);
  EXPECT_EQ(p.Scores.CodeCount[1], 0);
}

TEST_F(DeptScoreTables, NoRewardingCodeGivesSmallAdjScoreMax) {
  Code(1, 2, "X");
  Code(1, 3, "U");
  ComputeDeptScoreTables(p.Prob, p.Scores);
  // The codes left are X and U, so no score is positive and the maximum becomes 0.001 instead of
  // 0.
  EXPECT_FLOAT_EQ(p.Scores.AdjScoreMax, 0.001f);
}

TEST_F(DeptScoreTables, OnlyDepartmentsInUseAreScanned) {
  Code(5, 6, "A");  // left over from a larger problem
  ComputeDeptScoreTables(p.Prob, p.Scores);
  // The one A counted is the pair 1-2; departments 5 and 6 lie beyond the DeptCount of 4.
  EXPECT_EQ(p.Scores.CodeCount[1], 1);
  EXPECT_EQ(p.Scores.PairScore[5][6], 0);
}

}  // namespace
}  // namespace mesa
