// Department scores: every chart cell turned into the score of its code, the coded pairs listed
// per code, the best attainable adjacency score, and each department's total. The tables are the
// input of the layout algorithm, the layout score and the bounds of the analysis.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/planner.h"

namespace mesa {

// Visits the coded pairs of the code lists in their order (code A first, each code's pairs in chart
// order) as visit(I, J, code kind), each decoded from its 100 * I + J; an entry that names no
// department is passed over.
template <typename Visit>
void ForEachCodedPair(const DeptScores& scores, Visit&& visit) {
  for (int k = 1; k <= CodeKinds; ++k) {
    const int count = std::min(RoundIndex(scores.CodeCount[k]), MaxDepts * MaxDepts);
    for (int m = 1; m <= count; ++m) {
      const float entry = scores.CodePairs[k][m];
      const float aw = std::floor(entry * 0.01f);
      const int a = RoundIndex(aw);
      const int b = RoundIndex(entry - 100 * aw);
      if (a < 1 || a > MaxDepts || b < 1 || b > MaxDepts) continue;
      visit(a, b, k);
    }
  }
}

// Fills `scores` from the chart and the code scores of `prob`. Every table is rebuilt from
// nothing, PairScore included, so a code removed from the chart no longer counts anywhere.
void ComputeDeptScoreTables(const Problem& prob, DeptScores& scores);

}  // namespace mesa
