// Scores of a layout from its geometry and the department-score tables: the adjacency score of
// the coded pairs whose rectangles touch, the relationship-distance score, its lower and upper
// bounds and the R. score scaled between them, and the total product movement.
#pragma once

#include "core/planner.h"

namespace mesa {

// 1 when the pixel rectangles of departments a and b touch along a side, or across a band line
// with meeting column ranges (a corner touch counts), else 0. Compared exactly.
// The conditions are combined without branches: whether two rectangles touch is as good as
// random from one pair to the next, and the evaluation asks it of every coded pair.
inline float IsAdjacent(const Geometry& g, int a, int b) {
  const float x1a = g.DeptPixX1[a], x2a = g.DeptPixX2[a], y1a = g.DeptPixY1[a], y2a = g.DeptPixY2[a];
  const float x1b = g.DeptPixX1[b], x2b = g.DeptPixX2[b], y1b = g.DeptPixY1[b], y2b = g.DeptPixY2[b];
  const bool side = (y1a == y1b) & ((x1a == x2b) | (x1b == x2a));
  const bool across = ((y2a == y1b) | (y2b == y1a)) & (((x1b <= x2a) & (x2a <= x2b)) | ((x1a <= x2b) & (x2b <= x2a)));
  return (side | across) ? 1.0f : 0.0f;
}

// Adds CodeScore * IsAdjacent of every coded pair to AdjScoreSum, records the flags in Adjacent
// at the pair's chart cell and sets LayoutScore = AdjScoreSum / AdjScoreMax.
// REQUIRES: the caller has set AdjScoreSum to 0 (the sum accumulates); AdjScoreMax is not 0.
void ScoreLayout(const Problem& prob, const DeptScores& ds, const Geometry& g, LayoutScores& ls);

// RelDistScore = sum over pairs i <= j of DeptDist * PairScore. REQUIRES: ComputeDistances.
void ComputeRelDistScore(const Problem& prob, const DeptScores& ds, const Geometry& g, LayoutScores& ls);

// Sorts list[1..len] ascending with exactly the result of std::sort, made for the 153 distances of
// a layout (the sort of the bounds).
void SortDistances(std::array<float, MaxPairs + 1>& list, int len);

// Sorts DistList ascending and sets LowerBound (highest scores with the shortest distances) and
// UpperBound (with the longest), the bounds as the distance matrix shows them. Entries of
// PairScoreList past its length count as 0; only its first DeptCount * (DeptCount - 1) / 2
// entries are used. REQUIRES: ComputeDistances.
void ComputeBounds(const Problem& prob, const DeptScores& ds, LayoutScores& ls);

// RScoreUpperBound = UpperBound, raised by 0.001 when it equals LowerBound so that the scale has
// a width; then RScore = 1 - (RelDistScore - LowerBound) / (RScoreUpperBound - LowerBound).
// UpperBound stays as shown.
void ComputeRScore(LayoutScores& ls);

// TotalMove = sum over the products' consecutive sequence moves of unit loads * DeptDist.
// REQUIRES: ComputeDistances.
void ComputeTotalMove(const Problem& prob, const Geometry& g, LayoutScores& ls);

}  // namespace mesa
