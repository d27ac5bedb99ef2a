// The length increment of a node, L(N) - L(N-1), where L(n) = S(n) / G(n) with
//   G(n) = sum over x of f(x) b(n - x),   S(n) = sum over x of x f(x) b(n - x),
// f the node's own factors and b the constants of the network without it; G is the network's
// constant. The network gives L(N) and L(N - 1) as two double means, each with a relative error
// of a small multiple of (nodes) x (N) units of the last place; where the increment is far
// smaller than the means (a station far from saturation in a saturated network: the two means
// agree to 17 digits and more), their difference is mostly that rounding. Such increments are
// first formed as a difference of two sums of one sign that hardly cancel (see "Sums of one
// sign"), in long double, and where that is not resolved, the two means are formed again in
// wider binary floating point (Boost.Multiprecision, header-only). Both paths add positive terms
// only, so that every value carries a relative error bounded by its count of operations times
// 2^-bits, and the bound on the error of the difference is known; the wide path grows its width
// until the difference stands clearly above that bound. The wide types have an exponent of 32
// bits, so no value of the network leaves their range; long double is used only where a bound
// on every value it forms shows them inside its normal range.
#include "core/length_increment.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

#include <boost/multiprecision/cpp_bin_float.hpp>

namespace torv {
namespace {

namespace mp = boost::multiprecision;
template <int32_t Bits>
using Wide = mp::number<mp::cpp_bin_float<Bits, mp::digit_base_2, void, int32_t>, mp::et_off>;

// The double means: each is formed from the network's constants and the reduced ones, every one
// of them built by convolving the nodes one at a time, and a convolution adds a relative error of
// at most 6 (N + 2) roundings (its factors, a head sum, a geometric tail; a rounding is at most
// half of DBL_EPSILON); the factors of the node and the sums of the mean add 3 N + 4. So each
// mean is within 12 M (N + 2) roundings of its true value (M nodes), 6 M (N + 2) DBL_EPSILON,
// and the difference within that times the sum of the two means, plus the rounding of the
// subtraction: (6 M + 2) (N + 2) DBL_EPSILON covers it all with room for the floats the means
// are held in.
double DoubleDifferenceBound(int32_t nodes, int32_t N, double meanSum) {
  return (6.0 * nodes + 2.0) * (N + 2.0) * DBL_EPSILON * meanSum;
}

// The relative error bound of the wide path in roundings of 2^-bits (see WideIncrements): a
// convolution adds 6 (N + 2) at most, the one that also forms x f(x) b 10 (N + 2), a final sum
// N + 2; L(n) is a quotient of two such sums, so each L carries (12 M + 7) (N + 2) at most, and
// 13 (M + 1) (N + 2) leaves room for the terms of second order.
double WideErrorUnits(int32_t nodes, int32_t N) { return 13.0 * (nodes + 1.0) * (N + 2.0); }

// How a node enters a convolution in wide precision: the factors f(x) = D^x / (min(c,1) x ... x
// min(c,x)), summed term by term for x < Head, and from x = c on (once every server is busy) as
// the geometric tail f(c) Ratio^j, j = x - c, carried by a recursion.
template <class R>
struct WideTerms {
  int32_t Head = 1;
  bool Tail = false;
  R Ratio;
  R* f = nullptr;   // f(0..Head), f(Head) used only with Tail
  R* xf = nullptr;  // x f(x), x < Head
};

template <class R>
void PrepareWideTerms(const NetworkNode& node, double scale, int32_t N, WideTerms<R>& a) {
  const R d = R(node.Workload / scale);  // exact: the scale is a power of two, the quotient normal
  const int32_t c = std::max(node.ServerCount, 1);
  a.Tail = c <= N;
  a.Head = a.Tail ? c : N + 1;
  a.Ratio = d / c;
  a.f[0] = 1;
  a.xf[0] = 0;
  const int32_t last = std::min(c, N);
  for (int32_t x = 1; x <= last; ++x) {
    a.f[x] = a.f[x - 1] * d / x;
    a.xf[x] = a.f[x] * x;
  }
}

// out(n) = sum over x of f(x) g(n - x) for n = 0..N; with weighted, also
// weighted(n) = sum over x of x f(x) g(n - x). The tail terms x >= c are
//   f(c) U(n) and f(c) (c U(n) + V(n)),  U(n) = sum over j of Ratio^j g(n - c - j),
//   V(n) = sum over j of j Ratio^j g(n - c - j),
// with U(n) = Ratio U(n-1) + g(n-c) and V(n) = Ratio (V(n-1) + U(n-1)): positive terms only.
template <class R>
void ApplyWideNode(const WideTerms<R>& a, const R* g, int32_t N, R* out, R* weighted) {
  R u = 0;
  R v = 0;
  for (int32_t n = 0; n <= N; ++n) {
    const int32_t top = std::min(a.Head - 1, n);
    R s = g[n];
    for (int32_t x = 1; x <= top; ++x) s += a.f[x] * g[n - x];
    const bool tail = a.Tail && n >= a.Head;
    if (tail) {
      if (weighted != nullptr) v = a.Ratio * (v + u);
      u = a.Ratio * u + g[n - a.Head];
      s += a.f[a.Head] * u;
    }
    out[n] = s;
    if (weighted != nullptr) {
      R w = 0;
      for (int32_t x = 1; x <= top; ++x) w += a.xf[x] * g[n - x];
      if (tail) w += a.f[a.Head] * (u * a.Head + v);
      weighted[n] = w;
    }
  }
}

// sum over z = 0..n of p(z) q(n - z), ascending z.
template <class R>
R ConvolvedAt(const R* p, const R* q, int32_t n) {
  R s = 0;
  for (int32_t z = 0; z <= n; ++z) s += p[z] * q[n - z];
  return s;
}

// The increments of the entries open[0..count) of s in Bits of precision, from the constants of
// the nodes before each node (P, built upwards) and of the nodes after it (Q, built downwards):
// the network without node k is P_k convolved with Q_k, so that
//   G(n) = sum over z of P_{k+1}(z) Q_k(n - z),  S(n) = sum over z of W_k(z) Q_k(n - z),
// where W_k is P_k convolved with x f(x). One pass over the nodes serves every open entry; it
// costs a convolution per node between the first and the last open node for each of P and Q.
// The entries resolved are taken out of open; with last, all of them are.
template <int32_t Bits>
void WideIncrements(const NormConstTable& t, int32_t N, LengthIncrementSet& s, int32_t* open, int32_t& count,
                    bool last) {
  using R = Wide<Bits>;
  const int32_t M = t.NodeCount;
  int32_t first = M;
  int32_t lastNode = 0;
  for (int32_t i = 0; i < count; ++i) {
    first = std::min(first, s.Nodes[open[i]]);
    lastNode = std::max(lastNode, s.Nodes[open[i]]);
  }
  const int32_t len = N + 1;
  // Q_k for k = first..M-1, then P_k, P_{k+1}, W_k, then the factors.
  const int32_t series = M - first + 3;
  const auto work = std::make_unique<R[]>(static_cast<size_t>(series * len + 2 * (len + 1)));
  auto Q = [&](int32_t k) { return work.get() + (k - first) * len; };
  R* p = work.get() + (M - first) * len;
  R* next = p + len;
  R* weighted = next + len;
  WideTerms<R> terms;
  terms.f = weighted + len;
  terms.xf = terms.f + len + 1;

  // The empty network: 1 item-free state.
  R* q = Q(M - 1);
  q[0] = 1;
  for (int32_t n = 1; n <= N; ++n) q[n] = 0;
  for (int32_t k = M - 2; k >= first; --k) {
    PrepareWideTerms(t.Nodes[k + 1], t.Scale, N, terms);
    ApplyWideNode(terms, Q(k + 1), N, Q(k), static_cast<R*>(nullptr));
  }
  p[0] = 1;
  for (int32_t n = 1; n <= N; ++n) p[n] = 0;

  const double units = WideErrorUnits(M, N);
  std::array<bool, MaxStations> done{};
  for (int32_t k = 0; k <= lastNode; ++k) {
    bool wanted = false;
    for (int32_t i = 0; i < count; ++i) wanted = wanted || s.Nodes[open[i]] == k;
    PrepareWideTerms(t.Nodes[k], t.Scale, N, terms);
    ApplyWideNode(terms, p, N, next, wanted ? weighted : nullptr);
    if (wanted) {
      const R* qk = Q(k);
      const R lN = ConvolvedAt(weighted, qk, N) / ConvolvedAt(next, qk, N);
      const R lN1 = ConvolvedAt(weighted, qk, N - 1) / ConvolvedAt(next, qk, N - 1);
      const R d = lN - lN1;
      const R bound = ldexp(R(units) * (lN + lN1) + abs(d), -Bits);
      // Resolved: the bound is a small part of the difference, or so small that the increment
      // is 0 or the double nearest to it (below half the smallest subnormal).
      const bool resolved =
          last || (d > 0 && ldexp(bound, ResolvedBits) <= d) || bound < R(std::ldexp(1.0, DBL_MIN_EXP - DBL_MANT_DIG - 1));
      for (int32_t i = 0; i < count; ++i) {
        const int32_t j = open[i];
        if (s.Nodes[j] != k || !resolved) continue;
        s.Increment[j] = d > 0 ? static_cast<double>(d) : 0.0;
        s.PrecisionBits[j] = Bits;
        done[static_cast<size_t>(i)] = true;
      }
    }
    std::swap(p, next);
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i)
    if (!done[static_cast<size_t>(i)]) open[kept++] = open[i];
  count = kept;
}

// Every entry of open[0..count) of s in wide precision, from WidePrecisionBits[Tier] on.
template <size_t Tier = 0>
void ResolveInWidePrecision(const NormConstTable& t, int32_t N, LengthIncrementSet& s, int32_t* open, int32_t count) {
  if constexpr (Tier < WidePrecisionBits.size()) {
    constexpr bool widest = Tier + 1 == WidePrecisionBits.size();
    if (count == 0) return;
    WideIncrements<WidePrecisionBits[Tier]>(t, N, s, open, count, widest);
    ResolveInWidePrecision<Tier + 1>(t, N, s, open, count);
  }
}

// The widest type's bound, units x (L(N) + L(N-1)) x 2^-bits with L <= N, is below 2^30 x 2^-bits
// and so below 2^-1076 (half the smallest subnormal) for every network the model holds: its
// answer is final.
static_assert(13.0 * (MaxStations + 1) * (MaxPopulationIndex + 2) * 2.0 * MaxPopulationIndex < 0x1p30 &&
              WidePrecisionBits.back() - 30 >= 1076);

// ---- Sums of one sign --------------------------------------------------------------------
//
// For node k with factors f and b the constants of the network without it, and with m = N - x,
// the numerator of the increment, S(N) G(N-1) - S(N-1) G(N), is
//   sum over x > y of (x - y) f(x) f(y) [b(m) b(m'-1) - b(m-1) b(m')],  m' = N - y > m,
// whose brackets cancel as the two means do. Take B, the node with the most work per server
// (r = D / c): its factors are e convolved with the geometric series of r, where
// e(x) = f_B(x) - r f_B(x-1) = f_B(x-1) D (c - x) / (x c) >= 0 for x < c and 0 from c on; so
// b(m) = r b(m-1) + h(m), h = e convolved with the constants of the network without k and B,
// and the bracket is h(m) b(m'-1) - b(m-1) h(m'). Split into its two parts, the numerator is
// A1 - A2 with
//   A1 = sum over x of f(x) h(N-x) C1(x),    C1(x) = sum over y < x of (x - y) f(y) b(N-1-y),
//   A2 = sum over x of f(x) b(N-1-x) C2(x),  C2(x) = sum over y < x of (x - y) f(y) h(N-y),
// sums of positive terms, C1 and C2 by running sums. h grows with m like the work of the
// second busiest node, b like that of B, so A2 is a fraction of A1 about their ratio: where
// the means agree to all their digits because B is far busier than the rest, A1 - A2 keeps
// nearly all of them, and long double is enough.

using Long = long double;
constexpr int32_t LongBits = std::numeric_limits<Long>::digits;

// Every value the path forms is a sum of products of factors of distinct nodes, times at most
// two more such sums, N^2 and a ratio of a node: bounded by the smallest f_j(N) (f_j is
// log-concave with f_j(0) = 1, so a product of factors with x_j adding up to n <= N is at
// least min over j of f_j(N)) and by the largest factors. The path is taken only where these
// bounds, cubed and with ample room, lie inside the normal range of long double, so that no
// value underflows or overflows and every error is relative.
bool LongDoubleHoldsEveryValue(const NormConstTable& t, int32_t N) {
  double smallest = 0.0;  // -log2 of the smallest f_j(N), at least 0
  double largest = 0.0;   // sum over j of log2 of the largest f_j(x), each at least 0
  for (int32_t j = 0; j < t.NodeCount; ++j) {
    const NetworkNode& node = t.Nodes[j];
    const double d = std::log2(node.Workload / t.Scale);
    double f = 0.0;
    double top = 0.0;
    for (int32_t x = 1; x <= N; ++x) {
      f += d - std::log2(static_cast<double>(std::min(std::max(node.ServerCount, 1), x)));
      top = std::max(top, f);
    }
    smallest = std::max(smallest, -f);
    largest += top;
  }
  // Also room for the count of terms of a constant, at most 2^(N + nodes), and N^2.
  const double room = std::numeric_limits<Long>::max_exponent - 64 - 3.0 * (N + t.NodeCount + 20);
  return 3.0 * (smallest + largest) < room;
}

// The constants of the network without node k and B for every open node k, by halving the list
// of the other nodes as ComputeReducedNormConsts does: each range's outside gains the other
// half's nodes. Calls evaluate(k, constants) for each open node in turn.
struct OneSignWork {
  const NormConstTable* Table = nullptr;
  int32_t N = 0;
  std::array<int32_t, MaxStations> Others{};  // every node but B, in order
  int32_t OtherCount = 0;
  std::array<bool, MaxStations> Open{};       // by node
  Long* Buffers = nullptr;                    // two series per level of the halving
  WideTerms<Long> Terms;
};

template <class Evaluate>
void ForEachOutside(OneSignWork& w, int32_t lo, int32_t hi, const Long* outside, int32_t level, Evaluate& evaluate) {
  bool any = false;
  for (int32_t i = lo; i < hi; ++i) any = any || w.Open[static_cast<size_t>(w.Others[static_cast<size_t>(i)])];
  if (!any) return;
  if (hi - lo == 1) return evaluate(w.Others[static_cast<size_t>(lo)], outside);
  const int32_t len = w.N + 1;
  Long* result = w.Buffers + 2 * level * len;
  Long* spare = result + len;
  const int32_t mid = lo + (hi - lo) / 2;
  // The outside of [lo, mid) gains [mid, hi), then that of [mid, hi) gains [lo, mid).
  const int32_t gains[2][2] = {{mid, hi}, {lo, mid}};
  for (int32_t side = 0; side < 2; ++side) {
    const Long* in = outside;
    for (int32_t i = gains[side][0]; i < gains[side][1]; ++i) {
      // Ping-pong so that the last application lands in result.
      Long* out = (gains[side][1] - 1 - i) % 2 == 0 ? result : spare;
      PrepareWideTerms(w.Table->Nodes[static_cast<size_t>(w.Others[static_cast<size_t>(i)])], w.Table->Scale, w.N,
                       w.Terms);
      ApplyWideNode(w.Terms, in, w.N, out, static_cast<Long*>(nullptr));
      in = out;
    }
    if (side == 0) {
      ForEachOutside(w, lo, mid, result, level + 1, evaluate);
    } else {
      ForEachOutside(w, mid, hi, result, level + 1, evaluate);
    }
  }
}

// The increments of the open entries (all but B's) by the sums of one sign, in long double;
// the entries resolved are taken out of open.
void OneSignIncrements(const NormConstTable& t, int32_t N, LengthIncrementSet& s, int32_t* open, int32_t& count) {
  const int32_t M = t.NodeCount;
  if (count == 0 || M < 2 || LongBits < 64 || !LongDoubleHoldsEveryValue(t, N)) return;
  int32_t B = 0;
  for (int32_t j = 1; j < M; ++j) {
    const NetworkNode& a = t.Nodes[j];
    const NetworkNode& b = t.Nodes[B];
    if (a.Workload / std::max(a.ServerCount, 1) > b.Workload / std::max(b.ServerCount, 1)) B = j;
  }
  OneSignWork w;
  w.Table = &t;
  w.N = N;
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t k = s.Nodes[open[i]];
    w.Open[static_cast<size_t>(k)] = k != B;
    any = any || k != B;
  }
  if (!any) return;
  for (int32_t j = 0; j < M; ++j)
    if (j != B) w.Others[static_cast<size_t>(w.OtherCount++)] = j;

  const int32_t len = N + 1;
  int32_t levels = 1;
  while ((1 << (levels - 1)) < w.OtherCount) ++levels;
  // The halving's buffers, the empty network, then e, h, b, f and the factors' room.
  const auto work = std::make_unique<Long[]>(static_cast<size_t>((2 * levels + 5) * len + 2 * (len + 1)));
  w.Buffers = work.get();
  Long* empty = work.get() + 2 * levels * len;
  Long* e = empty + len;
  Long* h = e + len;
  Long* b = h + len;
  Long* f = b + len;
  w.Terms.f = f + len;
  w.Terms.xf = w.Terms.f + len + 1;
  empty[0] = 1;
  for (int32_t n = 1; n <= N; ++n) empty[n] = 0;

  // e(x) for x < min(c, N + 1), from B's own factors.
  const NetworkNode& bottleneck = t.Nodes[static_cast<size_t>(B)];
  const Long dB = Long(bottleneck.Workload / t.Scale);
  const int32_t cB = std::max(bottleneck.ServerCount, 1);
  const Long rB = dB / cB;
  const int32_t eEnd = std::min(cB, N + 1);
  Long fB = 1;  // f_B(x - 1)
  e[0] = 1;
  for (int32_t x = 1; x < eEnd; ++x) {
    e[x] = fB * (dB * (cB - x)) / (Long(x) * cB);
    fB = fB * dB / x;
  }

  // The error bound in roundings of long double (2^-64 on x86): the constants without k and B
  // carry 6 (M - 2) (N + 2) at most (as in the wide path), h and b add 7 (N + 2), the factors
  // 2 N, and the running sums about 4 N more; so A1 and A2 are each within 12 M (N + 2) of
  // theirs, G(N) and G(N-1) within 6 M (N + 2), and 13 (M + 1) (N + 2) covers the quotient.
  const double units = 13.0 * (M + 1) * (N + 2);
  const Long unit = std::ldexp(Long(1), -LongBits);
  std::array<bool, MaxStations> done{};
  auto evaluate = [&](int32_t k, const Long* others) {
    // h = e convolved with the constants without k and B; b(m) = r b(m-1) + h(m).
    for (int32_t m = 0; m <= N; ++m) {
      Long sum = 0;
      for (int32_t x = 0; x <= std::min(m, eEnd - 1); ++x) sum += e[x] * others[m - x];
      h[m] = sum;
      b[m] = m == 0 ? sum : rB * b[m - 1] + sum;
    }
    // The node's own factors for x = 0..N.
    const NetworkNode& node = t.Nodes[static_cast<size_t>(k)];
    const Long d = Long(node.Workload / t.Scale);
    const int32_t c = std::max(node.ServerCount, 1);
    f[0] = 1;
    for (int32_t x = 1; x <= N; ++x) f[x] = x <= c ? f[x - 1] * d / x : f[x - 1] * (d / c);
    Long gN = 0, gN1 = 0, a1 = 0, a2 = 0;
    Long t1 = 0, c1 = 0, t2 = 0, c2 = 0;  // running sums of C1 and C2
    for (int32_t x = 0; x <= N; ++x) {
      const Long bN1 = x <= N - 1 ? b[N - 1 - x] : Long(0);
      gN += f[x] * b[N - x];
      gN1 += f[x] * bN1;
      a1 += f[x] * h[N - x] * c1;
      a2 += f[x] * bN1 * c2;
      t1 += f[x] * bN1;
      c1 += t1;
      t2 += f[x] * h[N - x];
      c2 += t2;
    }
    const Long numerator = a1 - a2;
    const Long increment = numerator / gN / gN1;
    const Long bound = units * unit * ((a1 + a2) / gN / gN1 + 2 * std::fabs(increment));
    const bool resolved = (increment > 0 && std::ldexp(bound, ResolvedBits) <= increment) ||
                          bound < std::ldexp(Long(1), DBL_MIN_EXP - DBL_MANT_DIG - 1);
    if (!resolved) return;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t j = open[i];
      if (s.Nodes[j] != k) continue;
      s.Increment[j] = increment > 0 ? static_cast<double>(increment) : 0.0;
      s.PrecisionBits[j] = LongBits;
      done[static_cast<size_t>(i)] = true;
    }
  };
  ForEachOutside(w, 0, w.OtherCount, empty, 0, evaluate);
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i)
    if (!done[static_cast<size_t>(i)]) open[kept++] = open[i];
  count = kept;
}

}  // namespace

void AddLengthIncrement(LengthIncrementSet& s, int32_t k, const StationMeasures& m) {
  const size_t j = static_cast<size_t>(s.Count++);
  s.Nodes[j] = k;
  s.Difference[j] = m.LengthIncrement;
  s.MeanSum[j] = static_cast<double>(m.MeanAtStation) + static_cast<double>(m.MeanSeenOnArrival);
  s.Increment[j] = 0.0;
  s.PrecisionBits[j] = 0;
}

void ResolveLengthIncrements(const NormConstTable& t, int32_t N, LengthIncrementSet& s) {
  std::array<int32_t, MaxStations> open{};
  int32_t count = 0;
  for (int32_t j = 0; j < s.Count; ++j) {
    const double difference = s.Difference[static_cast<size_t>(j)];
    const double bound = DoubleDifferenceBound(t.NodeCount, N, s.MeanSum[static_cast<size_t>(j)]);
    if (difference >= std::ldexp(bound, ResolvedBits)) {
      s.Increment[static_cast<size_t>(j)] = difference;
      s.PrecisionBits[static_cast<size_t>(j)] = DBL_MANT_DIG;
    } else {
      open[static_cast<size_t>(count++)] = j;
    }
  }
  OneSignIncrements(t, N, s, open.data(), count);
  ResolveInWidePrecision(t, N, s, open.data(), count);
}

void ResolveLengthIncrementsInWidePrecision(const NormConstTable& t, int32_t N, LengthIncrementSet& s) {
  std::array<int32_t, MaxStations> open{};
  for (int32_t j = 0; j < s.Count; ++j) open[static_cast<size_t>(j)] = j;
  ResolveInWidePrecision(t, N, s, open.data(), s.Count);
}

void StoreLengthIncrements(Model& m, LengthIncrementSet& s) {
  ResolveLengthIncrements(m.Network, m.ItemCount, s);
  for (int32_t j = 0; j < s.Count; ++j) {
    const int32_t station = m.Network.Nodes[static_cast<size_t>(s.Nodes[static_cast<size_t>(j)])].Station;
    m.LengthIncrement[static_cast<size_t>(station)] = s.Increment[static_cast<size_t>(j)];
  }
}

}  // namespace torv
