// Department flows and the chart derived from them: directed flows folded into pair flows, the
// largest pair flow, the coefficient of variation, the matrix scale, and the codes that the flow
// thresholds give.
#include <gtest/gtest.h>

#include <initializer_list>

#include "base/number_format.h"
#include "core/dept_flows.h"
#include "core/flow_chart.h"
#include "core/planner.h"
#include "core/product_data.h"

namespace mesa {
namespace {

void AddProduct(Problem& prob, float loads, std::initializer_list<float> seq) {
  const int p = static_cast<int>(prob.ProdCount) + 1;
  ASSERT_TRUE(AppendProduct(prob, p, "P", loads));
  for (float d : seq) ASSERT_TRUE(AppendSeqDept(prob, p, d));
  prob.ProdCount = static_cast<float>(p);
}

Problem Depts(int n) {
  Planner p;
  ResetPlanner(p);
  p.Prob.DeptCount = static_cast<float>(n);
  return p.Prob;
}

TEST(DeptFlowsTest, PairFlowsMaxAndCoefficientOfVariation) {
  Problem prob = Depts(3);
  AddProduct(prob, 10, {1, 2, 3});
  AddProduct(prob, 20, {3, 2});
  DeptFlows f;
  ComputeDeptFlows(prob, f);
  EXPECT_EQ(f.FlowMatrix[1][2], 10);
  EXPECT_EQ(f.FlowMatrix[2][3], 30);
  EXPECT_EQ(f.FlowMatrix[1][3], 0);
  EXPECT_EQ(f.MaxFlow, 30);
  EXPECT_EQ(f.FlowSum, 40);
  EXPECT_EQ(f.FlowSumSq, 1000);
  const std::optional<float> cv = ComputeFlowCV(f, prob.DeptCount);
  ASSERT_TRUE(cv.has_value());
  EXPECT_NEAR(*cv, 93.54f, 0.005f);
  EXPECT_EQ(ChooseFlowScale(f.MaxFlow), 10);
}

TEST(DeptFlowsTest, RepeatedDepartmentAndShortSequences) {
  Problem prob = Depts(3);
  AddProduct(prob, 7, {2, 2, 1});
  AddProduct(prob, 50, {3});  // one department: no move
  AddProduct(prob, 50, {});
  DeptFlows f;
  f.FlowMatrix[3][3] = 99;  // stale values are cleared
  ComputeDeptFlows(prob, f);
  EXPECT_EQ(f.FlowMatrix[2][2], 7);  // the move from 2 to 2 stays on the diagonal
  EXPECT_EQ(f.FlowMatrix[1][2], 7);  // the move from 2 to 1 folded into the pair
  EXPECT_EQ(f.FlowMatrix[3][3], 0);
  EXPECT_EQ(f.FlowSum, 7);
  EXPECT_EQ(f.MaxFlow, 7);
}

TEST(DeptFlowsTest, UndefinedCoefficientOfVariation) {
  DeptFlows none;
  Problem one = Depts(1);
  AddProduct(one, 5, {1, 1});
  ComputeDeptFlows(one, none);
  EXPECT_FALSE(ComputeFlowCV(none, 1).has_value());  // no pair at all

  Problem idle = Depts(4);
  AddProduct(idle, 5, {2});
  ComputeDeptFlows(idle, none);
  EXPECT_FALSE(ComputeFlowCV(none, 4).has_value());  // all flows 0

  // Three equal pair flows of 1.85: the variance rounds to just below 0 and counts as 0.
  Problem ring = Depts(3);
  AddProduct(ring, 1.85f, {1, 2, 3, 1});
  DeptFlows equal;
  ComputeDeptFlows(ring, equal);
  const float mean = equal.FlowSum / 3;
  ASSERT_LT(equal.FlowSumSq / 3 - mean * mean, 0);
  const std::optional<float> cv = ComputeFlowCV(equal, 3);
  ASSERT_TRUE(cv.has_value());
  EXPECT_EQ(*cv, 0);
}

TEST(DeptFlowsTest, MatrixScaleThresholds) {
  const struct {
    float largest, scale;
  } cases[] = {{0, 10}, {1000, 10}, {1000.5f, 100}, {10000, 100}, {10001, 1000}, {100000, 1000}, {100001, 10000},
               {1e9f, 10000}};
  for (const auto& c : cases) EXPECT_EQ(ChooseFlowScale(c.largest), c.scale) << c.largest;
}

TEST(DeptFlowsTest, MatrixScaleRisesOnlyUntilEveryCellFits) {
  // The scale of the largest value, raised tenfold while a cell (narrow to column 9, wide from
  // 10) would not fit; cells that fit leave the scale of the largest value alone.
  const struct {
    const char* name;
    float largest;
    int i, j;
    float cell;
    float scale;
  } cases[] = {
      {"a cell that fits", 500, 1, 2, 9994, 10},
      {"a diagonal past its field", 0, 3, 3, 19900, 100},
      {"just short of rounding over", 0, 3, 3, 9994.9f, 10},
      {"rounds over at one half", 0, 3, 3, 9995, 100},
      {"a wide column holds four digits", 0, 1, 12, 99994, 10},
      {"two directions past the scale of one", 150000, 2, 5, 15000000, 100000},
      {"far beyond the fixed scales", 0, 1, 1, 3e12f, 1e10f},
  };
  for (const auto& c : cases) {
    DeptMatrix cells{};
    cells[1][2] = c.largest;
    cells[c.i][c.j] = c.cell;
    EXPECT_EQ(ChooseMatrixScale(c.largest, cells, 18), c.scale) << c.name;
    // Every cell of the upper half fits its field at the scale chosen.
    const float scale = ChooseMatrixScale(c.largest, cells, 18);
    for (int i = 1; i <= 18; ++i)
      for (int j = i; j <= 18; ++j)
        EXPECT_NE(UsingNumber(j <= 9 ? "###" : "####", cells[i][j] / scale).front(), '%') << c.name;
  }
  // Only the departments of the problem count.
  DeptMatrix beyond{};
  beyond[5][5] = 1e6f;
  EXPECT_EQ(ChooseMatrixScale(0, beyond, 4), 10);
}

TEST(FlowChartTest, ThresholdsAndCodesFromOneProduct) {
  Problem prob = Depts(3);
  AddProduct(prob, 10, {1, 2, 3, 2});
  prob.RelCode[1][2] = "X";
  prob.RelCode[2][1] = "E";  // below the diagonal: left alone
  prob.RelCode[2][2] = "A";
  const FlowThresholds t = DeriveProdFlowChart(prob);
  EXPECT_EQ(t[2], 4);
  EXPECT_EQ(t[3], 8);
  EXPECT_EQ(t[4], 12);
  EXPECT_EQ(t[5], 16);
  EXPECT_EQ(prob.RelCode[2][3], "A");  // flow 20
  EXPECT_EQ(prob.RelCode[1][2], "I");  // flow 10: above 8, not above 12
  EXPECT_EQ(prob.RelCode[1][3], "U");  // flow 0
  EXPECT_EQ(prob.RelCode[2][1], "E");
  EXPECT_EQ(prob.RelCode[2][2], "A");
  EXPECT_EQ(prob.FlowChartActive, 1);
}

TEST(FlowChartTest, FlowOnAThresholdTakesTheLowerCode) {
  Problem prob = Depts(3);
  const FlowThresholds t = ComputeFlowThresholds(20);
  const struct {
    float flow;
    const char* code;
  } cases[] = {{-1, "U"}, {0, "U"}, {4, "U"}, {4.5f, "O"}, {8, "O"}, {12, "I"}, {16, "E"}, {16.5f, "A"}, {20, "A"}};
  for (const auto& c : cases) EXPECT_EQ(FlowCode(prob, t, c.flow), c.code) << c.flow;
}

TEST(FlowChartTest, NoFlowGivesEveryPairU) {
  Problem prob = Depts(4);
  prob.RelCode[1][4] = "A";
  const FlowThresholds t = DeriveProdFlowChart(prob);
  EXPECT_EQ(t[5], 0);
  for (int i = 1; i < 4; ++i) {
    for (int j = i + 1; j <= 4; ++j) EXPECT_EQ(prob.RelCode[i][j], "U") << i << "," << j;
  }
}

}  // namespace
}  // namespace mesa
