#include "core/dept_flows.h"

#include <cmath>

namespace mesa {

void ComputeDeptFlows(const Problem& prob, DeptFlows& flows) {
  const int n = DeptCountOf(prob);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) flows.FlowMatrix[i][j] = 0;
  }
  flows.MaxFlow = 0;
  flows.FlowSum = 0;
  flows.FlowSumSq = 0;

  const int prods = RoundIndex(prob.ProdCount);
  for (int p = 1; p <= prods; ++p) {
    const int start = RoundIndex(prob.ProdSeqStart[p]);
    const int last = start + RoundIndex(prob.ProdSeqLen[p]) - 1;
    for (int k = start; k < last; ++k) {
      // The tables' invariants keep every entry in 1..DeptCount; a broken entry is passed over
      // rather than written outside the matrix.
      if (k < 1 || k + 1 > MaxSeqEntries) continue;
      const int a = RoundIndex(prob.SeqDept[k]);
      const int b = RoundIndex(prob.SeqDept[k + 1]);
      if (a < 1 || a > n || b < 1 || b > n) continue;
      flows.FlowMatrix[a][b] += prob.ProdUnitLoads[p];
    }
  }

  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const float f = flows.FlowMatrix[i][j] + flows.FlowMatrix[j][i];
      flows.FlowMatrix[i][j] = f;
      flows.FlowSum += f;
      flows.FlowSumSq += f * f;
      if (f > flows.MaxFlow) flows.MaxFlow = f;
    }
  }
}

std::optional<float> ComputeFlowCV(const DeptFlows& flows, float deptCount) {
  const float pairs = deptCount * (deptCount - 1) / 2;
  if (!(pairs >= 1)) return std::nullopt;
  const float mean = flows.FlowSum / pairs;
  if (mean == 0) return std::nullopt;
  float variance = flows.FlowSumSq / pairs - mean * mean;
  if (variance < 0) variance = 0;
  return 100 * std::sqrt(variance) / mean;
}

float ChooseFlowScale(float largest) {
  float scale = 10;
  if (largest > 1000) scale = 100;
  if (largest > 10000) scale = 1000;
  if (largest > 100000) scale = 10000;
  return scale;
}

}  // namespace mesa
