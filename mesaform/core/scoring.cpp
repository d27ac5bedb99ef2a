#include "core/scoring.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/product_data.h"

namespace mesa {

namespace {

bool ValidDept(int d) { return d >= 1 && d <= MaxDepts; }

}  // namespace

void ScoreLayout(const Problem& prob, const DeptScores& ds, const Geometry& g, LayoutScores& ls) {
  for (int k = 1; k <= CodeKinds; ++k) {
    const int count = std::min(RoundIndex(ds.CodeCount[k]), MaxDepts * MaxDepts);
    for (int m = 1; m <= count; ++m) {
      const float entry = ds.CodePairs[k][m];
      const float aw = std::floor(entry * 0.01f);
      const int a = RoundIndex(aw);
      const int b = RoundIndex(entry - 100 * aw);
      if (!ValidDept(a) || !ValidDept(b)) continue;
      const float f = IsAdjacent(g, a, b);
      ls.AdjScoreSum = prob.CodeScore[k] * f + ls.AdjScoreSum;
      ls.Adjacent[a][b] = f;
    }
  }
  ls.LayoutScore = ls.AdjScoreSum / ds.AdjScoreMax;
}

void ComputeRelDistScore(const Problem& prob, const DeptScores& ds, const Geometry& g, LayoutScores& ls) {
  const int n = DeptCountOf(prob);
  float sum = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) sum = g.DeptDist[j][i] * ds.PairScore[j][i] + sum;
  ls.RelDistScore = sum;
}

void ComputeBounds(const Problem& prob, const DeptScores& ds, LayoutScores& ls) {
  const float n = prob.DeptCount;
  const int pairs = std::min(RoundIndex((n - 1) * n * 0.5f), ls.DistListLen);
  std::sort(ls.DistList.begin() + 1, ls.DistList.begin() + 1 + ls.DistListLen);
  const int scored = std::min(pairs, ds.PairScoreListLen);
  float lower = 0;
  float upper = 0;
  // Pairs past the end of PairScoreList carry no code: they add 0 * distance, i.e. nothing.
  for (int m = 1; m <= scored; ++m) {
    lower = lower + ds.PairScoreList[m] * ls.DistList[m];
    upper = upper + ds.PairScoreList[m] * ls.DistList[pairs + 1 - m];
  }
  ls.LowerBound = lower;
  ls.UpperBound = upper;
}

void ComputeRScore(LayoutScores& ls) {
  ls.RScoreUpperBound = ls.UpperBound;
  if (ls.RScoreUpperBound - ls.LowerBound == 0) {
    ls.RScoreUpperBound = ls.RScoreUpperBound + 0.001f;
    // From about 16384 on, .001 is less than half the spacing of floats and the raised bound
    // stays equal: the next float above takes its place, so that the R. score is a number (1 at
    // the bound) and not 0 / 0.
    if (ls.RScoreUpperBound - ls.LowerBound == 0)
      ls.RScoreUpperBound = std::nextafter(ls.RScoreUpperBound, std::numeric_limits<float>::infinity());
  }
  ls.RScore = 1 - ((ls.RelDistScore - ls.LowerBound) / (ls.RScoreUpperBound - ls.LowerBound));
}

void ComputeTotalMove(const Problem& prob, const Geometry& g, LayoutScores& ls) {
  const int products = std::min(RoundIndex(prob.ProdCount), MaxProducts);
  float total = 0;
  for (int prod = 1; prod <= products; ++prod) {
    ForEachSequenceMove(prob, prod, [&](int from, int to) {
      const float m = prob.ProdUnitLoads[prod] * g.DeptDist[to][from];
      total = total + m;
    });
  }
  ls.TotalMove = total;
}

}  // namespace mesa
