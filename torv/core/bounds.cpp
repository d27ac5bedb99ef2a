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
namespace {

// The bounds at n = 1, 2, ... in turn, each from the lower bound before it.
class BoundSteps {
 public:
  explicit BoundSteps(const NormConstTable& t) : t_(t) {
    for (int32_t i = 0; i < t.NodeCount; ++i) {
      const NetworkNode& node = t.Nodes[i];
      total_ += node.Workload;
      capacity_ = std::min(capacity_, std::max(node.ServerCount, 1) / node.Workload);
    }
  }
  double Capacity() const { return capacity_; }
  // Lower and upper bound at the next n (the first call gives n = 1).
  void Next(double& lower, double& upper) {
    ++n_;
    double worstQueue = 0.0;  // max_i D_i max(0, n - c_i) / c_i
    double queued = 0.0;      // sum_i (D_i / c_i) max(0, Lower(n-1) D_i - c_i + 1)
    for (int32_t i = 0; i < t_.NodeCount; ++i) {
      const NetworkNode& node = t_.Nodes[i];
      const double c = std::max(node.ServerCount, 1);
      worstQueue = std::max(worstQueue, node.Workload * std::max(0.0, n_ - c) / c);
      if (n_ > 1) queued += node.Workload / c * std::max(0.0, lower_ * node.Workload - c + 1.0);
    }
    lower_ = std::max(lower_, std::min(capacity_, n_ / (total_ + worstQueue)));
    lower = lower_;
    upper = std::min(capacity_, n_ / (total_ + queued));
  }

 private:
  const NormConstTable& t_;
  double total_ = 0.0;
  double capacity_ = INFINITY;
  int32_t n_ = 0;
  double lower_ = 0.0;
};

}  // namespace

void ComputeRateBounds(const NormConstTable& t, int32_t maxN, RateBounds& b) {
  b = RateBounds{};
  b.MaxN = maxN;
  BoundSteps steps(t);
  b.Capacity = steps.Capacity();
  for (int32_t n = 1; n <= maxN; ++n) steps.Next(b.Lower[n], b.Upper[n]);
  // The rate never falls as n grows: a bound at a larger n holds at every smaller one.
  for (int32_t n = maxN - 1; n >= 1; --n) b.Upper[n] = std::min(b.Upper[n], b.Upper[n + 1]);
}

int32_t FewestItemsForRate(const NormConstTable& t, double rate, int32_t maxN) {
  BoundSteps steps(t);
  if (steps.Capacity() < rate) return maxN + 1;
  for (int32_t n = 1; n <= maxN; ++n) {
    double lower = 0.0, upper = 0.0;
    steps.Next(lower, upper);
    if (upper >= rate) return n;
  }
  return maxN + 1;
}

}  // namespace torv
