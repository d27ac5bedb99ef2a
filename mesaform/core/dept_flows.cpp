/*
 * Turns product sequences into tables between departments and picks the divisor they are printed
 * with. One path adds up unit loads alone, folds the two directions of each pair and derives the
 * coefficient of variation from the sums. The other weights the same moves by distance and keeps
 * them directed.
 */
#include "core/dept_flows.h"

#include <cmath>
#include <limits>

#include "core/product_data.h"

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
    ForEachSequenceMove(prob, p, [&](int a, int b) { flows.FlowMatrix[a][b] += prob.ProdUnitLoads[p]; });
  }

  // Each pair is visited once, so the mirrored cell still holds its directed flow when read. With
  // 30 from 1 to 2 and 20 back, cell (1, 2) becomes 50 and (2, 1) stays 20.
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
  // Mean of the squares less the squared mean: pair flows 10, 20 and 30 give 1400 / 3 - 400 =
  // 66.7, a result of about 40.8 percent.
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

float ChooseMatrixScale(float largest, const DeptMatrix& cells, int deptCount) {
  float scale = ChooseFlowScale(largest);
  // Rounded as the field rounds it: half away from zero on the quotient as printed.
  const auto fits = [&](float cell, int j) {
    const double shown = std::floor(static_cast<double>(cell / scale) + 0.5);
    return !(shown > (j <= 9 ? 999.0 : 9999.0));
  };
  const int n = deptCount < 0 ? 0 : (deptCount > MaxDepts ? MaxDepts : deptCount);
  // One pass is enough: scale only grows, so cells already checked still fit. With a largest value
  // of 500, a diagonal cell of 25000 in column 1 would show 2500 at scale 10, so scale becomes
  // 100.
  for (int i = 1; i <= n; ++i) {
    for (int j = i; j <= n; ++j) {
      while (!fits(cells[i][j], j) && scale < std::numeric_limits<float>::max() / 10) scale *= 10;
    }
  }
  return scale;
}

// DeptDist is read, not computed, so the layout's distances must be in g beforehand.
void ComputeProductMoves(const Problem& prob, const Geometry& g, ProductMoves& moves) {
  const int n = DeptCountOf(prob);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) moves.MoveMatrix[i][j] = 0;
  }
  moves.MaxMove = 0;
  const int prods = std::clamp(RoundIndex(prob.ProdCount), 0, MaxProducts);
  for (int prod = 1; prod <= prods; ++prod) {
    ForEachSequenceMove(prob, prod, [&](int from, int to) {
      float& cell = moves.MoveMatrix[from][to];
      cell += prob.ProdUnitLoads[prod] * g.DeptDist[from][to];
      if (cell > moves.MaxMove) moves.MaxMove = cell;
    });
  }
}

}  // namespace mesa
