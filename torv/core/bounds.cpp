// Each bound rests on the arrival theorem: an item arriving at station i with n items in the
// network finds the others distributed as in the network with n - 1, so its time there per
// operation is R_i(n) = D_i + (D_i / c_i) E[max(0, K_i - c_i + 1)], K_i the items it finds
// (c_i servers, workload D_i per operation; waiting only behind the items beyond the servers).
// The rate is X(n) = n / sum of R_i(n), and it never falls as n grows.
//
// Lower: max(0, k - c + 1) <= k (n - c) / (n - 1) on 0 <= k <= n - 1 (the kink lies under the
// chord), and the means K_i add up to n - 1, so the sum of R_i is at most
// D + max_i D_i max(0, n - c_i) / c_i; with one server everywhere this is the balanced-job
// bound n / (D + (n - 1) D_max).
// Upper: each station serves at most c_i / D_i operations per minute; R_i >= D_i gives n / D;
// and by Jensen E[max(0, K - c + 1)] >= max(0, E K - c + 1), with E K_i = X(n-1) R_i(n-1) at least
// Lower(n-1) D_i, a balanced-job bound that sees the queues forming at busy stations.
#include "core/bounds.h"

#include <algorithm>
#include <cmath>

namespace torv {

void ComputeRateBounds(const NormConstTable& t, int32_t maxN, RateBounds& b) {
  b = RateBounds{};
  b.MaxN = maxN;
  double total = 0.0;
  double capacity = INFINITY;
  for (int32_t i = 0; i < t.NodeCount; ++i) {
    const NetworkNode& node = t.Nodes[i];
    total += node.Workload;
    capacity = std::min(capacity, std::max(node.ServerCount, 1) / node.Workload);
  }
  b.Capacity = capacity;
  for (int32_t n = 1; n <= maxN; ++n) {
    double worstQueue = 0.0;  // max_i D_i max(0, n - c_i) / c_i
    double queued = 0.0;      // sum_i (D_i / c_i) max(0, Lower(n-1) D_i - c_i + 1)
    for (int32_t i = 0; i < t.NodeCount; ++i) {
      const NetworkNode& node = t.Nodes[i];
      const double c = std::max(node.ServerCount, 1);
      worstQueue = std::max(worstQueue, node.Workload * std::max(0.0, n - c) / c);
      if (n > 1) queued += node.Workload / c * std::max(0.0, b.Lower[n - 1] * node.Workload - c + 1.0);
    }
    b.Lower[n] = std::min(capacity, n / (total + worstQueue));
    if (n > 1) b.Lower[n] = std::max(b.Lower[n], b.Lower[n - 1]);
    b.Upper[n] = std::min(capacity, n / (total + queued));
  }
  // The rate never falls as n grows: a bound at a larger n holds at every smaller one.
  for (int32_t n = maxN - 1; n >= 1; --n) b.Upper[n] = std::min(b.Upper[n], b.Upper[n + 1]);
}

}  // namespace torv
