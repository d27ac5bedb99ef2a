/*
 * Turns the geometry and department-score tables in Planner into the figures kept in LScores, each
 * function overwriting or adding to its own fields. ComputeRScore reads what ComputeRelDistScore
 * and ComputeBounds left there, so it must run after both. The adjacency and movement scores
 * depend on neither.
 */
#include "layout/scoring.h"

#include <algorithm>

namespace mesa {

namespace {

bool ValidDept(int d) { return d >= 1 && d <= MaxDepts; }

}  // namespace

float IsAdjacent(const Planner& p, int a, int b) {
  const Geometry& g = p.Geom;
  const float x1a = g.DeptPixX1[a], x2a = g.DeptPixX2[a], y1a = g.DeptPixY1[a], y2a = g.DeptPixY2[a];
  const float x1b = g.DeptPixX1[b], x2b = g.DeptPixX2[b], y1b = g.DeptPixY1[b], y2b = g.DeptPixY2[b];
  if (y1a == y1b && (x1a == x2b || x1b == x2a)) return 1;
  // Two column ranges overlap or meet exactly when one's right edge lies within the other: 0..50
  // and 50..90 meet at 50 and count.
  if ((y2a == y1b || y2b == y1a) && ((x1b <= x2a && x2a <= x2b) || (x1a <= x2b && x2b <= x2a))) return 1;
  return 0;
}

void ScoreLayout(Planner& p) {
  const DeptScores& ds = p.Scores;
  LayoutScores& ls = p.LScores;
  for (int k = 1; k <= CodeKinds; ++k) {
    const int count = std::min(RoundIndex(ds.CodeCount[k]), MaxDepts * MaxDepts);
    for (int m = 1; m <= count; ++m) {
      const float entry = ds.CodePairs[k][m];
      // An entry packs a pair as 100 * a + b: 305 gives aw = 3, then b = 305 - 300 = 5.
      const float aw = std::floor(entry * 0.01f);
      const int a = RoundIndex(aw);
      const int b = RoundIndex(entry - 100 * aw);
      if (!ValidDept(a) || !ValidDept(b)) continue;
      const float f = IsAdjacent(p, a, b);
      ls.AdjScoreSum = p.Prob.CodeScore[k] * f + ls.AdjScoreSum;
      ls.Adjacent[a][b] = f;
    }
  }
  ls.LayoutScore = ls.AdjScoreSum / ds.AdjScoreMax;
}

void ComputeRelDistScore(Planner& p) {
  const int n = RoundIndex(p.Prob.DeptCount);
  float sum = 0;
  // Reads the cells with row j >= column i, so both tables must be filled on that side.
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) sum = p.Geom.DeptDist[j][i] * p.Scores.PairScore[j][i] + sum;
  p.LScores.RelDistScore = sum;
}

void ComputeBounds(Planner& p) {
  LayoutScores& ls = p.LScores;
  const DeptScores& ds = p.Scores;
  const float n = p.Prob.DeptCount;
  const int pairs = std::min(RoundIndex((n - 1) * n * 0.5f), ls.DistListLen);
  std::sort(ls.DistList.begin() + 1, ls.DistList.begin() + 1 + ls.DistListLen);
  const int scored = std::min(pairs, ds.PairScoreListLen);
  float lower = 0;
  float upper = 0;
  // Pairs past the end of PairScoreList carry no code: they add 0 * distance, i.e. nothing.
  for (int m = 1; m <= scored; ++m) {
    lower = lower + ds.PairScoreList[m] * ls.DistList[m];
    // With 6 pairs, m = 1 takes DistList[6] and m = 6 takes DistList[1]. These are true bounds
    // only if PairScoreList already descends; it is not sorted here.
    upper = upper + ds.PairScoreList[m] * ls.DistList[pairs + 1 - m];
  }
  ls.LowerBound = lower;
  ls.UpperBound = upper;
}

void ComputeRScore(Planner& p) {
  LayoutScores& ls = p.LScores;
  if (ls.UpperBound - ls.LowerBound == 0) ls.UpperBound = ls.UpperBound + 0.001f;
  ls.RScore = 1 - ((ls.RelDistScore - ls.LowerBound) / (ls.UpperBound - ls.LowerBound));
}

void ComputeTotalMove(Planner& p) {
  const Problem& prob = p.Prob;
  const int products = std::min(RoundIndex(prob.ProdCount), MaxProducts);
  float total = 0;
  for (int prod = 1; prod <= products; ++prod) {
    const int start = RoundIndex(prob.ProdSeqStart[prod]);
    const int last = std::min(start + RoundIndex(prob.ProdSeqLen[prod]) - 1, MaxSeqEntries);
    // Start 5 and length 3 give last = 7, so the moves are 5 to 6 and 6 to 7; a length of 0 or 1
    // adds nothing. The floor of 2 keeps s - 1 at 1 or more.
    for (int s = std::max(start + 1, 2); s <= last; ++s) {
      const int from = RoundIndex(prob.SeqDept[s - 1]);
      const int to = RoundIndex(prob.SeqDept[s]);
      if (!ValidDept(from) || !ValidDept(to)) continue;
      const float m = prob.ProdUnitLoads[prod] * p.Geom.DeptDist[to][from];
      total = total + m;
    }
  }
  p.LScores.TotalMove = total;
}

}  // namespace mesa
