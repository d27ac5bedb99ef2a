// A random problem of the full size for the tests that compare two ways of computing the same
// figures: 18 departments of varied areas, a chart with every code and blanks, 14 products whose
// sequences fill most of the 200 entries, and 20 saved layouts, some of which leave departments
// without a place. The same seed gives the same problem.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/building.h"
#include "core/dept_scores.h"
#include "core/layout.h"
#include "core/planner.h"
#include "core/product_data.h"
#include "core/uniform_random.h"

namespace mesa::testing {

// An integer from lo to hi, both included.
inline int RandomInt(UniformRandom& r, int lo, int hi) {
  return lo + static_cast<int>(r.Draw() * static_cast<float>(hi - lo + 1));
}

// `shape` 1..4 is a fixed shape; 5 a custom length of 7 by a width of 2.
inline void SetRandomProblem(Planner& p, std::uint64_t seed, int shape) {
  ResetPlanner(p);
  UniformRandom r = UniformRandom::Seeded(seed, 54);
  Problem& prob = p.Prob;
  prob.DeptCount = MaxDepts;
  for (int i = 1; i <= MaxDepts; ++i) {
    prob.DeptName[i] = "DEPT" + std::to_string(i);
    // Areas with fractions, from 20 to about 2000, so that the band shares are not round.
    prob.DeptArea[i] = static_cast<float>(RandomInt(r, 20, 2000)) + 0.25f * static_cast<float>(RandomInt(r, 0, 3));
  }
  RecomputeTotalArea(prob);
  static const char* const cells[] = {"A", "E", "I", "O", "U", "X", " ", ""};
  for (int i = 1; i <= MaxDepts; ++i)
    for (int j = i + 1; j <= MaxDepts; ++j) prob.RelCode[i][j] = cells[RandomInt(r, 0, 7)];

  for (int k = 1; k <= MaxProducts; ++k) {
    ASSERT_TRUE(AppendProduct(prob, k, "P" + std::to_string(k), static_cast<float>(RandomInt(r, 1, 500))));
    const int len = RandomInt(r, 2, 14);
    for (int s = 0; s < len; ++s) ASSERT_TRUE(AppendSeqDept(prob, k, static_cast<float>(RandomInt(r, 1, MaxDepts))));
    prob.ProdCount = static_cast<float>(k);
  }
  prob.ProdInfoSupplied = 1;

  if (shape <= 4)
    ApplyFixedShape(p.Bldg, shape);
  else
    ApplyCustomRatio(p.Bldg, 7, 2);
  p.Bldg.LWShape = static_cast<float>(shape);
  UpdateBuildingSize(prob, p.Bldg);
  ComputeDeptScoreTables(prob, p.Scores);

  // Every fourth layout leaves up to three departments without a place.
  for (int k = 1; k <= MaxSaved; ++k) {
    ClearLayout(p, p.Current);
    const int unplaced = k % 4 == 0 ? RandomInt(r, 1, 3) : 0;
    for (int d = 1; d <= MaxDepts - unplaced; ++d) {
      int zone = 0;
      int side = 0;
      do {
        zone = RandomInt(r, 1, ZoneCount);
        side = RandomInt(r, SideLeft, SideRight);
      } while (PlaceSlot(p.Current, zone, side) != 0);
      PlaceDepartment(p, d, zone, side);
    }
    p.Saved[k].Place = p.Current;
  }
  p.SavedCount = MaxSaved;
  ClearLayout(p, p.Current);
}

}  // namespace mesa::testing
