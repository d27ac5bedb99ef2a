// Planners for the layout tests: the five-department worked example on building shape 1, an
// 18-department problem, and a check of the layout record's invariants.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/dept_scores.h"
#include "core/layout.h"
#include "core/planner.h"
#include "core/product_data.h"

namespace mesa::testing {

// Building shape 1 (ratio 1.35, outline 450 x 150 pixels) for the planner's total area.
inline void SetShapeOne(Planner& p) {
  Building& b = p.Bldg;
  b.LWShape = 1;
  b.LWRatio = 1.35f;
  b.FramePixW = 450;
  b.FramePixH = 150;
  b.ZonePixW = 150;
  b.ZonePixH = 50;
  b.LetterColStep = 19;
  b.LetterRowStep = 6;
  b.LetterCol0 = 15;
  b.BuildingWidth = std::sqrt(p.Prob.TotalArea / b.LWRatio);
  b.BuildingLength = b.LWRatio * b.BuildingWidth;
}

// Departments with the given areas, named D1, D2, ...; chart cells (i < j) with the given codes.
inline void SetProblem(Planner& p, const std::vector<float>& areas,
                       const std::vector<std::pair<int, std::string>>& codes = {}) {
  ResetPlanner(p);
  p.Prob.DeptCount = static_cast<float>(areas.size());
  for (size_t i = 0; i < areas.size(); ++i) {
    p.Prob.DeptArea[i + 1] = areas[i];
    p.Prob.DeptName[i + 1] = "D" + std::to_string(i + 1);
  }
  for (const auto& [cell, code] : codes) p.Prob.RelCode[cell / 100][cell % 100] = code;
  RecomputeTotalArea(p.Prob);
  SetShapeOne(p);
  ComputeDeptScoreTables(p.Prob, p.Scores);
}

// Appends product `name` with its unit loads and sequence of departments as the next product,
// and marks the products supplied.
inline void AddProduct(Problem& prob, const std::string& name, float loads, const std::vector<float>& seq) {
  const int k = RoundIndex(prob.ProdCount) + 1;
  ASSERT_TRUE(AppendProduct(prob, k, name, loads));
  for (float d : seq) ASSERT_TRUE(AppendSeqDept(prob, k, d));
  prob.ProdCount = static_cast<float>(k);
  prob.ProdInfoSupplied = 1;
}

// The worked example: areas 130, 100, 90, 50, 30; pairs (1,2) and (1,5) A, (1,3) E, (3,4) X,
// the other six U. Layout: 1 in E left, 2 in E right, 3 in B left, 4 in H left, 5 in I right.
inline void SetWorkedExampleProblem(Planner& p) {
  SetProblem(p, {130, 100, 90, 50, 30},
             {{102, "A"}, {103, "E"}, {104, "U"}, {105, "A"}, {203, "U"}, {204, "U"}, {205, "U"},
              {304, "X"}, {305, "U"}, {405, "U"}});
}
inline void PlaceWorkedExample(Planner& p) {
  PlaceDepartment(p, 1, 5, 1);
  PlaceDepartment(p, 2, 5, 2);
  PlaceDepartment(p, 3, 2, 1);
  PlaceDepartment(p, 4, 8, 1);
  PlaceDepartment(p, 5, 9, 2);
}
inline void SetWorkedExample(Planner& p) {
  SetWorkedExampleProblem(p);
  PlaceWorkedExample(p);
}

// The layout invariants: one department per place and one place per department, DeptLoc naming
// the place that holds the department, ZoneArea the areas of the zone's departments.
inline void ExpectLayoutInvariants(const Planner& p, const Layout& l) {
  const int n = RoundIndex(p.Prob.DeptCount);
  std::vector<int> seen(MaxDepts + 1, 0);
  for (int z = 1; z <= ZoneCount; ++z) {
    float area = 0;
    for (int side = SideLeft; side <= SideRight; ++side) {
      const int d = RoundIndex(PlaceSlot(l, z, side));
      if (d == 0) continue;
      ASSERT_GE(d, 1);
      ASSERT_LE(d, n) << "zone " << z << " side " << side;
      ++seen[d];
      EXPECT_EQ(l.DeptLoc[d], static_cast<float>(100 * z + side)) << "department " << d;
      area += p.Prob.DeptArea[d];
    }
    EXPECT_EQ(l.ZoneArea[z], area) << "zone " << z;
  }
  for (int d = 1; d <= n; ++d) {
    EXPECT_LE(seen[d], 1) << "department " << d << " in two places";
    if (seen[d] == 0) {
      EXPECT_EQ(l.DeptLoc[d], 0) << "department " << d << " has a location but no place";
    }
  }
}

}  // namespace mesa::testing
