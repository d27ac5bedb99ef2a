/*
 * Takes the mean number at node k from its factors and the convolved factors of the other nodes,
 * once for N - 1 items and once for N, and rounds to double only after subtracting.
 */
#include "increment_reference.h"

#include <algorithm>
#include <vector>

#include <boost/multiprecision/cpp_bin_float.hpp>

namespace torv::reference {
namespace {

namespace mp = boost::multiprecision;
using Exact = mp::number<mp::cpp_bin_float<3000, mp::digit_base_2, void, int32_t>, mp::et_off>;
using ExactSeries = std::vector<Exact>;

ExactSeries Factors(const NetworkNode& node, int32_t N) {
  ExactSeries f(static_cast<size_t>(N) + 1);
  f[0] = 1;
  // Workload 3 with 2 servers gives 1, 3, 4.5, 6.75; a server count below 1 counts as 1.
  for (int32_t x = 1; x <= N; ++x) f[x] = f[x - 1] * Exact(node.Workload) / std::min(std::max(node.ServerCount, 1), x);
  return f;
}

ExactSeries Convolve(const ExactSeries& a, const ExactSeries& b) {
  ExactSeries c(a.size());
  for (size_t n = 0; n < a.size(); ++n)
    for (size_t x = 0; x <= n; ++x) c[n] += a[x] * b[n - x];
  return c;
}

}  // namespace

double LengthIncrement(const NormConstTable& t, int32_t k, int32_t N) {
  ExactSeries others(static_cast<size_t>(N) + 1);
  // The series 1, 0, 0, ... leaves a convolution unchanged, so a one-node network needs no special
  // case.
  others[0] = 1;
  for (int32_t i = 0; i < t.NodeCount; ++i)
    if (i != k) others = Convolve(others, Factors(t.Nodes[i], N));
  const ExactSeries f = Factors(t.Nodes[k], N);
  Exact mean[2];
  // With N = 1 the first pass has n = 0 and its mean is 0.
  for (int32_t n : {N - 1, N}) {
    Exact sum, weighted;
    for (int32_t x = 0; x <= n; ++x) {
      sum += f[x] * others[n - x];
      weighted += f[x] * others[n - x] * x;
    }
    mean[n - (N - 1)] = weighted / sum;
  }
  return static_cast<double>(mean[1] - mean[0]);
}

}  // namespace torv::reference
