// Department scores: every chart cell turned into the score of its code, the coded pairs listed
// per code, the best attainable adjacency score, and each department's total. The tables are the
// input of the layout algorithm, the layout score and the bounds of the analysis.
#pragma once

#include "core/planner.h"

namespace mesa {

// Fills `scores` from the chart and the code scores of `prob`. Every table is rebuilt from
// nothing, PairScore included, so a code removed from the chart no longer counts anywhere.
void ComputeDeptScoreTables(const Problem& prob, DeptScores& scores);

}  // namespace mesa
