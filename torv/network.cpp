// Normalisation constants of the closed network and the station measures built on them.
//
// Every sequence here is held scaled: a value v(n) that belongs to population n is stored as
// v(n) / Scale^n, with Scale a power of two chosen from the workloads. Dividing by a power of two
// is exact, so the scaled arithmetic rounds exactly as the unscaled one would, but no value leaves
// the double range (see ChooseScale).
#include "network.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace torv {
namespace {

using Series = std::array<double, MaxPopulationIndex + 1>;

// f(k) / Scale^k for k = 0..kmax: the station factor D^k / (min(c,1) × ... × min(c,k)).
void ComputeStationFactors(const NetworkNode& node, double scale, int32_t kmax, Series& f) {
  const double d = node.Workload / scale;
  f[0] = 1.0;
  if (node.ServerCount <= 1) {
    for (int32_t k = 1; k <= kmax; ++k) f[k] = f[k - 1] * d;
  } else {
    for (int32_t k = 1; k <= kmax; ++k) f[k] = f[k - 1] * d / std::min(node.ServerCount, k);
  }
}

// out(n) = sum over k = 0..n of a(k) × b(n - k), for n = 0..nmax, terms in ascending k.
void Convolve(const Series& a, const Series& b, int32_t nmax, Series& out) {
  for (int32_t n = 0; n <= nmax; ++n) {
    double sum = 0.0;
    for (int32_t k = 0; k <= n; ++k) sum += a[k] * b[n - k];
    out[n] = sum;
  }
}

// g := g convolved with the factors of one node, for n = 0..nmax (g(0) stays 1).
void AddNode(const NetworkNode& node, double scale, int32_t nmax, Series& g) {
  if (node.ServerCount <= 1) {
    // g'(n) = g(n) + D g'(n-1), upwards in place: only positive terms.
    const double d = node.Workload / scale;
    for (int32_t n = 1; n <= nmax; ++n) g[n] = g[n] + d * g[n - 1];
    return;
  }
  Series f;
  Series out;
  ComputeStationFactors(node, scale, nmax, f);
  Convolve(f, g, nmax, out);
  std::copy_n(out.begin(), nmax + 1, g.begin());
}

void SetEmptyNetwork(int32_t nmax, Series& g) {
  g[0] = 1.0;
  std::fill(g.begin() + 1, g.begin() + nmax + 1, 0.0);
}

bool IsNormal(double v) { return std::isfinite(v) && v >= DBL_MIN; }

}  // namespace

void SolveNetwork(NormConstTable& t) {
  t.Status = SolveStatus::Ok;
  t.Scale = 1.0;
  t.Scaled.fill(0.0);
  t.Scaled[0] = 1.0;
  if (t.NodeCount < 1 || t.NodeCount > MaxStations || t.MaxN < 1 || t.MaxN > MaxPopulationIndex) {
    t.Status = SolveStatus::BadInput;
    return;
  }
  double total = 0.0;
  for (int32_t i = 0; i < t.NodeCount; ++i) {
    const double d = t.Nodes[i].Workload;
    if (!(d > 0.0) || !std::isfinite(d)) {
      t.Status = SolveStatus::BadInput;
      return;
    }
    total += d;
  }
  if (!std::isfinite(total)) {
    t.Status = SolveStatus::OutOfRange;
    return;
  }

  // First pass in the scale S0 = 2^(ilogb(total) - 3), so total / S0 lies in [8, 16). The ratio
  // g(n) / g(n-1) is the mean time per cycle at population n, which lies between total / n and
  // total; so ln(Scaled[n]) lies between n ln 8 - ln n! and n ln 16, which is inside
  // [-615, 694] for n <= 250: every constant is a normal double, whatever the stations are.
  const int32_t e0 = std::ilogb(total) - 3;
  const double scale0 = std::ldexp(1.0, e0);
  for (int32_t i = 0; i < t.NodeCount; ++i) AddNode(t.Nodes[i], scale0, t.MaxN, t.Scaled);

  // Then move the scale by a power of two so that Scaled[MaxN] is near 1. The constants are
  // log-concave in n (the cycle rate never falls as items are added), so every Scaled[n] is then
  // at least about 2^(-MaxN/2), and at most the peak of the concave bump, far inside the range;
  // products of two constants (the station measures) stay in range as well.
  const int32_t shift =
      -static_cast<int32_t>(std::lround(std::log2(t.Scaled[t.MaxN]) / t.MaxN));
  for (int32_t n = 1; n <= t.MaxN; ++n) t.Scaled[n] = std::ldexp(t.Scaled[n], n * shift);
  t.Scale = std::ldexp(scale0, -shift);

  for (int32_t n = 1; n <= t.MaxN; ++n) {
    if (!IsNormal(t.Scaled[n])) t.Status = SolveStatus::OutOfRange;
  }
  // A workload below the scale by more than the double exponent range would lose its digits.
  for (int32_t i = 0; i < t.NodeCount; ++i) {
    if (!IsNormal(t.Nodes[i].Workload / t.Scale)) t.Status = SolveStatus::OutOfRange;
  }
}

void ComputeReducedNormConsts(const NormConstTable& t, int32_t N, ReducedNormConsts& r) {
  const int32_t last = t.NodeCount - 1;
  // Prefix: r.Scaled[i] = the network of nodes 0..i-1.
  Series g;
  SetEmptyNetwork(N, g);
  for (int32_t i = 0; i <= last; ++i) {
    std::copy_n(g.begin(), N + 1, r.Scaled[i].begin());
    if (i < last) AddNode(t.Nodes[i], t.Scale, N, g);
  }
  // Suffix s = the network of nodes i+1..last, combined with the prefix of node i.
  Series s;
  Series out;
  SetEmptyNetwork(N, s);
  for (int32_t i = last; i >= 0; --i) {
    if (i < last) {
      Convolve(r.Scaled[i], s, N, out);
      std::copy_n(out.begin(), N + 1, r.Scaled[i].begin());
    }
    if (i > 0) AddNode(t.Nodes[i], t.Scale, N, s);
  }
}

void ComputeStationMeasures(const NormConstTable& t, const ReducedNormConsts& r, int32_t k, int32_t N,
                            StationMeasures& m) {
  const NetworkNode& node = t.Nodes[k];
  const Series& g = t.Scaled;
  const Series& rc = r.Scaled[k];
  const double d = node.Workload / t.Scale;
  Series f;
  ComputeStationFactors(node, t.Scale, N, f);

  const double busy = g[N - 1] * d / g[N];
  m.BusyServers = static_cast<float>(busy);
  m.ServerUtilization =
      node.ServerCount <= 1 ? m.BusyServers : static_cast<float>(busy / node.ServerCount);

  // Probability of x items at the node: f(x) × (constant without the node at N - x) / g(N).
  auto& q = m.QueueProbability;
  auto& e = m.ExceedProbability;
  for (int32_t x = 0; x <= N; ++x) q[x] = f[x] * rc[N - x] / g[N];
  std::fill(q.begin() + N + 1, q.end(), 0.0);
  std::fill(e.begin() + N, e.end(), 0.0);
  // Tail sums: more than x items, from positive terms only.
  for (int32_t x = N; x >= 1; --x) e[x - 1] = e[x] + q[x];
  m.P0 = static_cast<float>(q[0]);
  m.E0 = static_cast<float>(e[0]);

  double mean = 0.0;
  for (int32_t x = 1; x <= N; ++x) mean += x * q[x];
  // Arrival theorem: the mean at the node with N - 1 items in the network.
  double seen = 0.0;
  for (int32_t j = 1; j <= N - 1; ++j) seen += j * f[j] * rc[N - 1 - j];
  seen /= g[N - 1];
  m.MeanAtStation = static_cast<float>(mean);
  m.MeanSeenOnArrival = static_cast<float>(seen);
  m.LengthIncrement = mean - seen;
}

}  // namespace torv
