/*
 * Grades each pair of departments by its product flow: the largest flow sets the thresholds, and
 * the chart's upper half is then overwritten with the matching letters.
 */
#include "core/flow_chart.h"

#include "core/dept_flows.h"

namespace mesa {

FlowThresholds ComputeFlowThresholds(float maxFlow) {
  FlowThresholds t{};
  const float step = maxFlow * 0.2f;
  t[2] = step;
  for (int k = 3; k <= 5; ++k) t[k] = t[k - 1] + step;
  return t;
}

const std::string& FlowCode(const Problem& prob, const FlowThresholds& t, float flow) {
  // Codes 5 ("U") down to 1 ("A") in the order of the thresholds 2..5.
  for (int k = 2; k <= 5; ++k) {
    // With thresholds 20, 40, 60 and 80, a flow of 50 stops at k = 4 and takes CodeLetter[3].
    if (flow <= t[k]) return prob.CodeLetter[7 - k];
  }
  return prob.CodeLetter[1];
}

FlowThresholds DeriveProdFlowChart(Problem& prob) {
  prob.FlowChartActive = 1;
  DeptFlows flows;
  ComputeDeptFlows(prob, flows);
  const FlowThresholds t = ComputeFlowThresholds(flows.MaxFlow);
  const int n = DeptCountOf(prob);
  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) prob.RelCode[i][j] = FlowCode(prob, t, flows.FlowMatrix[i][j]);
  }
  return t;
}

}  // namespace mesa
