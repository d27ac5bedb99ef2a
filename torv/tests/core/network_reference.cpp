/*
 * Plain loops turn a table of nodes into normalising constants, constants with one node left out,
 * and station figures. Each node is expanded into its service terms, and chains of nodes are built
 * by convolving those terms into a series one after another. The reduced constants and the station
 * figures read the scale and constants already stored in the table, so it must be solved first,
 * and both need the same population. The order of additions and multiplications is part of the
 * result, since regrouping a sum can change its last bits.
 */
#include "network_reference.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace torv::reference {
namespace {

// Service terms of one node: f(k) = f(k-1) * d / min(k, c) with d the scaled workload. For d = 6
// and 3 servers they are 1, 6, 18, 36, and from there each term is Ratio = 2 times the last.
struct Terms {
  int32_t Head = 1;  // terms k < Head summed one by one
  bool Tail = false;
  double Ratio = 0;
  Series f;  // f(0..Head)
};

Terms Prepare(double workload, int32_t servers, double scale, int32_t kmax) {
  Terms a;
  const double d = workload / scale;
  const int32_t c = std::max(servers, 1);
  a.Tail = c <= kmax;
  // With more servers than kmax no term reaches the geometric part, so Head = kmax + 1 makes the
  // plain sum cover every k.
  a.Head = a.Tail ? c : kmax + 1;
  a.Ratio = d / c;
  a.f.assign(static_cast<size_t>(a.Head) + 1, 0.0);
  a.f[0] = 1.0;
  for (int32_t k = 1; k <= std::min(c, kmax); ++k) a.f[k] = a.f[k - 1] * d / k;
  return a;
}

// g convolved with one node, n = 0..nmax.
Series Apply(const Terms& a, const Series& g, int32_t nmax) {
  Series out(static_cast<size_t>(nmax) + 1, 0.0);
  double u = 0.0;
  for (int32_t n = 0; n <= nmax; ++n) {
    double s = g[n];
    for (int32_t k = 1; k <= std::min(n, a.Head - 1); ++k) s += a.f[k] * g[n - k];
    if (a.Tail && n >= a.Head) {
      // u holds g[n - Head] + Ratio * g[n - Head - 1] + ..., so the whole tail costs one step per
      // n.
      u = a.Ratio * u + g[n - a.Head];
      s += a.f[a.Head] * u;
    }
    out[n] = s;
  }
  return out;
}

// Nodes [first, last) added to g: the pure delays (more servers than nmax) first, as one node
// whose workload is their sum, then the others in order.
Series RunChain(const NormConstTable& t, int32_t first, int32_t last, Series g, double scale, int32_t nmax) {
  double delay = 0.0;
  for (int32_t i = first; i < last; ++i)
    if (t.Nodes[i].ServerCount > nmax) delay += t.Nodes[i].Workload;
  // Convolving d1^k / k! with d2^k / k! gives (d1 + d2)^k / k!, so one node can stand for all
  // delays.
  if (delay > 0.0) g = Apply(Prepare(delay, nmax + 1, scale, nmax), g, nmax);
  for (int32_t i = first; i < last; ++i) {
    const NetworkNode& node = t.Nodes[i];
    if (node.ServerCount <= nmax) g = Apply(Prepare(node.Workload, node.ServerCount, scale, nmax), g, nmax);
  }
  return g;
}

Series Empty(int32_t nmax) {
  Series g(static_cast<size_t>(nmax) + 1, 0.0);
  g[0] = 1.0;
  return g;
}

void Reduce(const NormConstTable& t, int32_t N, int32_t lo, int32_t hi, const Series& outside,
            std::vector<Series>& r) {
  // outside holds the nodes not in [lo, hi), so at a single node it is the network without that
  // node, reached without any subtraction.
  if (hi - lo == 1) {
    r[lo] = outside;
    return;
  }
  const int32_t mid = lo + (hi - lo) / 2;
  Reduce(t, N, lo, mid, RunChain(t, mid, hi, outside, t.Scale, N), r);
  Reduce(t, N, mid, hi, RunChain(t, lo, mid, outside, t.Scale, N), r);
}

bool IsNormal(double v) { return std::isfinite(v) && v >= DBL_MIN; }

}  // namespace

Solved Solve(const NormConstTable& t) {
  Solved s;
  double total = 0.0;
  for (int32_t i = 0; i < t.NodeCount; ++i) total += t.Nodes[i].Workload;
  const int32_t n = t.MaxN;
  // A power of two keeps the scaling free of rounding; a total of 7.5 gives 0.5.
  const double scale0 = std::ldexp(1.0, std::ilogb(total) - 3);
  const int32_t half = t.NodeCount / 2;
  const Series first = RunChain(t, 0, half, Empty(n), scale0, n);
  const Series second = RunChain(t, half, t.NodeCount, Empty(n), scale0, n);
  s.Scaled.assign(static_cast<size_t>(n) + 1, 0.0);
  for (int32_t m = 0; m <= n; ++m) {
    double sum = 0.0;
    for (int32_t k = 0; k <= m; ++k) sum += first[k] * second[m - k];
    s.Scaled[m] = half == 0 ? second[m] : sum;
  }
  // Brings the last constant near 1: 2^30 at n = 10 gives shift -3 and a scale 8 times larger,
  // leaving Scaled[k] * Scale^k unchanged.
  const int32_t shift = -static_cast<int32_t>(std::lround(std::log2(s.Scaled[n]) / n));
  for (int32_t k = 1; k <= n; ++k) s.Scaled[k] = std::ldexp(s.Scaled[k], k * shift);
  s.Scale = std::ldexp(scale0, -shift);
  for (int32_t k = 1; k <= n; ++k)
    if (!IsNormal(s.Scaled[k])) s.Status = SolveStatus::OutOfRange;
  for (int32_t i = 0; i < t.NodeCount; ++i)
    if (!IsNormal(t.Nodes[i].Workload / s.Scale)) s.Status = SolveStatus::OutOfRange;
  if (!IsNormal(s.Scale) || !IsNormal(1.0 / s.Scale)) s.Status = SolveStatus::OutOfRange;
  return s;
}

std::vector<Series> Reduced(const NormConstTable& t, int32_t N) {
  std::vector<Series> r(static_cast<size_t>(t.NodeCount));
  Reduce(t, N, 0, t.NodeCount, Empty(N), r);
  return r;
}

Measures StationMeasures(const NormConstTable& t, const std::vector<Series>& reduced, int32_t k, int32_t N) {
  const NetworkNode& node = t.Nodes[k];
  const Series& g = reduced.empty() ? Series{} : reduced[k];
  Terms a = Prepare(node.Workload, node.ServerCount, t.Scale, N);
  Series f = a.f;
  f.resize(static_cast<size_t>(N) + 1, 0.0);
  for (int32_t x = a.Head + 1; a.Tail && x <= N; ++x) f[x] = f[x - 1] * a.Ratio;
  Measures m;
  m.Busy = t.Scaled[N - 1] * (node.Workload / t.Scale) / t.Scaled[N];
  const double perG = 1.0 / t.Scaled[N];
  m.Q.assign(static_cast<size_t>(N) + 1, 0.0);
  m.E.assign(static_cast<size_t>(N) + 1, 0.0);
  for (int32_t x = 0; x <= N; ++x) {
    m.Q[x] = f[x] * g[N - x] * perG;
    m.Mean += x * m.Q[x];
    // Seen is the mean with one item fewer, hence N - 1 here and in the divisor below.
    if (x < N) m.Seen += x * f[x] * g[N - 1 - x];
  }
  m.Seen /= t.Scaled[N - 1];
  for (int32_t x = N; x >= 1; --x) m.E[x - 1] = m.E[x] + m.Q[x];
  return m;
}

}  // namespace torv::reference
