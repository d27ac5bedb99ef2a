// Scores of the current layout: the adjacency score of the coded pairs whose rectangles touch,
// the relationship-distance score, its lower and upper bounds and the R. score scaled between
// them, and the total product movement. They read the geometry of the last display or analysis
// and the department-score tables.
#pragma once

#include "problem/planner.h"

namespace mesa {

// 1 when the pixel rectangles of departments a and b touch along a side, or across a band line
// with meeting column ranges (a corner touch counts), else 0. Compared exactly.
float IsAdjacent(const Planner& p, int a, int b);

// Adds CodeScore * IsAdjacent of every coded pair to AdjScoreSum, records the flags in Adjacent
// at the pair's chart cell and sets LayoutScore = AdjScoreSum / AdjScoreMax.
// REQUIRES: the caller has set AdjScoreSum to 0 (the sum accumulates); AdjScoreMax is not 0.
void ScoreLayout(Planner& p);

// RelDistScore = sum over pairs i <= j of DeptDist * PairScore. REQUIRES: ComputeDistances.
void ComputeRelDistScore(Planner& p);

// Sorts DistList ascending and sets LowerBound (highest scores with the shortest distances) and
// UpperBound (with the longest). Entries of PairScoreList past its length count as 0; only its
// first DeptCount * (DeptCount - 1) / 2 entries are used. REQUIRES: ComputeDistances.
void ComputeBounds(Planner& p);

// After the bounds have been shown: raises UpperBound by 0.001 when it equals LowerBound, then
// RScore = 1 - (RelDistScore - LowerBound) / (UpperBound - LowerBound).
void ComputeRScore(Planner& p);

// TotalMove = sum over the products' consecutive sequence moves of unit loads * DeptDist.
// REQUIRES: ComputeDistances.
void ComputeTotalMove(Planner& p);

}  // namespace mesa
