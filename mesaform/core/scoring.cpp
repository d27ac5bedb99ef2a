#include "core/scoring.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>

#include "core/dept_scores.h"
#include "core/product_data.h"

namespace mesa {

void ScoreLayout(const Problem& prob, const DeptScores& ds, const Geometry& g, LayoutScores& ls) {
  ForEachCodedPair(ds, [&](int a, int b, int k) {
    const float f = IsAdjacent(g, a, b);
    ls.AdjScoreSum = prob.CodeScore[k] * f + ls.AdjScoreSum;
    ls.Adjacent[a][b] = f;
  });
  ls.LayoutScore = ls.AdjScoreSum / ds.AdjScoreMax;
}

void ComputeRelDistScore(const Problem& prob, const DeptScores& ds, const Geometry& g, LayoutScores& ls) {
  const int n = DeptCountOf(prob);
  float sum = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) sum = g.DeptDist[j][i] * ds.PairScore[j][i] + sum;
  ls.RelDistScore = sum;
}

// Sorts list[1..len] ascending with the result of std::sort (a sorted list of floats is unique:
// equal values are equal bits, a sum of absolute values never being -0), made for the 153
// distances of a layout, where std::sort's comparisons branch as good as randomly. The values go
// into 256 buckets by their share of the largest (a monotone map), and an insertion sort then
// orders each bucket's few values; the insertion sort alone makes the list sorted, the buckets
// only make its work small. A list with a NaN or an infinity goes to std::sort itself.
void SortDistances(std::array<float, MaxPairs + 1>& list, int len) {
  constexpr int Buckets = 256;
  float largest = 0;
  bool finite = true;
  for (int m = 1; m <= len; ++m) {
    const float v = list[m];
    finite = finite & (std::bit_cast<std::uint32_t>(v) < 0x7F800000u);  // +infinity and above: not finite, or negative
    largest = v > largest ? v : largest;
  }
  if (!finite) {
    std::sort(list.begin() + 1, list.begin() + 1 + len);
    return;
  }
  const float scale = largest > 0 ? (Buckets - 1) / largest : 0;
  std::array<std::uint8_t, MaxPairs> bucket;
  std::array<std::uint16_t, Buckets + 1> start{};
  for (int m = 0; m < len; ++m) {
    const float f = list[m + 1] * scale;
    // A scale that overflowed (a tiny largest value) gives infinity or NaN here: the last bucket.
    const int b = f < Buckets - 1 ? static_cast<int>(f) : Buckets - 1;
    bucket[m] = static_cast<std::uint8_t>(b);
    ++start[b + 1];
  }
  for (int b = 1; b <= Buckets; ++b) start[b] = static_cast<std::uint16_t>(start[b] + start[b - 1]);
  std::array<float, MaxPairs> sorted;
  for (int m = 0; m < len; ++m) sorted[start[bucket[m]]++] = list[m + 1];
  for (int m = 1; m < len; ++m) {
    const float v = sorted[m];
    int k = m;
    while (k > 0 && v < sorted[k - 1]) {
      sorted[k] = sorted[k - 1];
      --k;
    }
    sorted[k] = v;
  }
  for (int m = 0; m < len; ++m) list[m + 1] = sorted[m];
}


void ComputeBounds(const Problem& prob, const DeptScores& ds, LayoutScores& ls) {
  const float n = prob.DeptCount;
  const int pairs = std::min(RoundIndex((n - 1) * n * 0.5f), ls.DistListLen);
  SortDistances(ls.DistList, ls.DistListLen);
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
