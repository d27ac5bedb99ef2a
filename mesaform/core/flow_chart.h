// The relationship chart derived from product flows: the four flow thresholds at 20, 40, 60 and
// 80 % of the largest pair flow, and the code each pair gets from them ("U" up to the first,
// "O", "I", "E" up to the fourth, "A" above it; never "X").
#pragma once

#include <array>
#include <string>

#include "core/planner.h"

namespace mesa {

// FlowThreshold[2..5]; entries 0 and 1 unused.
using FlowThresholds = std::array<float, 6>;

// Thresholds from the largest pair flow: step = MaxFlow * 0.2, each threshold the one before plus
// the step, in single precision and in that order.
FlowThresholds ComputeFlowThresholds(float maxFlow);

// The code letter for a pair flow: the first threshold that the flow does not pass decides.
const std::string& FlowCode(const Problem& prob, const FlowThresholds& t, float flow);

// Replaces the codes of the pairs I < J of the chart by the codes of their product flows and sets
// FlowChartActive, so that the REL file keeps the user's own chart. Cells on and below the
// diagonal are left alone. Returns the thresholds used.
FlowThresholds DeriveProdFlowChart(Problem& prob);

}  // namespace mesa
