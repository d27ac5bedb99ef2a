// Department flows: the unit loads that the products move between every two departments, whatever
// the layout, with the largest pair flow and the sums behind the flow coefficient of variation.
// Read by the department flow matrix screen and by the chart derived from product flows.
#pragma once

#include <array>
#include <optional>

#include "core/planner.h"

namespace mesa {

// A value per department pair, 1-based; a screen reads the cells (I, J) with J >= I.
using DeptMatrix = std::array<Table<float, MaxDepts>, MaxDepts + 1>;

struct DeptFlows {
  // First the directed flow from each department to each department; then, in the cells (I, J)
  // with I < J, the pair flow (both directions added). The diagonal keeps the flow from a
  // department to itself, which takes no part in the pair flows.
  std::array<Table<float, MaxDepts>, MaxDepts + 1> FlowMatrix{};
  float MaxFlow = 0;    // largest pair flow over I < J; 0 when no pair has a positive flow
  float FlowSum = 0;    // sum of the pair flows over all pairs I < J
  float FlowSumSq = 0;  // sum of their squares
};

// Fills `flows` from the products of `prob`: every move between consecutive departments of a
// sequence adds the product's unit loads to the directed flow, then the pairs are folded row by
// row (I ascending, then J), single-precision sums in that order.
void ComputeDeptFlows(const Problem& prob, DeptFlows& flows);

// Coefficient of variation of the pair flows, in percent, over the DeptCount * (DeptCount - 1) / 2
// pairs. Empty when it is undefined: fewer than two departments, or a mean of 0. A variance that
// rounding makes slightly negative counts as 0.
std::optional<float> ComputeFlowCV(const DeptFlows& flows, float deptCount);

// Divisor of the printed entries of a flow or movement matrix, chosen by its largest value:
// 10, and 100, 1000, 10000 when the largest value passes 1000, 10000, 100000.
float ChooseFlowScale(float largest);

// The divisor a matrix screen prints its cells (I, J), J >= I, with: ChooseFlowScale(largest),
// raised tenfold while a cell would not fit its field ("###" up to column 9, "####" from 10).
// The largest value does not bound every cell (a department's flow to itself, two directions
// of movement added), and a cell too wide would run into its neighbours.
float ChooseMatrixScale(float largest, const DeptMatrix& cells, int deptCount);

// Directed product movement between departments in the current layout: unit loads times
// DeptDist of every move of every sequence, accumulated in product and sequence order.
struct ProductMoves {
  DeptMatrix MoveMatrix{};  // from row department to column department
  float MaxMove = 0;        // largest directed movement
};

// Fills `moves` from the products and the distances of `g`.
void ComputeProductMoves(const Problem& prob, const Geometry& g, ProductMoves& moves);

}  // namespace mesa
