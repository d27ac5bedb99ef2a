// Random problems for the layout search's tests and benchmarks: departments of varied areas, a
// chart of every code, products with department sequences, a building shape, and the department
// scores and building size as a disk start-up leaves them (default code scores).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/layout_search.h"
#include "core/building.h"
#include "core/dept_scores.h"
#include "core/planner.h"
#include "core/product_data.h"

namespace mesa::testing {

struct SearchProblemShape {
  int Depts = 6;
  int Products = 0;
  int Shape = 1;  // 1..4 fixed shapes, 5: the custom ratio CustomLength : CustomWidth
  float CustomLength = 3;
  float CustomWidth = 1;
  bool FractionalAreas = false;  // areas with decimals, whose sums round
  std::uint64_t Seed = 1;
  // The first Tiny departments get areas of 1 to 3 among the others' hundreds: rectangles without
  // width, and bands without height when a band holds only such departments.
  int Tiny = 0;
};

// A small generator of its own, so that the problems never change with a library.
class ProblemDraws {
 public:
  explicit ProblemDraws(std::uint64_t seed) : state_(seed * 2654435761u + 12345) {}
  int Below(int n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
  }

 private:
  std::uint64_t state_;
};

// A planner holding the problem, read to the point where the table pass could run.
inline std::unique_ptr<Planner> MakeSearchProblem(const SearchProblemShape& shape) {
  auto planner = std::make_unique<Planner>();
  Planner& p = *planner;
  ResetPlanner(p);
  Problem& prob = p.Prob;
  ProblemDraws draws(shape.Seed);
  prob.DeptCount = static_cast<float>(shape.Depts);
  static const char* const codes[] = {"A", "E", "I", "O", "U", "X", "", ""};
  for (int i = 1; i <= shape.Depts; ++i) {
    prob.DeptName[i] = "D" + std::to_string(i);
    prob.DeptArea[i] = static_cast<float>(100 + draws.Below(900));
    if (shape.FractionalAreas) prob.DeptArea[i] += static_cast<float>(draws.Below(1000)) / 7.0f;
    if (i <= shape.Tiny) prob.DeptArea[i] = static_cast<float>(1 + draws.Below(3));
    for (int j = i + 1; j <= shape.Depts; ++j) prob.RelCode[i][j] = codes[draws.Below(8)];
  }
  RecomputeTotalArea(prob);
  for (int k = 1; k <= shape.Products; ++k) {
    AppendProduct(prob, k, "P" + std::to_string(k), static_cast<float>(1 + draws.Below(20)));
    const int steps = 3 + draws.Below(8);
    for (int s = 0; s < steps; ++s) AppendSeqDept(prob, k, static_cast<float>(1 + draws.Below(shape.Depts)));
    prob.ProdCount = static_cast<float>(k);
  }
  prob.ProdInfoSupplied = shape.Products > 0 ? 1 : 0;
  if (shape.Shape >= 1 && shape.Shape <= 4) {
    ApplyFixedShape(p.Bldg, shape.Shape);
  } else {
    ApplyCustomRatio(p.Bldg, shape.CustomLength, shape.CustomWidth);
  }
  p.Bldg.LWShape = static_cast<float>(shape.Shape);
  UpdateBuildingSize(prob, p.Bldg);
  ComputeDeptScoreTables(prob, p.Scores);
  return planner;
}

inline SearchModel ModelOf(const Planner& p) { return BuildSearchModel(p.Prob, p.Bldg, p.Scores); }

// A random complete place assignment of departments 1..n.
inline Places RandomPlaces(int n, ProblemDraws& draws) {
  Places pl{};
  std::array<int, PlaceCount> order{};
  for (int k = 0; k < PlaceCount; ++k) order[k] = k;
  for (int k = PlaceCount - 1; k > 0; --k) std::swap(order[k], order[draws.Below(k + 1)]);
  for (int d = 1; d <= n; ++d) pl[order[d - 1]] = d;
  return pl;
}

}  // namespace mesa::testing
