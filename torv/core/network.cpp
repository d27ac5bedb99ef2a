// Normalisation constants of the closed network and the station measures built on them.
//
// Every sequence here is held scaled: a value v(n) that belongs to population n is stored as
// v(n) / Scale^n, with Scale a power of two chosen from the workloads (see SolveNetwork).
// Dividing by a power of two is exact, so the scaled arithmetic rounds exactly as the unscaled one
// would, but no value leaves the double range. Every sum adds positive terms only, so each result
// carries a relative error of a few hundred units in the last place at most.
#include "core/network.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

namespace torv {
namespace {

using Series = std::array<double, MaxPopulationIndex + 1>;

// How one node enters a convolution. f(k) = D^k / (min(c,1) × ... × min(c,k)), scaled. Once all
// c servers are busy the factors are geometric, f(c + j) = f(c) × Ratio^j with Ratio = D / c, so
// that part of the sum over k, f(c) × sum over j of Ratio^j g(n - c - j), is f(c) U(n) with
// U(n) = Ratio × U(n - 1) + g(n - c): one multiply-add per population instead of n. The terms
// k < Head are summed one by one, in ascending k.
// Set whole by PrepareNode (f by its caller); left unset when made, as many are made at a time.
struct NodeTerms {
  int32_t Head;
  bool Tail;  // f(Head) starts the geometric part; false for a node that never fills
  double Ratio;
  double* f;  // f(0..Head), f(Head) used only with Tail; room for kmax + 2 values
  double TailFactor() const { return Tail ? f[Head] : 0.0; }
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

// ---- Kernels -----------------------------------------------------------------------------
//
// Eight doubles side by side. Each lane does the same IEEE operations in the same order as a
// scalar loop would, so nothing is reassociated: lanes only let outputs share an instruction.
// The kernels are built for the widest vector unit the machine has (chosen when the program
// starts); the results are the same bits on every one of them, as no operation is fused.
constexpr int32_t Lanes = 8;
using Vec = double __attribute__((vector_size(Lanes * sizeof(double))));

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TORV_KERNEL __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define TORV_KERNEL
#endif

// No vector value crosses a call that is not inlined (the helpers and head sums are always
// inlined into the kernels), so the calling convention of vector arguments, which differs
// between vector units, never applies; the warning about it is off for the file (GCC
// reports it when the file ends, so it cannot be switched on again).
#pragma GCC diagnostic ignored "-Wpsabi"
[[gnu::always_inline]] inline Vec Load(const double* p) {
  Vec v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline Vec Broadcast(double x) { return Vec{} + x; }
// Stores the lanes of v that belong below end (n + Lanes at most), never past it.
// The first count lanes of v (count < Lanes), one store each: as a loop, the compiler makes it
// a call of memcpy, which costs more than the stores.
[[gnu::always_inline]] inline void StorePart(double* out, int32_t count, Vec v) {
  static_assert(Lanes == 8);
  if (count > 0) out[0] = v[0];
  if (count > 1) out[1] = v[1];
  if (count > 2) out[2] = v[2];
  if (count > 3) out[3] = v[3];
  if (count > 4) out[4] = v[4];
  if (count > 5) out[5] = v[5];
  if (count > 6) out[6] = v[6];
}
[[gnu::always_inline]] inline void StoreUpTo(double* out, int32_t n, int32_t end, Vec v) {
  if (n + Lanes <= end) {
    std::memcpy(out + n, &v, sizeof v);
  } else {
    StorePart(out + n, end - n, v);
  }
}

// PrepareNode for the nodes index[0..count), into out[index[i]], Lanes at a time: each lane does
// the divisions of one node in the same order (division is correctly rounded in a vector as in a
// scalar). out[...].f is set by the caller.
TORV_KERNEL void PrepareNodes(const NetworkNode* nodes, const int32_t* index, int32_t count, double scale,
                              int32_t kmax, NodeTerms* out) {
  for (int32_t first = 0; first < count; first += Lanes) {
    const int32_t lanes = std::min(Lanes, count - first);
    Vec d = Broadcast(1.0), c = Broadcast(1.0);
    int32_t longest = 0;
    int32_t last[Lanes] = {};
    for (int32_t l = 0; l < lanes; ++l) {
      const NetworkNode& node = nodes[index[first + l]];
      const int32_t servers = std::max(node.ServerCount, 1);
      d[l] = node.Workload;
      c[l] = servers;
      last[l] = std::min(servers, kmax);
      longest = std::max(longest, last[l]);
      NodeTerms& a = out[index[first + l]];
      a.Tail = servers <= kmax;
      a.Head = a.Tail ? servers : kmax + 1;
      a.f[0] = 1.0;
    }
    d = d / scale;
    const Vec ratio = d / c;
    for (int32_t l = 0; l < lanes; ++l) out[index[first + l]].Ratio = ratio[l];
    Vec f = Broadcast(1.0);
    for (int32_t k = 1; k <= longest; ++k) {
      f = f * d / static_cast<double>(k);
      for (int32_t l = 0; l < lanes; ++l)
        if (k <= last[l]) out[index[first + l]].f[k] = f[l];
    }
  }
}

// Populations per task of a step: a multiple of 4 vectors, from MinBlock to MaxBlock. Small
// blocks let more steps of a chain run side by side, large ones cost less to start.
constexpr int32_t MinBlock = 32;
constexpr int32_t MaxBlock = 256;
constexpr int32_t Lead = 32;   // zeros ahead of entry 0 of a series in flight (>= 4 Lanes - 1)
constexpr int32_t Trail = 32;  // and past its last entry
constexpr int32_t PaddedLength = Lead + MaxPopulationIndex + 1 + Trail;
constexpr int32_t MaxBlocks = (MaxPopulationIndex + MinBlock) / MinBlock;

// One block of outputs of a step: out(n) = sum over k < Head of f(k) g(n - k), ascending k from
// g(n) itself (f(0) = 1), plus f(Head) U(n); n0 <= n < n1. g has Lead zeros before g(0) and is
// defined to n1 + Trail; U holds a value per population of the block, 0 where there is no tail
// term.
struct BlockArgs {
  const double* f;
  int32_t Head;
  double TailFactor;
  const double* g;
  const double* U;
  int32_t n0, n1;
  double* out;
};

// g(n - K + i) for the lanes i, from the aligned vectors prev = g(n - Lanes ...) and cur = g(n ...):
// one shuffle in place of a load that would straddle two cache lines.
using LaneIndex = int64_t __attribute__((vector_size(Lanes * sizeof(int64_t))));
template <int32_t K>
[[gnu::always_inline]] inline Vec Shifted(Vec prev, Vec cur) {
  static_assert(Lanes == 8);
#if defined(__clang__)
  // clang spells the two-vector shuffle with its indices as arguments (the fuzz build uses clang).
  return __builtin_shufflevector(prev, cur, 8 - K, 9 - K, 10 - K, 11 - K, 12 - K, 13 - K, 14 - K, 15 - K);
#else
  return __builtin_shuffle(prev, cur, LaneIndex{8 - K, 9 - K, 10 - K, 11 - K, 12 - K, 13 - K, 14 - K, 15 - K});
#endif
}

// sum += f(k) g(n - k) for k = K..H-1, in ascending k.
template <int32_t K, int32_t H>
[[gnu::always_inline]] inline void AddHeadTerms(Vec& sum, const Vec* fk, Vec prev, Vec cur) {
  if constexpr (K < H) {
    sum += fk[K] * Shifted<K>(prev, cur);
    AddHeadTerms<K + 1, H>(sum, fk, prev, cur);
  }
}

// A head of H <= Lanes terms. n0 is a multiple of Lanes, and so is the place of g(0) in memory
// for the loads to be aligned (any place gives the same sums).
template <int32_t H>
[[gnu::always_inline]] inline void SumShortHead(const BlockArgs& a) {
  Vec fk[H];
  for (int32_t k = 0; k < H; ++k) fk[k] = Broadcast(a.f[k]);
  const Vec fc = Broadcast(a.TailFactor);
  const double* const g = a.g;
  const double* const U = a.U - a.n0;
  double* const out = a.out;
  const int32_t end = a.n1;
  const int32_t full = a.n0 + (end - a.n0) / Lanes * Lanes;  // the whole vectors end here
  Vec prev = Load(g + a.n0 - Lanes);
  Vec sum = prev;
  for (int32_t n = a.n0; n < end; n += Lanes) {
    const Vec cur = Load(g + n);
    sum = cur;
    AddHeadTerms<1, H>(sum, fk, prev, cur);
    sum += fc * Load(U + n);
    if (n == full) break;  // the last, part of a vector
    std::memcpy(out + n, &sum, sizeof sum);
    prev = cur;
  }
  StorePart(out + full, end - full, sum);
}

// A long head: four vectors of outputs at a time, so that their sums overlap in time. Terms
// with n - k < 0 read the zeros ahead of g and add an exact zero.
[[gnu::always_inline]] inline void SumLongHead(const BlockArgs& a) {
  const Vec fc = Broadcast(a.TailFactor);
  for (int32_t n = a.n0; n < a.n1; n += 4 * Lanes) {
    const double* g = a.g + n;
    Vec s0 = Load(g), s1 = Load(g + Lanes), s2 = Load(g + 2 * Lanes), s3 = Load(g + 3 * Lanes);
    const int32_t kEnd = std::min(a.Head - 1, n + 4 * Lanes - 1);
    for (int32_t k = 1; k <= kEnd; ++k) {
      const Vec fk = Broadcast(a.f[k]);
      s0 += fk * Load(g - k);
      s1 += fk * Load(g + Lanes - k);
      s2 += fk * Load(g + 2 * Lanes - k);
      s3 += fk * Load(g + 3 * Lanes - k);
    }
    const double* u = a.U + (n - a.n0);
    s0 += fc * Load(u);
    s1 += fc * Load(u + Lanes);
    s2 += fc * Load(u + 2 * Lanes);
    s3 += fc * Load(u + 3 * Lanes);
    StoreUpTo(a.out, n, a.n1, s0);
    StoreUpTo(a.out, n + Lanes, a.n1, s1);
    StoreUpTo(a.out, n + 2 * Lanes, a.n1, s2);
    StoreUpTo(a.out, n + 3 * Lanes, a.n1, s3);
  }
}

[[gnu::always_inline]] inline void SumOneBlock(const BlockArgs& a) {
  switch (a.Head) {
    case 1: SumShortHead<1>(a); break;
    case 2: SumShortHead<2>(a); break;
    case 3: SumShortHead<3>(a); break;
    case 4: SumShortHead<4>(a); break;
    case 5: SumShortHead<5>(a); break;
    case 6: SumShortHead<6>(a); break;
    case 7: SumShortHead<7>(a); break;
    case 8: SumShortHead<8>(a); break;
    default: SumLongHead(a); break;
  }
}

// The blocks of a wave in one call of the kernel built for the machine.
TORV_KERNEL void SumBlocks(const BlockArgs* blocks, int32_t count) {
  for (int32_t i = 0; i < count; ++i) SumOneBlock(blocks[i]);
}

void SumBlock(const BlockArgs& a) { SumBlocks(&a, 1); }

// One step in flight: a node applied to the series in, written to out. Set whole when the step
// starts.
struct Slot {
  NodeTerms Terms;
  const double* in;
  double* out;
  double u;  // the tail recursion, carried from block to block
};

struct Task {
  Slot* slot;
  int32_t n0, n1;  // the block: n0 + width, cut at nmax + 1
  double* U;       // width values
};

// The tail recursions of up to Lanes tasks over a whole block each, one task per lane, so that
// every multiply-add advances Lanes independent chains. Below Head, g(n - Head) is one of the
// zeros ahead of the series and U stays exactly 0; past the last population the values are never
// used. A lane without a task reads zeros with a ratio of 0 and writes a row of its own.
struct RecurLanes {
  std::array<const double*, Lanes> src;  // g(n0 - Head) of each lane's task
  std::array<double, Lanes> Ratio;
  std::array<double, Lanes> u;  // the recursion carried in and out
};

// Rows become columns: v[i][l] becomes v[l][i]. The same lanes move whatever the values are.
[[gnu::always_inline]] inline void Transpose(Vec (&v)[Lanes]) {
  static_assert(Lanes == 8);
#if defined(__clang__)
#define TORV_SHUFFLE(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#else
#define TORV_SHUFFLE(a, b, ...) __builtin_shuffle(a, b, LaneIndex{__VA_ARGS__})
#endif
  Vec t[Lanes];
  #pragma GCC unroll 8
  for (int32_t i = 0; i < Lanes; i += 2) {
    t[i] = TORV_SHUFFLE(v[i], v[i + 1], 0, 8, 2, 10, 4, 12, 6, 14);
    t[i + 1] = TORV_SHUFFLE(v[i], v[i + 1], 1, 9, 3, 11, 5, 13, 7, 15);
  }
  Vec s[Lanes];
  #pragma GCC unroll 8
  for (int32_t i = 0; i < Lanes; i += 4) {
    s[i] = TORV_SHUFFLE(t[i], t[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
    s[i + 2] = TORV_SHUFFLE(t[i], t[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    s[i + 1] = TORV_SHUFFLE(t[i + 1], t[i + 3], 0, 1, 8, 9, 4, 5, 12, 13);
    s[i + 3] = TORV_SHUFFLE(t[i + 1], t[i + 3], 2, 3, 10, 11, 6, 7, 14, 15);
  }
  #pragma GCC unroll 8
  for (int32_t i = 0; i < 4; ++i) {
    v[i] = TORV_SHUFFLE(s[i], s[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    v[i + 4] = TORV_SHUFFLE(s[i], s[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
#undef TORV_SHUFFLE
}

// G groups side by side, so that the chains of one hide the latency of the other's. Each lane
// does u = Ratio u + g(n - Head), in ascending n, exactly as a scalar loop; the values of a lane
// are moved between rows and columns only. U[Lanes q + l] receives lane l of group q.
template <int32_t G>
[[gnu::always_inline]] inline void RecurGroupsOf(RecurLanes* g, double (*U)[MaxBlock], int32_t width) {
  Vec u[G], r[G];
  #pragma GCC unroll 8
  for (int32_t q = 0; q < G; ++q) {
    u[q] = Load(g[q].u.data());
    r[q] = Load(g[q].Ratio.data());
  }
  for (int32_t i = 0; i < width; i += Lanes) {
    #pragma GCC unroll 8
    for (int32_t q = 0; q < G; ++q) {
      Vec x[Lanes];
      #pragma GCC unroll 8
      for (int32_t l = 0; l < Lanes; ++l) x[l] = Load(g[q].src[l] + i);
      Transpose(x);
      #pragma GCC unroll 8
      for (int32_t k = 0; k < Lanes; ++k) {
        u[q] = r[q] * u[q] + x[k];
        x[k] = u[q];
      }
      Transpose(x);
      #pragma GCC unroll 8
      for (int32_t l = 0; l < Lanes; ++l) std::memcpy(U[Lanes * q + l] + i, &x[l], sizeof x[l]);
    }
  }
  #pragma GCC unroll 8
  for (int32_t q = 0; q < G; ++q) std::memcpy(g[q].u.data(), &u[q], sizeof u[q]);
}

// Lane l of group q writes its tails to U[Lanes q + l].
TORV_KERNEL void RecurGroups(RecurLanes* g, int32_t groups, double (*U)[MaxBlock], int32_t width) {
  int32_t q = 0;
  for (; q + 2 <= groups; q += 2) RecurGroupsOf<2>(g + q, U + Lanes * q, width);
  if (q < groups) RecurGroupsOf<1>(g + q, U + Lanes * q, width);
}

// The tail recursion of one task of any kind: 0 below Head and for a node without a tail.
void RecurOne(const Task& t, int32_t width) {
  Slot& s = *t.slot;
  double u = s.u;
  for (int32_t n = t.n0; n < t.n0 + width; ++n) {
    if (s.Terms.Tail && n >= s.Terms.Head && n < t.n1) u = s.Terms.Ratio * u + s.in[n - s.Terms.Head];
    t.U[n - t.n0] = s.Terms.Tail && n >= s.Terms.Head ? u : 0.0;
  }
  s.u = u;
}

// A task whose recursion runs in a lane: it has a tail, and below Head it reads only the zeros
// ahead of its input (from the block's start n0).
bool IsLaneTail(const NodeTerms& a, int32_t n0) { return a.Tail && n0 - a.Head >= -Lead; }

// The lane groups of a wave (a wave has MaxStations tasks at most).
constexpr int32_t MaxGroups = (MaxStations + Lanes - 1) / Lanes;

// Zeros: the input of the lanes without a task, and the tails of a convolution without any.
alignas(64) constexpr double Zeros[PaddedLength] = {};

// ---- Chains of node applications ------------------------------------------------------------

// A series in flight: Lead zeros, the values, then zeros from n = nmax + 1 on.
using PaddedSeries = ReducedNormConsts::PaddedSeries;
static_assert(ReducedNormConsts::PaddedLength == PaddedLength);

double* Data(PaddedSeries& s) { return s.v.data() + Lead; }
// Vector stores: a string store of this length starts slowly on some machines.
void ZeroVectors(double* p, int32_t count) {
  const Vec zero = Broadcast(0.0);
#pragma GCC unroll 4
  for (int32_t i = 0; i < count; i += Lanes) std::memcpy(p + i, &zero, sizeof zero);
}
void Clear(PaddedSeries& s, int32_t nmax) {
  static_assert(Lead % Lanes == 0 && Trail % Lanes == 0);
  ZeroVectors(s.v.data(), Lead);
  ZeroVectors(Data(s) + nmax + 1, Trail);
}
void SetEmptyNetwork(PaddedSeries& s, int32_t nmax) {
  Clear(s, nmax);
  Data(s)[0] = 1.0;
  std::fill(Data(s) + 1, Data(s) + nmax + 1, 0.0);
}

// A step's output is read by the next step of its chain only, block by block, and a step starts
// one wave after the one before; so a ring of Ring steps' storage per chain is never overwritten
// while it is read.
constexpr int32_t Ring = MaxBlocks + 1;

// A chain of node applications: nodes [first, last) added to the input series, the pure delays
// among them first as one node, then the others in order.
struct Chain {
  const double* Input = nullptr;  // padded
  double* Result = nullptr;       // padded unless the chain's result is final
  bool Delay = false;
  double DelayWork = 0.0;
  int32_t NodeCount = 0;
  std::array<int32_t, MaxStations> Nodes;  // NodeCount of them set
  // The terms of every node but the pure delays, prepared once for all chains by PrepareNodes.
  const NodeTerms* Prepared = nullptr;
  // Storage: the factors of the merged delay, and the outputs of the steps in flight,
  // min(Steps(), Ring) of them, whose zeros are set once.
  PaddedSeries* Factors = nullptr;
  PaddedSeries* Outputs = nullptr;
  std::array<Slot, Ring> Slots;
  int32_t Steps() const { return NodeCount + (Delay ? 1 : 0); }
};

// A node with more servers than the largest population never has a server free of choice: its
// factors are D^k / k! throughout, and several such delays act as one whose workload is their sum
// (the binomial theorem), so a chain adds them in one step.
bool IsPureDelay(const NetworkNode& node, int32_t nmax) { return node.ServerCount > nmax; }

void DescribeChain(const NormConstTable& t, int32_t first, int32_t last, int32_t nmax, Chain& c) {
  c.Delay = false;
  c.DelayWork = 0.0;
  c.NodeCount = 0;
  for (int32_t i = first; i < last; ++i) {
    if (IsPureDelay(t.Nodes[i], nmax)) {
      c.Delay = true;
      c.DelayWork += t.Nodes[i].Workload;
    } else {
      c.Nodes[c.NodeCount++] = i;
    }
  }
}

int32_t StoresNeeded(const Chain& c) { return std::min(c.Steps(), Ring); }

void StartStep(Chain& c, int32_t j, double scale, int32_t nmax) {
  Slot& s = c.Slots[j % Ring];
  if (c.Delay && j == 0) {
    s.Terms.f = c.Factors[0].v.data();
    PrepareNode(NetworkNode{0, c.DelayWork, nmax + 1}, scale, nmax, s.Terms);
  } else {
    s.Terms = c.Prepared[c.Nodes[j - (c.Delay ? 1 : 0)]];
  }
  s.in = j == 0 ? c.Input : c.Slots[(j - 1) % Ring].out;
  s.out = j == c.Steps() - 1 ? c.Result : Data(c.Outputs[j % Ring]);
  s.u = 0.0;
}

// Runs independent chains together. Step j of a chain works on block b at wave j + b: the tasks
// of one wave depend only on earlier waves, so their recursions run side by side, whether they
// belong to one chain or to many. Every value is formed exactly as a step-by-step run would.
void RunChains(Chain* chains, int32_t count, double scale, int32_t nmax, int32_t width) {
  const int32_t blocks = (nmax + width) / width;
  int32_t longest = 0;
  for (int32_t c = 0; c < count; ++c) {
    longest = std::max(longest, chains[c].Steps());
    // Nothing is written ahead of a series or past nmax: their zeros are set once.
    for (int32_t i = 0; i < StoresNeeded(chains[c]); ++i) Clear(chains[c].Outputs[i], nmax);
  }
  // A wave has at most one task per step of a chain, and the chains hold NodeCount steps at most.
  // Its tasks are set out in one pass: those whose recursions run side by side in the lanes of
  // the groups, their tails in rows 0, 1, ...; the others, rare, in the last rows, downwards.
  constexpr int32_t Rows = MaxStations + Lanes - 1;
  alignas(64) double tails[Rows][MaxBlock];
  RecurLanes lanes[MaxGroups];
  Slot* laneSlots[MaxStations];
  Task others[MaxStations];
  BlockArgs sums[MaxStations];
  for (int32_t wave = 0; wave < longest + blocks - 1; ++wave) {
    int32_t taskCount = 0, grouped = 0, otherCount = 0;
    for (int32_t c = 0; c < count; ++c) {
      Chain& chain = chains[c];
      const int32_t lastStep = std::min(chain.Steps() - 1, wave);
      for (int32_t j = std::max(0, wave - blocks + 1); j <= lastStep; ++j) {
        const int32_t b = wave - j;
        if (b == 0) StartStep(chain, j, scale, nmax);
        Slot& s = chain.Slots[j % Ring];
        const NodeTerms& a = s.Terms;
        const int32_t n0 = b * width;
        const int32_t n1 = std::min(n0 + width, nmax + 1);
        double* U;
        if (IsLaneTail(a, n0)) {
          RecurLanes& g = lanes[grouped / Lanes];
          const int32_t l = grouped % Lanes;
          g.src[l] = s.in + n0 - a.Head;
          g.Ratio[l] = a.Ratio;
          g.u[l] = s.u;
          laneSlots[grouped] = &s;
          U = tails[grouped++];
        } else {
          U = tails[Rows - 1 - otherCount];
          others[otherCount++] = Task{&s, n0, n1, U};
        }
        sums[taskCount++] = BlockArgs{a.f, a.Head, a.TailFactor(), s.in, U, n0, n1, s.out};
      }
    }
    const int32_t groups = (grouped + Lanes - 1) / Lanes;
    for (int32_t i = grouped; i < groups * Lanes; ++i) {
      RecurLanes& g = lanes[i / Lanes];
      g.src[i % Lanes] = Zeros;
      g.Ratio[i % Lanes] = 0.0;
      g.u[i % Lanes] = 0.0;
    }
    if (groups > 0) RecurGroups(lanes, groups, tails, width);
    for (int32_t i = 0; i < otherCount; ++i) RecurOne(others[i], width);
    // A wave always has a task; the test lets GCC see that the sums passed are set when the
    // kernel is built without clones (it warns otherwise).
    if (taskCount > 0) SumBlocks(sums, taskCount);
    for (int32_t i = 0; i < grouped; ++i) laneSlots[i]->u = lanes[i / Lanes].u[i % Lanes];
  }
}

// Block widths, as measured best: short blocks put more tasks in flight, long ones cost less to
// start (for the solve's two chains, four blocks of 64 beat eight of 32); the lower levels of the
// reduced constants have many chains and long blocks, a level of more than eight chains one
// block of every population.
constexpr int32_t SolveBlock = 64;
int32_t BlockForChains(int32_t chains, int32_t nmax) {
  if (chains <= 2) return 32;
  if (chains <= 4) return 64;
  if (chains <= 8) return 128;
  return std::min(MaxBlock, (nmax + 1 + 31) / 32 * 32);
}

// ---- Chains in lanes ---------------------------------------------------------------------
//
// A level of many short chains runs them one per lane of a vector, each chain's steps in turn:
// row m of a buffer holds one value of each of eight chains, lane l the population m - Shift[l],
// a shift of the lane's own. A step whose longest head is H forms row m of its output from the
// input rows m - H - 1 ... m - 1 alone: the output of a lane with head H_l is shifted H + 1 - H_l
// rows further than its input, so that every lane's recursion reads row m - H - 1 and its head
// terms the rows m - H_l ... m - 1 (in ascending k from the nearest). The rows above a lane's head
// carry factors of 0 and come first, so they add exact zeros ahead of the lane's first term.
// Each lane starts shifted so that all end with the same shift. Nothing moves between lanes
// while the chains run; the inputs are turned into rows once and the results back into series
// once, from whole rows.
constexpr int32_t LaneHead = 8;    // the longest head of a step in lanes
constexpr int32_t LaneSteps = 16;  // the most steps of a chain in lanes
constexpr int32_t LaneChains = 8;  // the fewest chains of a level in lanes
constexpr int32_t LaneLead = 16;   // zero rows ahead of row 0, at least LaneHead + 1
constexpr int32_t LaneRowCount = ReducedNormConsts::LaneRows - LaneLead;  // rows from row 0 on
static_assert(LaneRowCount >= MaxPopulationIndex + 1 + LaneHead * LaneSteps + Lanes);
static_assert(LaneLead >= LaneHead + 1 && LaneLead % Lanes == 0);

[[gnu::always_inline]] inline LaneIndex LaneBroadcast(int64_t x) { return LaneIndex{} + x; }

// The terms of a step of a group of eight lanes, lane by lane.
struct LaneTerms {
  Vec F[LaneHead + 1];  // F[i], 1 <= i <= H: f(H_l - i) of lane l, 0 for i > H_l
  Vec Tail;             // f(H_l), 0 for a lane that only passes its series on
  Vec Ratio;
  LaneIndex Last;  // the last row of each lane that holds a population <= N; later rows get 0
  // Every factor 0, every lane's last row last.
  void Reset(int64_t last) {
    // Vector stores: as a loop the compiler makes it a string store, which starts slowly.
    const Vec zero = Broadcast(0.0);
#pragma GCC unroll 9
    for (Vec& f : F) f = zero;
    Tail = Ratio = zero;
    Last = LaneBroadcast(last);
  }
  // Lane l applies the node a.
  void Set(int32_t l, const NodeTerms& a) {
    for (int32_t i = 1; i <= a.Head; ++i) F[i][l] = a.f[a.Head - i];
    Tail[l] = a.TailFactor();
    Ratio[l] = a.Ratio;
  }
};

// The terms of the heads up to H copied out of t, so that the stores of a kernel cannot be
// taken to change them.
template <int32_t H>
[[gnu::always_inline]] inline void CopyTerms(const LaneTerms& t, Vec* F, Vec& tail, Vec& ratio, LaneIndex& last) {
#pragma GCC unroll 8
  for (int32_t i = 1; i <= H; ++i) F[i] = t.F[i];
  tail = t.Tail;
  ratio = t.Ratio;
  last = t.Last;
}

// One step of a group of eight lanes. Set whole before the step.
struct LaneStep {
  const double* in;  // row 0 of the input
  double* out;       // row 0 of the output
  LaneTerms T;
};
// The lanes of a where mask is set (all ones), of b elsewhere.
[[gnu::always_inline]] inline Vec Select(LaneIndex mask, Vec a, Vec b) {
  return reinterpret_cast<Vec>((reinterpret_cast<LaneIndex>(a) & mask) | (reinterpret_cast<LaneIndex>(b) & ~mask));
}

// One row of a group's output from the input rows x (row m - H - 1) ... x + H rows.
template <int32_t H>
[[gnu::always_inline]] inline Vec LaneRow(const double* x, const Vec* F, Vec ratio, Vec tail, Vec& u) {
  Vec sum = F[H] * Load(x + H * Lanes);
#pragma GCC unroll 8
  for (int32_t i = H - 1; i >= 1; --i) sum += F[i] * Load(x + i * Lanes);
  u = ratio * u + Load(x);
  return sum + tail * u;
}

// rows rows of the output of G groups, H the longest head of the step.
template <int32_t H, int32_t G>
[[gnu::always_inline]] inline void RunLaneStepOf(const LaneStep* s, int32_t unmasked, int32_t rows) {
  // Copied out, so that the stores cannot be taken to change them.
  Vec F[G][H + 1], tail[G], ratio[G], u[G];
  LaneIndex last[G];
  const double* in[G];
  double* out[G];
#pragma GCC unroll 2
  for (int32_t q = 0; q < G; ++q) {
    CopyTerms<H>(s[q].T, F[q], tail[q], ratio[q], last[q]);
    in[q] = s[q].in - (H + 1) * Lanes;
    out[q] = s[q].out;
    u[q] = Broadcast(0.0);
  }
  // Rows up to every lane's last take no mask.
  int32_t m = 0;
  for (; m < unmasked; ++m) {
#pragma GCC unroll 2
    for (int32_t q = 0; q < G; ++q) {
      const Vec sum = LaneRow<H>(in[q] + m * Lanes, F[q], ratio[q], tail[q], u[q]);
      std::memcpy(out[q] + m * Lanes, &sum, sizeof sum);
    }
  }
  LaneIndex row = LaneBroadcast(m);
  for (; m < rows; ++m) {
#pragma GCC unroll 2
    for (int32_t q = 0; q < G; ++q) {
      const Vec sum = reinterpret_cast<Vec>(reinterpret_cast<LaneIndex>(LaneRow<H>(in[q] + m * Lanes, F[q], ratio[q], tail[q], u[q])) & (row <= last[q]));
      std::memcpy(out[q] + m * Lanes, &sum, sizeof sum);
    }
    row += 1;
  }
}

template <int32_t H>
[[gnu::always_inline]] inline void RunLaneStepWithHead(const LaneStep* s, int32_t groups, int32_t unmasked, int32_t rows) {
  if (groups == 2) {
    RunLaneStepOf<H, 2>(s, unmasked, rows);
  } else {
    RunLaneStepOf<H, 1>(s, unmasked, rows);
  }
}

// groups (1 or 2) groups of lanes, head the longest head of their lanes (1..LaneHead); the rows
// below unmasked hold populations <= N in every lane.
TORV_KERNEL void RunLaneStep(const LaneStep* s, int32_t groups, int32_t head, int32_t unmasked, int32_t rows) {
  static_assert(LaneHead == 8);
  switch (head) {
    case 1: RunLaneStepWithHead<1>(s, groups, unmasked, rows); break;
    case 2: RunLaneStepWithHead<2>(s, groups, unmasked, rows); break;
    case 3: RunLaneStepWithHead<3>(s, groups, unmasked, rows); break;
    case 4: RunLaneStepWithHead<4>(s, groups, unmasked, rows); break;
    case 5: RunLaneStepWithHead<5>(s, groups, unmasked, rows); break;
    case 6: RunLaneStepWithHead<6>(s, groups, unmasked, rows); break;
    case 7: RunLaneStepWithHead<7>(s, groups, unmasked, rows); break;
    default: RunLaneStepWithHead<8>(s, groups, unmasked, rows); break;
  }
}

// Rows 0 ... of buf: lane l of row m is src[l](m - shift[l]), 0 outside 0..N (the series are
// padded); returns the rows written, a whole number of vectors.
TORV_KERNEL int32_t SeriesToLanes(const std::array<const double*, Lanes>& src, const int32_t* shift, int32_t N,
                                  double* buf) {
  int32_t top = 0;
  for (int32_t l = 0; l < Lanes; ++l) top = std::max(top, shift[l]);
  int32_t r0 = 0;
  for (; r0 <= N + top; r0 += Lanes) {
    Vec v[Lanes];
#pragma GCC unroll 8
    for (int32_t l = 0; l < Lanes; ++l) {
      const int32_t n = r0 - shift[l];
      v[l] = n + Lanes <= 0 || n > N ? Broadcast(0.0) : Load(src[l] + n);
    }
    Transpose(v);  // v[p][l] = src[l](r0 + p - shift[l])
#pragma GCC unroll 8
    for (int32_t p = 0; p < Lanes; ++p) std::memcpy(buf + (r0 + p) * Lanes, &v[p], sizeof v[p]);
  }
  return r0;
}

// out(n0 + p) = v[p] for the p with 0 <= n0 + p <= N.
[[gnu::noinline]] void StoreInside(double* out, int32_t n0, int32_t N, const Vec& v) {
  for (int32_t p = 0; p < Lanes; ++p)
    if (n0 + p >= 0 && n0 + p <= N) out[n0 + p] = v[p];
}

// dst[l](n) = lane l of row shift[l] + n, n = 0..N, for the lanes whose dst is set; nothing is
// written outside 0..N. From whole rows when every shift is the same.
TORV_KERNEL void LanesToSeries(const double* buf, const int32_t* shift, int32_t N,
                               const std::array<double*, Lanes>& dst) {
  int32_t lo = shift[0], hi = shift[0];
  for (int32_t l = 1; l < Lanes; ++l) lo = std::min(lo, shift[l]), hi = std::max(hi, shift[l]);
  if (lo == hi) {
    for (int32_t n0 = 0; n0 <= N; n0 += Lanes) {
      Vec v[Lanes];
#pragma GCC unroll 8
      for (int32_t p = 0; p < Lanes; ++p) v[p] = Load(buf + (lo + n0 + p) * Lanes);
      Transpose(v);  // v[l][p]: lane l of population n0 + p
#pragma GCC unroll 8
      for (int32_t l = 0; l < Lanes; ++l) {
        if (dst[l] != nullptr) StoreUpTo(dst[l], n0, N + 1, v[l]);
      }
    }
    return;
  }
  for (int32_t r0 = lo / Lanes * Lanes; r0 <= hi + N; r0 += Lanes) {
    Vec v[Lanes];
#pragma GCC unroll 8
    for (int32_t p = 0; p < Lanes; ++p) v[p] = Load(buf + (r0 + p) * Lanes);
    Transpose(v);  // v[l][p]: lane l of row r0 + p, its population r0 + p - shift[l]
#pragma GCC unroll 8
    for (int32_t l = 0; l < Lanes; ++l) {
      const int32_t n0 = r0 - shift[l];
      if (dst[l] == nullptr || n0 + Lanes - 1 < 0 || n0 > N) continue;
      if (n0 >= 0 && n0 + Lanes - 1 <= N) {
        std::memcpy(dst[l] + n0, &v[l], sizeof v[l]);
      } else {
        StoreInside(dst[l], n0, N, v[l]);
      }
    }
  }
}

// A node whose head fits a step in lanes.
bool HeadFitsLanes(const NodeTerms& a) { return a.Tail && a.Head <= LaneHead; }

// Whether count chains of steps steps in all, none longer than LaneSteps, are worth running in
// lanes: chains of one step mostly would turn into rows and back for that step alone, and the
// waves do better.
bool LanesPayOff(int32_t steps, int32_t count) { return count >= LaneChains && 2 * steps >= 3 * count; }

// Chains without pure delays whose heads fit a step in lanes.
bool HeadsFitLanes(const Chain* chains, int32_t count) {
  for (int32_t c = 0; c < count; ++c) {
    const Chain& chain = chains[c];
    if (chain.Delay) return false;
    for (int32_t j = 0; j < chain.NodeCount; ++j) {
      const NodeTerms& a = chain.Prepared[chain.Nodes[j]];
      if (!HeadFitsLanes(a)) return false;
    }
  }
  return true;
}

// The chains a level can run in lanes: short, without pure delays, heads that fit.
bool FitsLanes(const Chain* chains, int32_t count) {
  int32_t steps = 0;
  for (int32_t c = 0; c < count; ++c) {
    if (chains[c].Steps() > LaneSteps) return false;
    steps += chains[c].Steps();
  }
  return LanesPayOff(steps, count) && HeadsFitLanes(chains, count);
}

// A buffer of rows. The next step reads its input at most LaneHead rows past those written
// (a lane's shift grows by LaneHead at most per step), so these rows are cleared.
struct LaneBuffer {
  double* Row0;
  void Wrote(int32_t written) const { ZeroVectors(Row0 + written * Lanes, (LaneHead + 1) * Lanes); }
};
static_assert(LaneRowCount >= MaxPopulationIndex + 1 + LaneHead * LaneSteps + LaneHead + 1);

// The rows a level in lanes leaves for the next one instead of its results: when every result
// of the level is the outside of a range of the next (chain k's, of range k), which runs in
// lanes too, the range in lane l of group g starts lane l of the next level's groups 2 g and
// 2 g + 1 (its two chains) as it is, shifts and all.
struct LaneCarry {
  int32_t Groups = 0;
  int32_t Buffer[2];        // the work buffer holding each group's rows
  int32_t Shift[2][Lanes];  // the shift of each lane
  int32_t Range[2][Lanes];  // and its range, -1 for none
};
constexpr int32_t CarriedGroups = 2;  // the most groups a level leaves in rows

// Runs the chains (FitsLanes) eight to a group, two groups at a time. Every value is formed as
// the step-by-step run of RunChains forms it. With in, the chains' inputs are in its rows (the
// chains two per range, as the level before made them); with keep, the results stay in rows
// for the next level (at most CarriedGroups groups), described in *kept.
void RunChainsInLanes(const Chain* chains, int32_t count, int32_t nmax, ReducedNormConsts::LaneBuffer* work,
                      const LaneCarry& in, bool keep, LaneCarry* kept) {
  constexpr int32_t Buffers = ReducedNormConsts::LaneBuffers;
  LaneBuffer buffers[Buffers];
  for (int32_t b = 0; b < Buffers; ++b) buffers[b] = LaneBuffer{work[b].Rows.data()->data() + LaneLead * Lanes};
  // The buffers free for work: those not holding the rows of the level before.
  int32_t free[Buffers];
  int32_t freeCount = 0;
  for (int32_t b = 0; b < Buffers; ++b) {
    bool held = false;
    for (int32_t g = 0; g < in.Groups; ++g) held |= in.Buffer[g] == b;
    if (held) continue;
    ZeroVectors(work[b].Rows.data()->data(), LaneLead * Lanes);
    free[freeCount++] = b;
  }
  // The chains of each group's lanes (none for a lane without a chain).
  const bool carried = in.Groups > 0;
  const int32_t groups = carried ? 2 * in.Groups : (count + Lanes - 1) / Lanes;
  const auto chainOf = [&](int32_t group, int32_t l) -> const Chain* {
    const int32_t range = carried ? in.Range[group / 2][l] : -1;
    const int32_t c = carried ? (range < 0 ? count : 2 * range + group % 2) : group * Lanes + l;
    return c < count ? &chains[c] : nullptr;
  };
  if (kept != nullptr) kept->Groups = 0;
  for (int32_t first = 0; first < groups; first += 2) {
    const int32_t pair = std::min(2, groups - first);
    int32_t steps = 0;
    for (int32_t q = 0; q < pair; ++q)
      for (int32_t l = 0; l < Lanes; ++l)
        if (const Chain* c = chainOf(first + q, l)) steps = std::max(steps, c->Steps());
    // The heads of every step, and the longest of each step.
    int32_t heads[LaneSteps][2][Lanes];
    int32_t longest[LaneSteps];
    for (int32_t j = 0; j < steps; ++j) {
      longest[j] = 1;
      for (int32_t q = 0; q < pair; ++q) {
        for (int32_t l = 0; l < Lanes; ++l) {
          const Chain* c = chainOf(first + q, l);
          heads[j][q][l] = c != nullptr && j < c->Steps() ? c->Prepared[c->Nodes[j]].Head : 1;
          longest[j] = std::max(longest[j], heads[j][q][l]);
        }
      }
    }
    // A group alone runs two of its steps at once, the second reading the rows the first has
    // written, so that the recursion of one overlaps the other's; the two share a longest head.
    const bool twoSteps = pair == 1;
    if (twoSteps) {
      for (int32_t j = 0; j + 1 < steps; j += 2) longest[j] = longest[j + 1] = std::max(longest[j], longest[j + 1]);
    }
    // Each group's work buffers, and the buffer its rows are in.
    const int32_t perGroup = twoSteps ? 3 : 2;
    int32_t own[2][3];
    int32_t current[2];
    int32_t shift[2][Lanes] = {};
    for (int32_t q = 0; q < pair; ++q)
      for (int32_t i = 0; i < perGroup; ++i) own[q][i] = free[q * perGroup + i];
    if (carried) {
      // The rows of the level before, shifted as they were left.
      for (int32_t q = 0; q < pair; ++q) {
        current[q] = in.Buffer[(first + q) / 2];
        std::copy_n(in.Shift[(first + q) / 2], Lanes, shift[q]);
      }
    } else {
      // Each lane starts shifted so that all end with the same shift, and the results come out
      // of whole rows.
      int32_t end = 0;
      for (int32_t q = 0; q < pair; ++q) {
        for (int32_t l = 0; l < Lanes; ++l) {
          for (int32_t j = 0; j < steps; ++j) shift[q][l] -= longest[j] + 1 - heads[j][q][l];
          end = std::max(end, -shift[q][l]);
        }
      }
      for (int32_t q = 0; q < pair; ++q) {
        std::array<const double*, Lanes> src;
        for (int32_t l = 0; l < Lanes; ++l) {
          shift[q][l] += end;
          const Chain* c = chainOf(first + q, l);
          src[l] = c != nullptr ? c->Input : Zeros + Lead;
        }
        current[q] = own[q][0];
        const LaneBuffer& b = buffers[current[q]];
        b.Wrote(SeriesToLanes(src, shift[q], nmax, b.Row0));
      }
    }
    // A work buffer of group q other than its input and not excluded.
    const auto another = [&](int32_t q, int32_t input, int32_t excluded) {
      for (int32_t i = 0; i < perGroup; ++i)
        if (own[q][i] != input && own[q][i] != excluded) return own[q][i];
      return own[q][0];  // not reached: a group has a buffer beyond its input and one other
    };
    // Step j of group q, from the rows in to the rows out.
    int32_t rows = 0, unmasked = LaneRowCount;
    const auto setStep = [&](int32_t q, int32_t j, LaneStep& s, int32_t input, int32_t output) {
      const int32_t head = longest[j];
      s.T.Reset(0);
      for (int32_t l = 0; l < Lanes; ++l) {
        const Chain* c = chainOf(first + q, l);
        const int32_t h = heads[j][q][l];
        if (c != nullptr && j < c->Steps()) {
          s.T.Set(l, c->Prepared[c->Nodes[j]]);
        } else {
          s.T.F[1][l] = 1.0;  // the series passed on as it is: f(0) = 1 alone
        }
        shift[q][l] += head + 1 - h;
        s.T.Last[l] = shift[q][l] + nmax;
        rows = std::max(rows, shift[q][l] + nmax + 1);
        unmasked = std::min(unmasked, shift[q][l] + nmax + 1);
      }
      s.in = buffers[input].Row0;
      s.out = buffers[output].Row0;
    };
    for (int32_t j = 0; j < steps;) {
      LaneStep step[2];
      rows = 0, unmasked = LaneRowCount;
      if (twoSteps && j + 1 < steps) {
        // The input, the first step's output, the second's: three buffers.
        const int32_t input = current[0], mid = another(0, input, -1), output = another(0, input, mid);
        setStep(0, j, step[0], input, mid);
        setStep(0, j + 1, step[1], mid, output);
        RunLaneStep(step, 2, longest[j], unmasked, rows);
        buffers[mid].Wrote(rows);
        buffers[output].Wrote(rows);
        current[0] = output;
        j += 2;
      } else {
        int32_t output[2];
        for (int32_t q = 0; q < pair; ++q) {
          output[q] = another(q, current[q], -1);
          setStep(q, j, step[q], current[q], output[q]);
        }
        RunLaneStep(step, pair, longest[j], unmasked, rows);
        for (int32_t q = 0; q < pair; ++q) {
          current[q] = output[q];
          buffers[current[q]].Wrote(rows);
        }
        j += 1;
      }
    }
    for (int32_t q = 0; q < pair; ++q) {
      if (keep) {
        LaneCarry& k = *kept;
        k.Buffer[k.Groups] = current[q];
        std::copy_n(shift[q], Lanes, k.Shift[k.Groups]);
        for (int32_t l = 0; l < Lanes; ++l) {
          const Chain* c = chainOf(first + q, l);
          k.Range[k.Groups][l] = c != nullptr ? static_cast<int32_t>(c - chains) : -1;
        }
        ++k.Groups;
        continue;
      }
      std::array<double*, Lanes> dst{};
      for (int32_t l = 0; l < Lanes; ++l)
        if (const Chain* c = chainOf(first + q, l)) dst[l] = c->Result;
      LanesToSeries(buffers[current[q]].Row0, shift[q], nmax, dst);
    }
  }
}

// ---- Steps along the lanes ------------------------------------------------------------------
//
// A level of few long chains runs consecutive steps of a chain in consecutive lanes: at time t,
// lane j forms its step's value of the population t - D[j], from row R(t') of what the lane
// before it (or, for the first lane of a run, the run's input) gave at the times t' < t. As in
// the chains in lanes, a lane of head H_j is D[j] - D[j - 1] = C - H_j times behind the lane
// before it, so that every lane's recursion reads R(t - C) and its head terms the rows up to
// R(t - C + H), those above its own head with factors of 0. C is H + 1 and some slack, so that
// the dependence of a row on the row before it does not wait on the whole sum.
constexpr int32_t AlongChains = 4;   // the most chains of a level along the lanes
constexpr int32_t AlongBuffers = 4;  // the rows R and the outputs of each of two groups
static_assert(AlongBuffers <= ReducedNormConsts::LaneBuffers);
// Times between a lane and the next beyond the head, with one group and with two (whose rows
// interleave, so that each waits less on its own).
constexpr int32_t AlongSlack[2] = {5, 2};
static_assert(LaneHead + 1 + AlongSlack[0] <= LaneLead && LaneHead + 1 + AlongSlack[1] <= LaneLead);
static_assert(LaneRowCount >= MaxPopulationIndex + 1 + Lanes * (LaneHead + AlongSlack[0]));

struct AlongGroup {
  double* R;    // row 0 of the rows R(t); the rows ahead of it are 0
  double* Out;  // row 0 of the outputs of the lanes, one row per time
  LaneTerms T;  // Last: the last time of each lane with a population <= N; -1 for a lane unused
  LaneIndex Next;  // lane j of R(t) is lane Next[j] of the outputs, or of the inputs from 8 on
  int32_t Starts;  // the lanes that start a run, and their inputs (padded series)
  std::array<int32_t, Lanes> StartLane;
  std::array<const double*, Lanes> Input;
};

template <int32_t H, int32_t G>
[[gnu::always_inline]] inline void RunAlongOf(const AlongGroup* g, int32_t C, int32_t N, int32_t unmasked,
                                              int32_t rows) {
  Vec F[G][H + 1], tail[G], ratio[G], u[G];
  LaneIndex last[G], next[G], second[G];
  double* R[G];
  double* out[G];
  const double* input[G][2];
  bool twoStarts[G];
#pragma GCC unroll 2
  for (int32_t q = 0; q < G; ++q) {
    CopyTerms<H>(g[q].T, F[q], tail[q], ratio[q], last[q]);
    next[q] = g[q].Next;
    R[q] = g[q].R;
    out[q] = g[q].Out;
    u[q] = Broadcast(0.0);
    // Loads placed so that the lane of a run's start holds the population t.
    for (int32_t i = 0; i < g[q].Starts; ++i) input[q][i] = g[q].Input[i] - g[q].StartLane[i];
    twoStarts[q] = g[q].Starts == 2;
    for (int32_t l = 0; l < Lanes; ++l) second[q][l] = twoStarts[q] && l >= g[q].StartLane[1] ? -1 : 0;
  }
  LaneIndex time = LaneBroadcast(0);
  for (int32_t t = 0; t < rows; ++t) {
#pragma GCC unroll 2
    for (int32_t q = 0; q < G; ++q) {
      Vec sum = LaneRow<H>(R[q] + (t - C) * Lanes, F[q], ratio[q], tail[q], u[q]);
      if (t >= unmasked) sum = reinterpret_cast<Vec>(reinterpret_cast<LaneIndex>(sum) & (time <= last[q]));
      std::memcpy(out[q] + t * Lanes, &sum, sizeof sum);
      // The inputs of the runs at the population t (0 past N), each in the lane it starts.
      Vec x = Broadcast(0.0);
      if (t <= N) {
        x = Load(input[q][0] + t);
        if (twoStarts[q]) x = Select(second[q], Load(input[q][1] + t), x);
      }
#if defined(__clang__)
      Vec r;
      for (int32_t l = 0; l < Lanes; ++l) r[l] = next[q][l] < Lanes ? sum[next[q][l]] : x[next[q][l] - Lanes];
#else
      const Vec r = __builtin_shuffle(sum, x, next[q]);
#endif
      std::memcpy(R[q] + t * Lanes, &r, sizeof r);
    }
    time += 1;
  }
}

template <int32_t H>
[[gnu::always_inline]] inline void RunAlongWithHead(const AlongGroup* g, int32_t groups, int32_t C, int32_t N,
                                                    int32_t unmasked, int32_t rows) {
  if (groups == 2) {
    RunAlongOf<H, 2>(g, C, N, unmasked, rows);
  } else {
    RunAlongOf<H, 1>(g, C, N, unmasked, rows);
  }
}

// rows times of groups (1 or 2) groups, head the longest head of their lanes; every lane holds a
// population <= N at the times below unmasked.
TORV_KERNEL void RunAlong(const AlongGroup* g, int32_t groups, int32_t head, int32_t C, int32_t N,
                          int32_t unmasked, int32_t rows) {
  static_assert(LaneHead == 8);
  switch (head) {
    case 1: RunAlongWithHead<1>(g, groups, C, N, unmasked, rows); break;
    case 2: RunAlongWithHead<2>(g, groups, C, N, unmasked, rows); break;
    case 3: RunAlongWithHead<3>(g, groups, C, N, unmasked, rows); break;
    case 4: RunAlongWithHead<4>(g, groups, C, N, unmasked, rows); break;
    case 5: RunAlongWithHead<5>(g, groups, C, N, unmasked, rows); break;
    case 6: RunAlongWithHead<6>(g, groups, C, N, unmasked, rows); break;
    case 7: RunAlongWithHead<7>(g, groups, C, N, unmasked, rows); break;
    default: RunAlongWithHead<8>(g, groups, C, N, unmasked, rows); break;
  }
}

// The chains a level can run along the lanes: without pure delays, heads that fit.
bool FitsAlong(const Chain* chains, int32_t count) { return HeadsFitLanes(chains, count); }

// Runs count chains (FitsAlong, at most 4 of them) in passes over every population, each
// pass up to two groups of eight lanes: a chain's steps are spread evenly over the passes, each
// pass taking the next run of them; the run ends in the chain's result or in one of its two
// outputs, which the next pass starts from. Every value is formed as RunChains forms it.
void RunChainsAlong(Chain* chains, int32_t count, int32_t nmax, ReducedNormConsts::LaneBuffer* work) {
  // The fewest passes whose runs fit: each chain's steps spread over them, the runs of a pass
  // packed in order into the groups.
  int32_t total = 0, longest = 0;
  for (int32_t c = 0; c < count; ++c) total += chains[c].Steps(), longest = std::max(longest, chains[c].Steps());
  const auto runLength = [&](int32_t c, int32_t passes, int32_t p) {
    const int32_t steps = chains[c].Steps();
    return steps / passes + (p < steps % passes ? 1 : 0);
  };
  // groupOf[c]: the group of chain c's runs in every pass (the same in each, as the runs shrink).
  int32_t passes = std::max((total + 2 * Lanes - 1) / (2 * Lanes), (longest + Lanes - 1) / Lanes);
  int32_t groupOf[2 * Lanes] = {};
  for (;; ++passes) {
    int32_t used[2] = {0, 0}, runs[2] = {0, 0}, q = 0;
    bool fits = true;
    for (int32_t c = 0; c < count && fits; ++c) {
      const int32_t len = runLength(c, passes, 0);
      if (used[q] + len > Lanes || runs[q] == 2) ++q;
      if (q > 1) fits = false;
      else used[q] += len, ++runs[q], groupOf[c] = q;
    }
    if (fits) break;
  }
  const int32_t groups = groupOf[count - 1] + 1;
  for (int32_t c = 0; c < count; ++c)
    for (int32_t i = 0; i < StoresNeeded(chains[c]); ++i) Clear(chains[c].Outputs[i], nmax);
  AlongGroup g[2];
  for (int32_t q = 0; q < groups; ++q) {
    double* rRows = work[2 * q].Rows.data()->data();
    ZeroVectors(rRows, LaneLead * Lanes);
    g[q].R = rRows + LaneLead * Lanes;
    g[q].Out = work[2 * q + 1].Rows.data()->data() + LaneLead * Lanes;
  }
  int32_t done[2 * Lanes] = {};
  const double* current[2 * Lanes];
  for (int32_t c = 0; c < count; ++c) current[c] = chains[c].Input;
  for (int32_t p = 0; p < passes; ++p) {
    int32_t head = 1;
    for (int32_t c = 0; c < count; ++c)
      for (int32_t j = 0; j < runLength(c, passes, p); ++j)
        head = std::max(head, chains[c].Prepared[chains[c].Nodes[done[c] + j]].Head);
    const int32_t C = head + 1 + (groups == 2 ? AlongSlack[1] : AlongSlack[0]);
    int32_t delay[2][Lanes];
    int32_t rows = 0, unmasked = LaneRowCount;
    // The lane and time lag of the last step of each chain's run.
    int32_t endLane[2 * Lanes], endGroup[2 * Lanes];
    int32_t lane[2] = {0, 0};
    for (int32_t q = 0; q < groups; ++q) {
      AlongGroup& a = g[q];
      a.T.Reset(-1);
      a.Starts = 0;
      for (int32_t l = 0; l < Lanes; ++l) a.Next[l] = l == 0 ? 0 : l - 1;
    }
    for (int32_t c = 0; c < count; ++c) {
      const int32_t len = runLength(c, passes, p);
      if (len == 0) continue;
      const int32_t q = groupOf[c];
      AlongGroup& a = g[q];
      for (int32_t j = 0; j < len; ++j) {
        const int32_t l = lane[q]++;
        const NodeTerms& terms = chains[c].Prepared[chains[c].Nodes[done[c] + j]];
        const int32_t h = terms.Head;
        a.T.Set(l, terms);
        if (j == 0) {
          a.Next[l] = Lanes + l;
          a.StartLane[a.Starts] = l;
          a.Input[a.Starts++] = current[c];
          delay[q][l] = C - h;
        } else {
          delay[q][l] = delay[q][l - 1] + C - h;
        }
        a.T.Last[l] = nmax + delay[q][l];
        rows = std::max(rows, nmax + delay[q][l] + 1);
        unmasked = std::min(unmasked, nmax + delay[q][l] + 1);
      }
      endLane[c] = lane[q] - 1;
      endGroup[c] = q;
    }
    RunAlong(g, groups, head, C, nmax, unmasked, rows);
    // The runs' results, those of a group in one sweep over its rows.
    const double* from[2][2];
    double* to[2][2];
    int32_t ends[2] = {0, 0};
    for (int32_t c = 0; c < count; ++c) {
      const int32_t len = runLength(c, passes, p);
      if (len == 0) continue;
      done[c] += len;
      double* result = done[c] == chains[c].Steps() ? chains[c].Result : Data(chains[c].Outputs[p % 2]);
      const int32_t q = endGroup[c], l = endLane[c];
      from[q][ends[q]] = g[q].Out + delay[q][l] * Lanes + l;
      to[q][ends[q]++] = result;
      current[c] = result;
    }
    for (int32_t q = 0; q < groups; ++q) {
      if (ends[q] == 2) {
        for (int32_t n = 0; n <= nmax; ++n) {
          to[q][0][n] = from[q][0][n * Lanes];
          to[q][1][n] = from[q][1][n * Lanes];
        }
      } else {
        for (int32_t n = 0; n <= nmax; ++n) to[q][0][n] = from[q][0][n * Lanes];
      }
    }
  }
}

bool IsNormal(double v) { return std::isfinite(v) && v >= DBL_MIN; }

// Where the node range [lo, hi) splits in two: the solve's halves and every level of the reduced
// constants split here, so that the first level of the latter is the former's halves.
int32_t SplitPoint(int32_t lo, int32_t hi) { return lo + (hi - lo) / 2; }

// out(k) = in(k) x 2^(k shift), k = 0..n (out may be in): exact wherever the result is a normal
// double. x 2^e is ldexp(x, e) exactly (both the correctly rounded product) while 2^e is a normal
// double; e = k shift runs from shift to n shift, so one test of its ends covers every k.
void TimesPowersOfTwo(const double* in, int32_t n, int32_t shift, double* out) {
  auto exact = [](int32_t e) { return e >= DBL_MIN_EXP - 1 && e < DBL_MAX_EXP; };
  auto power = [](int32_t e) { return std::bit_cast<double>(static_cast<uint64_t>(e + 1023) << 52); };
  out[0] = in[0];
  if (exact(shift) && exact(n * shift)) {
    for (int32_t k = 1; k <= n; ++k) out[k] = in[k] * power(k * shift);
  } else {
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t e = k * shift;
      out[k] = exact(e) ? in[k] * power(e) : std::ldexp(in[k], e);
    }
  }
}

}  // namespace

void SolveNetwork(NormConstTable& t) {
  t.Status = SolveStatus::Ok;
  t.Scale = 1.0;
  t.HalfScale = 0.0;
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
  const int32_t half = SplitPoint(0, t.NodeCount);
  PaddedSeries empty;
  PaddedSeries first;
  PaddedSeries second;
  PaddedSeries delayFactors[2];
  PaddedSeries outputs[2 * Ring];
  // The terms of every node that is not a pure delay, prepared at once, their factors packed.
  NodeTerms prepared[MaxStations];
  int32_t queues[MaxStations];
  int32_t queueCount = 0;
  double factors[MaxStations * (MaxPopulationIndex + 2)];
  for (int32_t i = 0, used = 0; i < t.NodeCount; ++i) {
    if (IsPureDelay(t.Nodes[i], n)) continue;
    prepared[i].f = factors + used;
    used += std::min(t.Nodes[i].ServerCount, n) + 2;
    queues[queueCount++] = i;
  }
  PrepareNodes(t.Nodes.data(), queues, queueCount, scale0, n, prepared);
  SetEmptyNetwork(empty, n);
  Clear(first, n);
  Clear(second, n);
  Chain chains[2];
  DescribeChain(t, half, t.NodeCount, n, chains[0]);
  chains[0].Input = Data(empty);
  chains[0].Result = Data(second);
  DescribeChain(t, 0, half, n, chains[1]);
  chains[1].Input = Data(empty);
  chains[1].Result = Data(first);
  for (int32_t c = 0; c < 2; ++c) {
    chains[c].Prepared = prepared;
    chains[c].Factors = delayFactors + c;
    chains[c].Outputs = outputs + c * Ring;
  }
  if (FitsAlong(chains, half == 0 ? 1 : 2)) {
    ReducedNormConsts::LaneBuffer laneWork[AlongBuffers];
    RunChainsAlong(chains, half == 0 ? 1 : 2, n, laneWork);
  } else {
    RunChains(chains, half == 0 ? 1 : 2, scale0, n, SolveBlock);
  }
  if (half == 0) {
    std::copy_n(Data(second), n + 1, t.Scaled.begin());
  } else {
    std::copy_n(Data(second), n + 1, t.Halves[0].begin());
    std::copy_n(Data(first), n + 1, t.Halves[1].begin());
    t.HalfScale = scale0;
    // g(m) = sum over k = 0..m of first(k) second(m - k), ascending k; first(0) = 1.
    SumBlock(BlockArgs{Data(first), n + 1, 0.0, Data(second), Zeros, 0, n + 1, t.Scaled.data()});
  }

  // Then move the scale by a power of two so that Scaled[MaxN] is near 1. The constants are
  // log-concave in n (the cycle rate never falls as items are added), so every Scaled[n] is then
  // at least about 2^(-MaxN/2), and at most the peak of the concave bump, far inside the range;
  // products of two constants (the station measures) stay in range as well.
  const int32_t shift = -static_cast<int32_t>(std::lround(std::log2(t.Scaled[n]) / n));
  TimesPowersOfTwo(t.Scaled.data(), n, shift, t.Scaled.data());
  t.Scale = std::ldexp(scale0, -shift);

  bool normal = true;
  for (int32_t k = 1; k <= n; ++k) normal &= IsNormal(t.Scaled[k]);
  if (!normal) t.Status = SolveStatus::OutOfRange;
  // A workload below the scale by more than the double exponent range would lose its digits.
  for (int32_t i = 0; i < t.NodeCount; ++i) {
    if (!IsNormal(t.Nodes[i].Workload / t.Scale)) t.Status = SolveStatus::OutOfRange;
  }
  // Ratio() divides by the scale: workloads at the bottom of the double range (subnormal) would
  // give rates beyond it.
  if (!IsNormal(t.Scale) || !IsNormal(1.0 / t.Scale)) t.Status = SolveStatus::OutOfRange;
}

namespace {

// The factors f(0..min(c, N)) of node k, as ComputeReducedNormConsts leaves them.
double* NodeFactors(ReducedNormConsts& r, int32_t k) { return r.Work[4 * MaxStations + k].v.data(); }
const double* NodeFactors(const ReducedNormConsts& r, int32_t k) { return r.Work[4 * MaxStations + k].v.data(); }

// Bounds, in log2, on the values a chain of node applications forms, to tell whether every one
// of them is a normal double (or exactly 0). A node of c servers and ratio r = D / c has
// f(k) >= r^k for every k and f(c) = r^c c^c / c!, so a series that contains it has
// g(m) >= r^m, and >= r^m c^c / c! from m = c on (all m items at that node; g(0) = 1).

// log2(c^c / c!) for c up to LaneHead; beyond, 0 (a bound below).
double FillLift(int32_t c) {
  static const std::array<double, LaneHead + 1> lift = [] {
    std::array<double, LaneHead + 1> a{};
    double factorial = 1.0;
    for (int32_t k = 1; k <= LaneHead; ++k) {
      factorial *= k;
      a[k] = k * std::log2(static_cast<double>(k)) - std::log2(factorial);
    }
    return a;
  }();
  return c <= LaneHead ? lift[c] : 0.0;
}

// g(m) >= 2^(m Slope) below From and 2^(m Slope + Lift) from From on.
struct SeriesBound {
  double Slope = 0.0, Lift = 0.0;
  int32_t From = 0;
  // A bound below log2 g(m) for every m in 0..T.
  double LeastUpTo(int32_t T) const {
    if (Slope >= 0.0) return 0.0;
    if (T < From) return T * Slope;
    return std::min((From - 1) * Slope, T * Slope + Lift);
  }
};

// Whether the chain of nodes [first, last) (the pure delays at N first, as one node) forms only
// normal values or exact zeros at the populations 0..N in the scale 2^exponent. perServer[i]:
// log2(D / c) of node i; top: a bound above log2 G(n), n <= N, in the scale.
bool ChainStaysNormal(const NormConstTable& t, int32_t first, int32_t last, int32_t N, int32_t exponent,
                      const double* perServer, double top) {
  constexpr double Floor = DBL_MIN_EXP - 1 + 2;  // 2 bits for the rounding of every value
  constexpr double Ceiling = DBL_MAX_EXP - 1 - 2;
  double low = 0.0, high = top + 8;  // a factor in the making is f(k) k <= f(k) N, N < 2^8
  SeriesBound series;                // of the series so far, none while it is the empty network
  bool empty = true;
  double delay = 0.0;
  for (int32_t i = first; i < last; ++i)
    if (IsPureDelay(t.Nodes[i], N)) delay += t.Nodes[i].Workload;
  if (delay > 0.0) {
    // f(k) = d^k / k! >= (d / N)^k for k <= N, the first step of the chain.
    series.Slope = std::log2(delay / N) - exponent;
    low = std::min(low, N * series.Slope);
    empty = false;
  }
  for (int32_t i = first; i < last; ++i) {
    const NetworkNode& node = t.Nodes[i];
    if (IsPureDelay(node, N)) continue;
    const int32_t c = std::max(node.ServerCount, 1);
    const double slope = perServer[i] - exponent;
    const double fill = c * slope + FillLift(c);  // log2 f(c)
    low = std::min(low, std::min(c, N) * slope);  // the factors
    high = std::max(high, top - fill);             // U(n) <= G(n) / f(c)
    if (empty) {
      // The node's own factors: U(n) = r^(n - c), f(c) U(n).
      if (N >= c) low = std::min({low, (N - c) * slope, fill + std::min(0.0, (N - c) * slope)});
    } else {
      // f(k) g(n - k), k < c. From From on, LeastUpTo is the least of a constant and a line, so
      // k slope + LeastUpTo(N - k) is concave in k and least at the ends.
      const int32_t lastTerm = std::min(c - 1, N);
      if (N - lastTerm >= series.From) {
        low = std::min({low, series.LeastUpTo(N), lastTerm * slope + series.LeastUpTo(N - lastTerm)});
      } else {
        for (int32_t k = 0; k <= lastTerm; ++k) low = std::min(low, k * slope + series.LeastUpTo(N - k));
      }
      if (N >= c) {
        const double u = series.LeastUpTo(N - c);  // U(n) >= g(n - c)
        low = std::min({low, u, fill + u});
        if (N > c) low = std::min(low, slope + series.LeastUpTo(N - 1 - c));  // r U(n - 1)
      }
    }
    // The series now contains the node: keep whichever bound is higher at N.
    const SeriesBound own{slope, FillLift(c), c};
    if (empty || own.LeastUpTo(N) > series.LeastUpTo(N)) series = own;
    empty = false;
  }
  return low >= Floor && high <= Ceiling;
}

// Whether the first step of the reduced constants at population N, the constants of the two
// halves, is the solve's halves times 2^(n shift): the two are the same chains in scales a power
// of two apart, so they are when both treat the same nodes as pure delays and no value formed in
// either scale leaves the normal range (then no rounding depends on the scale).
bool HalvesRescale(const NormConstTable& t, int32_t N, int32_t& shift) {
  if (t.Status != SolveStatus::Ok || t.NodeCount < 2 || N > t.MaxN || !IsNormal(t.HalfScale)) return false;
  double perServer[MaxStations];
  for (int32_t i = 0; i < t.NodeCount; ++i) {
    const NetworkNode& node = t.Nodes[i];
    if (IsPureDelay(node, N) != IsPureDelay(node, t.MaxN)) return false;
    if (!IsPureDelay(node, N)) perServer[i] = std::log2(node.Workload / std::max(node.ServerCount, 1));
  }
  shift = std::ilogb(t.HalfScale) - std::ilogb(t.Scale);
  // Bounds above log2 G(n) in either scale: Scaled[n] 2^(-n shift) in the solve's.
  const auto exponentOf = [](double v) {
    return static_cast<int32_t>((std::bit_cast<uint64_t>(v) >> 52) & 0x7ff) - 1023;
  };
  int32_t topHere = INT32_MIN, topThere = INT32_MIN;
  for (int32_t n = 0; n <= N; ++n) {
    const int32_t e = exponentOf(t.Scaled[n]) + 1;
    topHere = std::max(topHere, e);
    topThere = std::max(topThere, e - n * shift);
  }
  const int32_t mid = SplitPoint(0, t.NodeCount);
  for (const auto& [exponent, top] : {std::pair{std::ilogb(t.Scale), topHere}, std::pair{std::ilogb(t.HalfScale), topThere}}) {
    if (!ChainStaysNormal(t, mid, t.NodeCount, N, exponent, perServer, top)) return false;
    if (!ChainStaysNormal(t, 0, mid, N, exponent, perServer, top)) return false;
  }
  return true;
}

}  // namespace

// The reduced constants by halving the node range: a range's outside network (every node not in
// it) gains the right half's nodes to become the left half's outside, and the left half's nodes
// to become the right half's, two independent chains; each node is added once per level, about
// log2(count) times in all, and no general convolution is needed. One level of the halving at a
// time, all its chains together; a range of one node has its outside as its reduced constants.
void ComputeReducedNormConsts(const NormConstTable& t, int32_t N, ReducedNormConsts& r) {
  struct Range {
    int32_t lo, hi;
    const double* outside;
  };
  PaddedSeries* const banks[2] = {r.Work.data(), r.Work.data() + MaxStations};
  PaddedSeries* const outputs = r.Work.data() + 2 * MaxStations;
  PaddedSeries* const delayFactors = r.Work.data() + 3 * MaxStations;
  // Every node enters several chains with the same terms: prepared once, the pure delays too
  // (they enter the chains as one node per chain, prepared there), for the station measures.
  NodeTerms prepared[MaxStations];
  int32_t queues[MaxStations];
  for (int32_t i = 0; i < t.NodeCount; ++i) {
    prepared[i].f = NodeFactors(r, i);
    queues[i] = i;
  }
  PrepareNodes(t.Nodes.data(), queues, t.NodeCount, t.Scale, N, prepared);
  SetEmptyNetwork(banks[0][0], N);
  if (t.NodeCount == 1) {
    std::copy_n(Data(banks[0][0]), N + 1, r.Scaled[0].begin());
    return;
  }
  Range ranges[2][MaxStations];
  int32_t count = 1;
  ranges[0][0] = Range{0, t.NodeCount, Data(banks[0][0])};
  Chain chains[MaxStations];
  // Whether the level after this one, of the ranges next[0..nextCount), runs in lanes as
  // FitsLanes decides, and the longest of its chains.
  const auto nextInLanes = [&](const Range* next, int32_t nextCount, int32_t& longest) {
    int32_t steps = 0;
    longest = 0;
    for (int32_t i = 0; i < nextCount; ++i) {
      const Range& g = next[i];
      const int32_t mid = SplitPoint(g.lo, g.hi);
      longest = std::max({longest, g.hi - mid, mid - g.lo});
      steps += g.hi - g.lo;
      for (int32_t k = g.lo; k < g.hi; ++k)
        if (IsPureDelay(t.Nodes[k], N) || !HeadFitsLanes(prepared[k])) return false;
    }
    return longest <= LaneSteps && LanesPayOff(steps, 2 * nextCount);
  };
  LaneCarry carry;  // the rows the level before left for this one
  int32_t carriedSteps = 0;  // the most steps of a lane since its rows came from a series
  for (int32_t level = 0; count > 0; ++level) {
    const Range* current = ranges[level % 2];
    Range* next = ranges[(level + 1) % 2];
    PaddedSeries* bank = banks[(level + 1) % 2];
    int32_t nextCount = 0;
    int32_t chainCount = 0;
    int32_t stores = 0;
    // The result of a chain for the child range [lo, hi): final for a single node.
    auto target = [&](int32_t lo, int32_t hi) -> double* {
      if (hi - lo == 1) return r.Scaled[lo].data();
      PaddedSeries& s = bank[nextCount];
      Clear(s, N);
      next[nextCount++] = Range{lo, hi, Data(s)};
      return Data(s);
    };
    auto addChain = [&](int32_t first, int32_t last, const double* input, double* result) {
      Chain& c = chains[chainCount++];
      DescribeChain(t, first, last, N, c);
      c.Input = input;
      c.Result = result;
      c.Prepared = prepared;
      c.Factors = delayFactors + chainCount - 1;
      c.Outputs = outputs + stores;
      stores += StoresNeeded(c);
    };
    int32_t shift = 0;
    if (level == 0 && HalvesRescale(t, N, shift)) {
      // The halves the solve formed, in this scale.
      const int32_t mid = SplitPoint(0, t.NodeCount);
      TimesPowersOfTwo(t.Halves[0].data(), N, shift, target(0, mid));
      TimesPowersOfTwo(t.Halves[1].data(), N, shift, target(mid, t.NodeCount));
      count = nextCount;
      continue;
    }
    for (int32_t i = 0; i < count; ++i) {
      const Range& g = current[i];
      const int32_t mid = SplitPoint(g.lo, g.hi);
      addChain(mid, g.hi, g.outside, target(g.lo, mid));
      addChain(g.lo, mid, g.outside, target(mid, g.hi));
    }
    if (carry.Groups > 0 || FitsLanes(chains, chainCount)) {
      // The results stay in rows when they are all the next level's inputs and it runs in lanes.
      int32_t longest = 0;
      for (int32_t c = 0; c < chainCount; ++c) longest = std::max(longest, chains[c].Steps());
      carriedSteps = (carry.Groups > 0 ? carriedSteps : 0) + longest;
      int32_t nextLongest = 0;
      const bool keep = nextCount == chainCount && (chainCount + Lanes - 1) / Lanes <= CarriedGroups &&
                        nextInLanes(next, nextCount, nextLongest) && carriedSteps + nextLongest <= LaneSteps;
      LaneCarry kept;
      RunChainsInLanes(chains, chainCount, N, r.LaneWork.data(), carry, keep, &kept);
      carry = keep ? kept : LaneCarry{};
    } else if (chainCount <= AlongChains && FitsAlong(chains, chainCount)) {
      RunChainsAlong(chains, chainCount, N, r.LaneWork.data());
    } else {
      RunChains(chains, chainCount, t.Scale, N, BlockForChains(chainCount, N));
    }
    count = nextCount;
  }
}

namespace {

// The sums of the station measures of up to Lanes nodes, one node per lane. Each lane does the
// operations of a one-node loop in its order; the lanes only share the instructions.
struct MeasureLanes {
  int32_t N = 0;
  double PerG = 0.0;  // 1 / g(N)
  std::array<const double*, Lanes> f{};   // the factors, f(0..N) up to ExtendFrom - 1
  std::array<const double*, Lanes> rc{};  // the constants without the node
  std::array<double, Lanes> Ratio{};
  std::array<int32_t, Lanes> ExtendFrom{};
  std::array<double*, Lanes> q{};  // outputs, x = 0..N
  std::array<double*, Lanes> e{};
  std::array<double, Lanes> Mean{}, Seen{};  // Seen not yet divided by g(N - 1)
};

// Values of the lanes side by side, row x for x = 0..N: the outputs q and e are moved to the
// lanes' own arrays, and the reduced constants from them, eight rows at a time by shuffles.
using LaneRows = double[MaxPopulationIndex + 1][Lanes];

// rows[x][l] = src[l][N - x], x = 0..N.
[[gnu::always_inline]] inline void GatherReversed(const std::array<const double*, Lanes>& src, int32_t N,
                                                  LaneRows& rows) {
  int32_t x0 = 0;
  for (; N - x0 - (Lanes - 1) >= 0; x0 += Lanes) {
    Vec v[Lanes];
#pragma GCC unroll 8
    for (int32_t l = 0; l < Lanes; ++l) v[l] = Load(src[l] + N - x0 - (Lanes - 1));
    Transpose(v);  // v[p][l] = src[l][N - x0 - 7 + p]: row x0 + 7 - p
#pragma GCC unroll 8
    for (int32_t p = 0; p < Lanes; ++p) std::memcpy(rows[x0 + Lanes - 1 - p], &v[p], sizeof v[p]);
  }
  for (int32_t x = x0; x <= N; ++x)
    for (int32_t l = 0; l < Lanes; ++l) rows[x][l] = src[l][N - x];
}

// dst[l][x] = rows[x + shift][l], x = 0..last.
[[gnu::always_inline]] inline void Scatter(const LaneRows& rows, int32_t shift, int32_t last,
                                           const std::array<double*, Lanes>& dst) {
  int32_t x0 = 0;
  for (; x0 + Lanes - 1 <= last; x0 += Lanes) {
    Vec v[Lanes];
#pragma GCC unroll 8
    for (int32_t p = 0; p < Lanes; ++p) v[p] = Load(rows[x0 + shift + p]);
    Transpose(v);
#pragma GCC unroll 8
    for (int32_t l = 0; l < Lanes; ++l) std::memcpy(dst[l] + x0, &v[l], sizeof v[l]);
  }
  for (int32_t x = x0; x <= last; ++x)
    for (int32_t l = 0; l < Lanes; ++l) dst[l][x] = rows[x + shift][l];
}

// G groups of lanes in each loop, so that the chains of one overlap those of the other.
template <int32_t G>
[[gnu::always_inline]] inline void SumMeasureLanesOf(MeasureLanes* a) {
  const int32_t N = a[0].N;
  alignas(64) LaneRows rc[G];  // rc(N - x) of the lanes in row x
  alignas(64) LaneRows qt[G];  // q(x), then e(x - 1)
  int32_t lastHead = 0;
  Vec ratio[G], f[G], mean[G], seen[G];
  const Vec perG = Broadcast(a[0].PerG);
#pragma GCC unroll 2
  for (int32_t q = 0; q < G; ++q) {
    GatherReversed(a[q].rc, N, rc[q]);
    for (int32_t l = 0; l < Lanes; ++l) lastHead = std::max(lastHead, a[q].ExtendFrom[l] - 1);
    std::memcpy(&ratio[q], a[q].Ratio.data(), sizeof ratio[q]);
    f[q] = mean[q] = seen[q] = Broadcast(0.0);
  }
  for (int32_t x = 0; x <= N; ++x) {
    const Vec xs = Broadcast(static_cast<double>(x));
#pragma GCC unroll 2
    for (int32_t q = 0; q < G; ++q) {
      if (x <= lastHead) {
        const Vec extended = f[q] * ratio[q];
        for (int32_t l = 0; l < Lanes; ++l) f[q][l] = x < a[q].ExtendFrom[l] ? a[q].f[l][x] : extended[l];
      } else {
        f[q] = f[q] * ratio[q];
      }
      const Vec p = f[q] * Load(rc[q][x]) * perG;
      std::memcpy(qt[q][x], &p, sizeof p);
      mean[q] += xs * p;
      if (x < N) seen[q] += xs * f[q] * Load(rc[q][x + 1]);
    }
  }
#pragma GCC unroll 2
  for (int32_t q = 0; q < G; ++q) {
    std::memcpy(a[q].Mean.data(), &mean[q], sizeof mean[q]);
    std::memcpy(a[q].Seen.data(), &seen[q], sizeof seen[q]);
    Scatter(qt[q], 0, N, a[q].q);
  }
  // Tail sums: more than x items, from positive terms only, so exactly 0 at x = N. Row x takes
  // e(x - 1) once q(x) is read from it.
  Vec exceed[G];
#pragma GCC unroll 2
  for (int32_t q = 0; q < G; ++q) exceed[q] = Broadcast(0.0);
  for (int32_t x = N; x >= 1; --x) {
#pragma GCC unroll 2
    for (int32_t q = 0; q < G; ++q) {
      exceed[q] += Load(qt[q][x]);
      std::memcpy(qt[q][x], &exceed[q], sizeof exceed[q]);
    }
  }
#pragma GCC unroll 2
  for (int32_t q = 0; q < G; ++q) {
    for (int32_t l = 0; l < Lanes; ++l) a[q].e[l][N] = 0.0;
    Scatter(qt[q], 1, N - 1, a[q].e);
  }
}

// count groups (1 or 2) of the same N and 1 / g(N).
TORV_KERNEL void SumMeasureLanes(MeasureLanes* a, int32_t count) {
  if (count == 2) {
    SumMeasureLanesOf<2>(a);
  } else {
    SumMeasureLanesOf<1>(a);
  }
}

}  // namespace

void ComputeStationMeasures(const NormConstTable& t, const ReducedNormConsts& r, int32_t N, const int32_t* nodes,
                            int32_t count, StationMeasures* const* out) {
  const Series& g = t.Scaled;
  // Probability of x items at the node: f(x) × (constant without the node at N - x) / g(N). The
  // mean with N - 1 items (arrival theorem) is the same sum one population lower. The factors
  // and these sums are formed in double in the scaled units (unscaled, a running factor such as
  // D^x / c^x leaves the single and even the double range at large N); the float fields are
  // rounded only when stored. Lanes nodes at a time, so that their chains of sums overlap.
  // Two groups of Lanes nodes in a call.
  // The factors of every node as the reduced constants prepared them; the ratio of its tail as
  // PrepareNode forms it.
  constexpr int32_t PerCall = 2 * Lanes;
  for (int32_t first = 0; first < count; first += PerCall) {
    MeasureLanes lanes[2];
    const int32_t groups = std::min(count - first, PerCall) > Lanes ? 2 : 1;
    // Lanes past the last node repeat it; their results are not kept.
    for (int32_t q = 0; q < groups; ++q) {
      lanes[q].N = N;
      lanes[q].PerG = 1.0 / g[N];
      for (int32_t l = 0; l < Lanes; ++l) {
        const int32_t i = std::min(first + Lanes * q + l, count - 1);
        const int32_t k = nodes[i];
        const int32_t c = std::max(t.Nodes[k].ServerCount, 1);
        lanes[q].f[l] = NodeFactors(r, k);
        lanes[q].rc[l] = r.Scaled[k].data();
        lanes[q].Ratio[l] = t.Nodes[k].Workload / t.Scale / c;
        lanes[q].ExtendFrom[l] = c <= N ? c + 1 : N + 1;
        lanes[q].q[l] = out[i]->QueueProbability.data();
        lanes[q].e[l] = out[i]->ExceedProbability.data();
      }
    }
    SumMeasureLanes(lanes, groups);
    for (int32_t j = 0; j < PerCall && first + j < count; ++j) {
      const NetworkNode& node = t.Nodes[nodes[first + j]];
      StationMeasures& m = *out[first + j];
      const double busy = g[N - 1] * (node.Workload / t.Scale) / g[N];
      m.BusyServers = static_cast<float>(busy);
      m.ServerUtilization =
          node.ServerCount <= 1 ? m.BusyServers : static_cast<float>(busy / node.ServerCount);
      auto& q = m.QueueProbability;
      auto& e = m.ExceedProbability;
      std::fill(q.begin() + N + 1, q.end(), 0.0);
      std::fill(e.begin() + N, e.end(), 0.0);
      const double mean = lanes[j / Lanes].Mean[j % Lanes];
      const double seen = lanes[j / Lanes].Seen[j % Lanes] / g[N - 1];
      m.P0 = static_cast<float>(q[0]);
      m.E0 = static_cast<float>(e[0]);
      m.MeanAtStation = static_cast<float>(mean);
      m.MeanSeenOnArrival = static_cast<float>(seen);
      m.LengthIncrement = mean - seen;
    }
  }
}

void ComputeStationMeasures(const NormConstTable& t, const ReducedNormConsts& r, int32_t k, int32_t N,
                            StationMeasures& m) {
  StationMeasures* const out[] = {&m};
  ComputeStationMeasures(t, r, N, &k, 1, out);
}

}  // namespace torv
