// Normalisation constants of the closed network and the station measures built on them.
//
// Every sequence here is held scaled: a value v(n) that belongs to population n is stored as
// v(n) / Scale^n, with Scale a power of two chosen from the workloads (see SolveNetwork).
// Dividing by a power of two is exact, so the scaled arithmetic rounds exactly as the unscaled one
// would, but no value leaves the double range. Every sum adds positive terms only, so each result
// carries a relative error of a few hundred units in the last place at most.
#include "core/network.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace torv {
namespace {

using Series = std::array<double, MaxPopulationIndex + 1>;

// How one node enters a convolution. f(k) = D^k / (min(c,1) × ... × min(c,k)), scaled. Once all
// c servers are busy the factors are geometric, f(c + j) = f(c) × Ratio^j with Ratio = D / c, so
// that part of the sum over k, f(c) × sum over j of Ratio^j g(n - c - j), is f(c) U(n - c) with
// U(m) = g(m) + Ratio × U(m - 1): one multiply-add per population instead of n. The terms
// k < Head are summed one by one.
struct NodeTerms {
  int32_t Head = 1;
  bool Tail = false;  // f(Head) starts the geometric part; false for a node that never fills
  double Ratio = 0.0;
  Series f;  // f(0..Head), f(Head) used only with Tail
};

// kmax: the largest population the node is convolved to.
void PrepareNode(const NetworkNode& node, double scale, int32_t kmax, NodeTerms& a) {
  const double d = node.Workload / scale;
  const int32_t c = std::max(node.ServerCount, 1);
  a.Tail = c <= kmax;
  a.Head = a.Tail ? c : kmax + 1;
  a.Ratio = d / c;
  a.f[0] = 1.0;
  const int32_t last = std::min(c, kmax);
  for (int32_t k = 1; k <= last; ++k) a.f[k] = a.f[k - 1] * d / k;
}

// Two doubles side by side. Each lane does the same IEEE operations in the same order as a scalar
// loop would, so nothing is reassociated; the pairs only let two outputs share an instruction.
using Pair = double __attribute__((vector_size(16)));
constexpr int32_t Block = 16;     // outputs per pass of the kernel: eight pairs of accumulators
constexpr int32_t Lead = Block;   // zeros ahead of b(0); even
constexpr int32_t PairSlots = (Lead + MaxPopulationIndex + 1 + Block + 2) / 2;

inline Pair LoadPair(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// out(n) = sum over k = 0..min(n, alen - 1) of a(k) × b(n - k) for n = 0..nmax, each sum taken in
// ascending k from 0. out must not be a or b.
void Convolve(const double* a, int32_t alen, const double* b, int32_t nmax, double* out) {
  // b with zeros on either side, so every block of outputs runs over the same k without tests (a
  // term with n - k < 0 adds an exact zero), as pairs starting at even and at odd positions.
  double padded[2 * PairSlots + 2] = {};
  std::copy_n(b, nmax + 1, padded + Lead);
  Pair even[PairSlots];  // even[i] = (padded[2i], padded[2i+1])
  Pair odd[PairSlots];   // odd[i] = (padded[2i-1], padded[2i])
  std::memcpy(even, padded, sizeof even);
  odd[0] = Pair{0.0, 0.0};
  std::memcpy(odd + 1, padded + 1, sizeof odd - sizeof odd[0]);

  for (int32_t n0 = 0; n0 <= nmax; n0 += Block) {
    Pair s0 = {}, s1 = {}, s2 = {}, s3 = {}, s4 = {}, s5 = {}, s6 = {}, s7 = {};
    const int32_t kEnd = std::min(alen - 1, n0 + Block - 1);
    // Output pair j (n = n0 + 2j, n0 + 2j + 1) takes b at n - k: term k = 2m from even[i - m],
    // term k = 2m + 1 from odd[i - m], with i = (Lead + n0) / 2 + j.
    const int32_t i0 = (Lead + n0) / 2;
    int32_t k = 0;
    for (; k + 1 <= kEnd; k += 2) {
      const Pair ae = {a[k], a[k]};
      const Pair ao = {a[k + 1], a[k + 1]};
      const Pair* e = even + i0 - k / 2;
      const Pair* o = odd + i0 - k / 2;
      s0 += ae * e[0], s1 += ae * e[1], s2 += ae * e[2], s3 += ae * e[3];
      s4 += ae * e[4], s5 += ae * e[5], s6 += ae * e[6], s7 += ae * e[7];
      s0 += ao * o[0], s1 += ao * o[1], s2 += ao * o[2], s3 += ao * o[3];
      s4 += ao * o[4], s5 += ao * o[5], s6 += ao * o[6], s7 += ao * o[7];
    }
    if (k == kEnd) {
      const Pair ae = {a[k], a[k]};
      const Pair* e = even + i0 - k / 2;
      s0 += ae * e[0], s1 += ae * e[1], s2 += ae * e[2], s3 += ae * e[3];
      s4 += ae * e[4], s5 += ae * e[5], s6 += ae * e[6], s7 += ae * e[7];
    }
    const Pair sums[Block / 2] = {s0, s1, s2, s3, s4, s5, s6, s7};
    double values[Block];
    std::memcpy(values, sums, sizeof values);
    std::copy_n(values, std::min(Block, nmax + 1 - n0), out + n0);
  }
}

// Heads longer than this go through the block kernel, shorter ones through SumShortHead.
constexpr int32_t ShortHead = 8;

// out(n) = sum over k = 0..min(n, H - 1) of f(k) g(n - k), n = 0..nmax, two outputs at a time;
// zero[j] = g(j), with zeros for j < 0 and past nmax. The k = 0 term is g(n) itself (f(0) = 1).
template <int32_t H>
void SumShortHead(const double* f, const double* zero, int32_t nmax, double* out) {
  Pair fk[H];
  for (int32_t k = 0; k < H; ++k) fk[k] = Pair{f[k], f[k]};
  for (int32_t n = 0; n <= nmax; n += 2) {
    Pair sum = LoadPair(zero + n);
#pragma GCC unroll 8
    for (int32_t k = 1; k < H; ++k) sum += fk[k] * LoadPair(zero + n - k);
    if (n + 1 <= nmax) {
      std::memcpy(out + n, &sum, sizeof sum);
    } else {
      out[n] = sum[0];
    }
  }
}

void SumHead(const NodeTerms& a, const double* g, int32_t nmax, double* out) {
  if (a.Head > ShortHead) {
    Convolve(a.f.data(), a.Head, g, nmax, out);
    return;
  }
  double padded[ShortHead + MaxPopulationIndex + 2] = {};
  std::copy_n(g, nmax + 1, padded + ShortHead);
  const double* zero = padded + ShortHead;
  const double* f = a.f.data();
  switch (a.Head) {
    case 1: SumShortHead<1>(f, zero, nmax, out); break;
    case 2: SumShortHead<2>(f, zero, nmax, out); break;
    case 3: SumShortHead<3>(f, zero, nmax, out); break;
    case 4: SumShortHead<4>(f, zero, nmax, out); break;
    case 5: SumShortHead<5>(f, zero, nmax, out); break;
    case 6: SumShortHead<6>(f, zero, nmax, out); break;
    case 7: SumShortHead<7>(f, zero, nmax, out); break;
    default: SumShortHead<ShortHead>(f, zero, nmax, out); break;
  }
}

// The tail recursion of one node at population n: out(n) += f(Head) U(n - Head).
struct TailState {
  const double* g;
  double* out;
  double ratio;
  double fc;
  int32_t head;
  double u = 0.0;
  void Step(int32_t n) {
    u = ratio * u + g[n - head];
    out[n] += fc * u;
  }
};

// First population of the tail, nmax + 1 when there is none.
int32_t TailStart(const NodeTerms& a, int32_t nmax) { return a.Tail ? a.Head : nmax + 1; }

TailState MakeTail(const NodeTerms& a, const double* g, double* out) {
  return TailState{g, out, a.Ratio, a.Tail ? a.f[a.Head] : 0.0, a.Head};
}

// out = g convolved with one node, n = 0..nmax; out is not g.
void ApplyNode(const NodeTerms& a, const double* g, int32_t nmax, double* out) {
  SumHead(a, g, nmax, out);
  TailState ta = MakeTail(a, g, out);
  for (int32_t n = TailStart(a, nmax); n <= nmax; ++n) ta.Step(n);
}

// Two independent applications; their recursions share one loop so that they overlap in time.
void ApplyTwoNodes(const NodeTerms& a, const double* ga, double* outa, const NodeTerms& b,
                   const double* gb, double* outb, int32_t nmax) {
  SumHead(a, ga, nmax, outa);
  SumHead(b, gb, nmax, outb);
  TailState ta = MakeTail(a, ga, outa);
  TailState tb = MakeTail(b, gb, outb);
  const int32_t sa = TailStart(a, nmax);
  const int32_t sb = TailStart(b, nmax);
  int32_t n = std::min(sa, sb);
  for (; n < std::max(sa, sb); ++n) {
    if (n >= sa) ta.Step(n);
    if (n >= sb) tb.Step(n);
  }
  for (; n <= nmax; ++n) {
    ta.Step(n);
    tb.Step(n);
  }
}

void SetEmptyNetwork(int32_t nmax, double* g) {
  g[0] = 1.0;
  std::fill(g + 1, g + nmax + 1, 0.0);
}

// A node with more servers than the largest population never has a server free of choice: its
// factors are D^k / k! throughout, and several such delays act as one whose workload is their sum
// (the binomial theorem), so a chain adds them in one step.
bool IsPureDelay(const NetworkNode& node, int32_t nmax) { return node.ServerCount > nmax; }

// A chain of node applications: nodes [first, end) added to the input series, the pure delays
// among them first, as one. The steps write alternately into the result and a spare, arranged so
// that the last one lands in the result.
struct Chain {
  const NormConstTable& t;
  int32_t next;
  int32_t end;
  int32_t steps = 0;  // applications still to do
  double delayWork = 0.0;
  const double* in;
  double* result;
  double* spare;
  NodeTerms terms;

  Chain(const NormConstTable& table, int32_t first, int32_t last, int32_t nmax, const double* input,
        double* out, double* tmp)
      : t(table), next(first), end(last), in(input), result(out), spare(tmp) {
    for (int32_t i = first; i < last; ++i) {
      if (IsPureDelay(t.Nodes[i], nmax)) {
        delayWork += t.Nodes[i].Workload;
      } else {
        ++steps;
      }
    }
    if (delayWork > 0.0) ++steps;
  }
  bool Done() const { return steps == 0; }
  double* Target() const { return steps % 2 ? result : spare; }
  void Prepare(double scale, int32_t nmax) {
    if (delayWork > 0.0) {
      PrepareNode(NetworkNode{0, delayWork, nmax + 1}, scale, nmax, terms);
      return;
    }
    while (IsPureDelay(t.Nodes[next], nmax)) ++next;
    PrepareNode(t.Nodes[next], scale, nmax, terms);
  }
  void Advance(double* written) {
    in = written;
    --steps;
    if (delayWork > 0.0) {
      delayWork = 0.0;
    } else {
      ++next;
    }
  }
};

// Two independent chains side by side, so that their recursions overlap in time; outa and outb
// receive the results (a copy of the input for an empty chain).
void RunTwoChains(const NormConstTable& t, double scale, int32_t nmax, int32_t a0, int32_t a1,
                  const double* ina, double* outa, int32_t b0, int32_t b1, const double* inb, double* outb) {
  Series spareA;
  Series spareB;
  Chain a(t, a0, a1, nmax, ina, outa, spareA.data());
  Chain b(t, b0, b1, nmax, inb, outb, spareB.data());
  if (a.Done()) std::copy_n(ina, nmax + 1, outa);
  if (b.Done()) std::copy_n(inb, nmax + 1, outb);
  while (!a.Done() || !b.Done()) {
    if (!a.Done() && !b.Done()) {
      a.Prepare(scale, nmax);
      b.Prepare(scale, nmax);
      double* ta = a.Target();
      double* tb = b.Target();
      ApplyTwoNodes(a.terms, a.in, ta, b.terms, b.in, tb, nmax);
      a.Advance(ta);
      b.Advance(tb);
    } else {
      Chain& c = a.Done() ? b : a;
      c.Prepare(scale, nmax);
      double* tc = c.Target();
      ApplyNode(c.terms, c.in, nmax, tc);
      c.Advance(tc);
    }
  }
}

// r.Scaled[i] for every node i in [lo, hi): outside (the network of every node not in the range)
// with all nodes of the range but i added. Halving the range: the left half's outside gains the
// right half's nodes and the other way round, two independent chains; each node is added once per
// level, about log2(count) times in all, and no general convolution is needed.
void ReduceRange(const NormConstTable& t, int32_t N, int32_t lo, int32_t hi, const double* outside,
                 ReducedNormConsts& r) {
  if (hi - lo == 1) {
    std::copy_n(outside, N + 1, r.Scaled[lo].begin());
    return;
  }
  const int32_t mid = lo + (hi - lo) / 2;
  if (hi - lo == 2) {
    RunTwoChains(t, t.Scale, N, mid, hi, outside, r.Scaled[lo].data(), lo, mid, outside,
                 r.Scaled[mid].data());
    return;
  }
  Series left;
  Series right;
  RunTwoChains(t, t.Scale, N, mid, hi, outside, left.data(), lo, mid, outside, right.data());
  ReduceRange(t, N, lo, mid, left.data(), r);
  ReduceRange(t, N, mid, hi, right.data(), r);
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

  // The first half of the nodes and the second half, side by side, then the two convolved.
  const int32_t n = t.MaxN;
  const int32_t half = t.NodeCount / 2;
  Series first;
  Series second;
  Series empty;
  SetEmptyNetwork(n, empty.data());
  RunTwoChains(t, scale0, n, 0, half, empty.data(), first.data(), half, t.NodeCount, empty.data(),
               second.data());
  if (half == 0) {
    std::copy_n(second.begin(), n + 1, t.Scaled.begin());
  } else {
    Convolve(first.data(), n + 1, second.data(), n, t.Scaled.data());
  }

  // Then move the scale by a power of two so that Scaled[MaxN] is near 1. The constants are
  // log-concave in n (the cycle rate never falls as items are added), so every Scaled[n] is then
  // at least about 2^(-MaxN/2), and at most the peak of the concave bump, far inside the range;
  // products of two constants (the station measures) stay in range as well.
  const int32_t shift = -static_cast<int32_t>(std::lround(std::log2(t.Scaled[n]) / n));
  for (int32_t k = 1; k <= n; ++k) t.Scaled[k] = std::ldexp(t.Scaled[k], k * shift);
  t.Scale = std::ldexp(scale0, -shift);

  for (int32_t k = 1; k <= n; ++k) {
    if (!IsNormal(t.Scaled[k])) t.Status = SolveStatus::OutOfRange;
  }
  // A workload below the scale by more than the double exponent range would lose its digits.
  for (int32_t i = 0; i < t.NodeCount; ++i) {
    if (!IsNormal(t.Nodes[i].Workload / t.Scale)) t.Status = SolveStatus::OutOfRange;
  }
  // Ratio() divides by the scale: workloads at the bottom of the double range (subnormal) would
  // give rates beyond it.
  if (!IsNormal(t.Scale) || !IsNormal(1.0 / t.Scale)) t.Status = SolveStatus::OutOfRange;
}

void ComputeReducedNormConsts(const NormConstTable& t, int32_t N, ReducedNormConsts& r) {
  Series empty;
  SetEmptyNetwork(N, empty.data());
  ReduceRange(t, N, 0, t.NodeCount, empty.data(), r);
}

void ComputeStationMeasures(const NormConstTable& t, const ReducedNormConsts& r, int32_t k, int32_t N,
                            StationMeasures& m) {
  const NetworkNode& node = t.Nodes[k];
  const Series& g = t.Scaled;
  const Series& rc = r.Scaled[k];
  NodeTerms terms;
  PrepareNode(node, t.Scale, N, terms);
  Series& f = terms.f;
  const int32_t extendFrom = terms.Tail ? terms.Head + 1 : N + 1;

  const double busy = g[N - 1] * (node.Workload / t.Scale) / g[N];
  m.BusyServers = static_cast<float>(busy);
  m.ServerUtilization =
      node.ServerCount <= 1 ? m.BusyServers : static_cast<float>(busy / node.ServerCount);

  // Probability of x items at the node: f(x) × (constant without the node at N - x) / g(N). The
  // mean with N - 1 items (arrival theorem) is the same sum one population lower. The factors
  // and these sums are formed in double in the scaled units (unscaled, a running factor such as
  // D^x / c^x leaves the single and even the double range at large N); the float fields are
  // rounded only when stored. One loop for the three sums so that their chains overlap.
  auto& q = m.QueueProbability;
  auto& e = m.ExceedProbability;
  const double perG = 1.0 / g[N];
  double mean = 0.0;
  double seen = 0.0;
  for (int32_t x = 0; x <= N; ++x) {
    if (x >= extendFrom) f[x] = f[x - 1] * terms.Ratio;
    q[x] = f[x] * rc[N - x] * perG;
    mean += x * q[x];
    if (x < N) seen += x * f[x] * rc[N - 1 - x];
  }
  seen /= g[N - 1];
  std::fill(q.begin() + N + 1, q.end(), 0.0);
  std::fill(e.begin() + N, e.end(), 0.0);
  // Tail sums: more than x items, from positive terms only, so exactly 0 at x = N.
  for (int32_t x = N; x >= 1; --x) e[x - 1] = e[x] + q[x];
  m.P0 = static_cast<float>(q[0]);
  m.E0 = static_cast<float>(e[0]);
  m.MeanAtStation = static_cast<float>(mean);
  m.MeanSeenOnArrival = static_cast<float>(seen);
  m.LengthIncrement = mean - seen;
}

}  // namespace torv
