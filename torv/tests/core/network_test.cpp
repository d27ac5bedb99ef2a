// The network solve and the station measures against closed forms, against an unscaled
// long-double computation from the definitions, and against enumeration of every state.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "core/network.h"

namespace torv {
namespace {

// A station as the tests describe it; a server count at or above the population makes it a pure
// delay, where no item waits.
struct Node {
  double D;   // workload, minutes
  int32_t c;  // servers
};
using Deck = std::vector<Node>;

// Deck index i becomes node i and station i + 1, so tests can use the same index for both. The
// status is left in the table for the caller to check, because some tests expect the solve to be
// refused.
NormConstTable Solve(const Deck& deck, int32_t maxN) {
  NormConstTable t;
  t.NodeCount = static_cast<int32_t>(deck.size());
  for (size_t i = 0; i < deck.size(); ++i) {
    t.Nodes[i].Station = static_cast<int32_t>(i) + 1;
    t.Nodes[i].Workload = deck[i].D;
    t.Nodes[i].ServerCount = deck[i].c;
  }
  t.MaxN = maxN;
  SolveNetwork(t);
  return t;
}

// N may lie below the solved MaxN but must be at least 1. Each call recomputes the reduced
// constants of all nodes into the one static workspace, so calls must not overlap.
StationMeasures Measure(const NormConstTable& t, int32_t k, int32_t N) {
  static ReducedNormConsts r;  // large; one per test binary is enough
  ComputeReducedNormConsts(t, N, r);
  StationMeasures m;
  ComputeStationMeasures(t, r, k, N, m);
  return m;
}

// ---- Reference: unscaled long double (range 1e±4932 holds every deck within the capacities),
// straight from the definitions, positive terms only.
using LSeries = std::vector<long double>;

// Weight of k items at the station: each step multiplies by D and divides by the servers busy with
// k items, min(c, k). For D = 3 and c = 2 this gives 1, 3, 4.5, 6.75.
LSeries Factors(const Node& s, int32_t n) {
  LSeries f(n + 1);
  f[0] = 1;
  for (int32_t k = 1; k <= n; ++k) f[k] = f[k - 1] * s.D / (s.c <= 1 ? 1 : std::min(s.c, k));
  return f;
}

// Convolves the factors of all nodes except skip; -1 skips none. Leaving a node out here gives its
// reduced constants from positive terms alone, with no cancellation. Skipping the only node of a
// deck leaves 1, 0, 0, ..., which puts all items at that station.
LSeries Consts(const Deck& deck, int32_t n, int skip = -1) {
  LSeries g(n + 1, 0.0L);
  g[0] = 1;
  for (size_t i = 0; i < deck.size(); ++i) {
    if (static_cast<int>(i) == skip) continue;
    const LSeries f = Factors(deck[i], n);
    // A separate series is needed because every h[m] reads old values of g at or below m.
    LSeries h(n + 1, 0.0L);
    for (int32_t m = 0; m <= n; ++m)
      for (int32_t k = 0; k <= m; ++k) h[m] += f[k] * g[m - k];
    g = h;
  }
  return g;
}

struct RefMeasures {
  long double busy, mean, seen;
  LSeries q, e;  // x = 0..N
};

RefMeasures Reference(const Deck& deck, int k, int32_t N) {
  const LSeries g = Consts(deck, N);
  const LSeries r = Consts(deck, N, k);
  const LSeries f = Factors(deck[k], N);
  RefMeasures m{};
  // g(N-1) / g(N) is the throughput per minute of workload, so multiplying by D gives the mean
  // number of busy servers.
  m.busy = g[N - 1] * deck[k].D / g[N];
  m.q.assign(N + 1, 0.0L);
  m.e.assign(N + 1, 0.0L);
  for (int32_t x = 0; x <= N; ++x) m.q[x] = f[x] * r[N - x] / g[N];
  // e[x] is the chance of more than x items. It starts from e[N] = 0, as no station can hold more
  // than N.
  for (int32_t x = N - 1; x >= 0; --x) m.e[x] = m.e[x + 1] + m.q[x + 1];
  for (int32_t x = 1; x <= N; ++x) m.mean += x * m.q[x];
  // An arriving item sees the network as if it held N - 1 items, so both constants drop by one. At
  // N = 1 the loop is empty and seen stays 0.
  for (int32_t j = 1; j <= N - 1; ++j) m.seen += j * f[j] * r[N - 1 - j] / g[N - 1];
  return m;
}

void ExpectMatches(const StationMeasures& m, const RefMeasures& ref, int32_t N, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(m.BusyServers, static_cast<double>(ref.busy), 1e-6 * static_cast<double>(ref.busy));
  EXPECT_NEAR(m.MeanAtStation, static_cast<double>(ref.mean), 1e-6 * static_cast<double>(ref.mean));
  EXPECT_NEAR(m.MeanSeenOnArrival, static_cast<double>(ref.seen), 1e-6 * static_cast<double>(ref.seen));
  // The increment is a small difference of two means that can be large, so it is held to 1e-10 of
  // the mean, a bound that subtracting the float fields could not meet. The added 1e-300 keeps the
  // tolerance above zero.
  const double li = static_cast<double>(ref.mean - ref.seen);
  EXPECT_NEAR(m.LengthIncrement, li, 1e-10 * static_cast<double>(ref.mean) + 1e-300);
  EXPECT_NEAR(m.P0, static_cast<double>(ref.q[0]), 1e-7);
  EXPECT_NEAR(m.E0, static_cast<double>(ref.e[0]), 1e-7);
  for (int32_t x = 1; x <= N; ++x) {
    ASSERT_NEAR(m.QueueProbability[x], static_cast<double>(ref.q[x]), 1e-12) << "x = " << x;
    ASSERT_NEAR(m.ExceedProbability[x], static_cast<double>(ref.e[x]), 1e-12) << "x = " << x;
  }
}

// Relative distance of NormConst(n) = Scaled[n] * Scale^n from an unscaled value, in logs so
// that values beyond the double range compare too.
double LogError(const NormConstTable& t, int32_t n, long double exact) {
  // For small results a difference of logs equals the relative error. The logs are needed because
  // a workload of 1e6 with 245 items gives 1e1470, which no double can hold.
  return std::fabs(static_cast<double>(std::log(static_cast<long double>(t.Scaled[n])) +
                                       n * std::log(static_cast<long double>(t.Scale)) - std::log(exact)));
}

// ---- Closed forms.

TEST(NetworkClosedForms, OneSingleServerAndOnePureDelay) {
  for (double D : {1e-6, 0.7, 350.0, 1e6}) {
    SCOPED_TRACE(D);
    const NormConstTable single = Solve({{D, 1}}, MaxPopulationIndex);
    // With as many servers as the largest population, min(c, k) is k at every step, which leaves
    // D^n / n!.
    const NormConstTable delay = Solve({{D, MaxPopulationIndex}}, MaxPopulationIndex);
    ASSERT_EQ(single.Status, SolveStatus::Ok);
    ASSERT_EQ(delay.Status, SolveStatus::Ok);
    EXPECT_DOUBLE_EQ(single.First(), D);
    EXPECT_DOUBLE_EQ(delay.First(), D);
    long double factorial = 1;
    for (int32_t n = 1; n <= MaxPopulationIndex; ++n) {
      // Factorials beyond 170! overflow a double, so this product is kept in long double.
      factorial *= n;
      // g(n) = D^n and f(n) = D^n / n!.
      ASSERT_LT(LogError(single, n, std::pow(static_cast<long double>(D), n)), 1e-13) << n;
      ASSERT_LT(LogError(delay, n, std::pow(static_cast<long double>(D), n) / factorial), 1e-13) << n;
      // Ratio(n) is g(n-1) / g(n), which is 1 / D for the single server and n / D for the delay.
      ASSERT_NEAR(single.Ratio(n) * D, 1.0, 1e-14) << n;
      ASSERT_NEAR(delay.Ratio(n) * D / n, 1.0, 1e-14) << n;
    }
    // Alone in the network, the station holds every item.
    const StationMeasures m = Measure(single, 0, 245);
    EXPECT_FLOAT_EQ(m.BusyServers, 1.0f);
    EXPECT_FLOAT_EQ(m.MeanAtStation, 245.0f);
    EXPECT_FLOAT_EQ(m.MeanSeenOnArrival, 244.0f);
    EXPECT_DOUBLE_EQ(m.QueueProbability[245], 1.0);
    // This can be compared exactly: with the only station left out, the reduced constant for 245
    // items is 0, so the product for an empty station is 0 too.
    EXPECT_EQ(m.P0, 0.0f);
    const StationMeasures md = Measure(delay, 0, 245);
    EXPECT_NEAR(md.BusyServers, 245.0f, 245e-6);
    EXPECT_NEAR(md.ServerUtilization, 245.0f / MaxPopulationIndex, 1e-6);
    EXPECT_DOUBLE_EQ(md.QueueProbability[245], 1.0);
  }
}

TEST(NetworkClosedForms, OneAndTwoItems) {
  // Single server, three-server, single server.
  const double D1 = 2.0, D2 = 5.0, D3 = 0.5;
  const Deck deck = {{D1, 1}, {D2, 3}, {D3, 1}};
  const NormConstTable t = Solve(deck, 7);
  ASSERT_EQ(t.Status, SolveStatus::Ok);
  // Here g1 = 7.5 and g2 = 30.25. Only the three-server square is halved, since two items there
  // are both in service while a single server works on one at a time.
  const double g1 = D1 + D2 + D3;
  const double g2 = D1 * D1 + D2 * D2 / 2 + D3 * D3 + D1 * D2 + D1 * D3 + D2 * D3;
  EXPECT_DOUBLE_EQ(t.First(), g1);
  EXPECT_DOUBLE_EQ(t.Scaled[2] * t.Scale * t.Scale, g2);

  for (int k : {0, 1}) {
    SCOPED_TRACE(k);
    const double D = deck[k].D;
    const StationMeasures m = Measure(t, k, 1);
    EXPECT_DOUBLE_EQ(m.QueueProbability[1], D / g1);
    EXPECT_FLOAT_EQ(m.P0, static_cast<float>(1 - D / g1));
    EXPECT_DOUBLE_EQ(m.ExceedProbability[1], 0.0);
    EXPECT_FLOAT_EQ(m.MeanAtStation, static_cast<float>(D / g1));
    EXPECT_EQ(m.MeanSeenOnArrival, 0.0f);
    // With one item in the network an arrival finds nobody, so the increment is the whole mean,
    // which is the chance of finding the item here.
    EXPECT_DOUBLE_EQ(m.LengthIncrement, m.QueueProbability[1]);
  }
  const StationMeasures m = Measure(t, 0, 2);
  // q1 has one item here and the other elsewhere, 2 * 5.5 / 30.25, and q2 has both here, 4 /
  // 30.25. Their sum, 15 / 30.25, equals the busy fraction g1 * D1 / g2 expected below.
  const double q1 = D1 * (g1 - D1) / g2, q2 = D1 * D1 / g2;
  EXPECT_DOUBLE_EQ(m.QueueProbability[1], q1);
  EXPECT_DOUBLE_EQ(m.QueueProbability[2], q2);
  EXPECT_FLOAT_EQ(m.MeanAtStation, static_cast<float>(q1 + 2 * q2));
  EXPECT_FLOAT_EQ(m.BusyServers, static_cast<float>(g1 * D1 / g2));
  EXPECT_FLOAT_EQ(m.ServerUtilization, m.BusyServers);
  const StationMeasures m3 = Measure(t, 1, 2);
  EXPECT_DOUBLE_EQ(m3.QueueProbability[2], D2 * D2 / 2 / g2);
  EXPECT_FLOAT_EQ(m3.ServerUtilization, static_cast<float>(g1 * D2 / g2 / 3));
}

// ---- The straightforward unscaled form: constants in place, reduced constants of a multi-server
// node by undoing its convolution, single-server measures from g directly.
struct Unscaled {
  std::vector<double> g;
};

Unscaled SolveUnscaled(const Deck& deck, int32_t maxN) {
  Unscaled u;
  u.g.assign(maxN + 1, 0.0);
  u.g[0] = 1.0;
  for (const Node& s : deck) {
    if (s.c <= 1) {
      double x = 1.0;
      // Going up in n lets x carry the new constant of n - 1, because g_new(n) = g_old(n) + D *
      // g_new(n-1) for a single server.
      for (int32_t n = 1; n <= maxN; ++n) u.g[n] = x = s.D * x + u.g[n];
    } else {
      // Going down in n keeps the entries below n at their old values, which the inner loop still
      // has to read.
      for (int32_t n = maxN; n >= 1; --n) {
        double x = 1.0;
        // Nested form of the convolution sum. For n = 2 and c = 2 it yields D * (D / 2 + g[1]) +
        // g[2], that is D^2 / 2 + D * g[1] + g[2].
        for (int32_t k = 1; k <= n; ++k) x = s.D * x / static_cast<float>(std::min(s.c, n - k + 1)) + u.g[k];
        u.g[n] = x;
      }
    }
  }
  return u;
}

// Mean at a station by the subtraction forms.
double MeanBySubtraction(const Unscaled& u, const Node& s, int32_t N) {
  const auto& g = u.g;
  double mean = 0.0;
  if (s.c <= 1) {
    for (int32_t x = 1; x <= N; ++x) {
      const double below = N - x - 1 >= 0 ? g[N - x - 1] : 0.0;
      // The chance of at least x items is D^x * g(N-x) / g(N), and the chance of exactly x is the
      // difference of two such terms. At x = N there is no second term, so below is 0.
      mean += x * std::pow(s.D, x) * (g[N - x] - s.D * below) / g[N];
    }
    return mean;
  }
  std::vector<double> r(N + 1);
  r[0] = 1.0;
  for (int32_t n = 1; n <= N; ++n) {
    double x = 1.0;
    for (int32_t k = 1; k <= n - 1; ++k) x = s.D * x / std::min(s.c, n - k + 1) + r[k];
    // Removes from g(n) every state with at least one item at this station. When the station
    // carries most of the load, the two numbers nearly agree and leading digits cancel, and the
    // error passes on into the later r values.
    r[n] = g[n] - s.D * x;
  }
  double f = 1.0;
  for (int32_t x = 1; x <= N; ++x) {
    f = f * s.D / std::min(s.c, x);
    mean += x * f * r[N - x] / g[N];
  }
  return mean;
}

// These decks are small enough for unscaled doubles at 30 items. They cover a lone station, mixed
// server counts, a 30-server station where no item waits at that size, and workloads from 0.01 to
// 12.
const std::vector<Deck> SmallDecks = {
    {{2.0, 1}},
    {{0.6, 3}, {1.4, 1}},
    {{1.0, 1}, {3.0, 2}, {0.25, 1}},
    {{4.0, 6}, {0.5, 1}, {1.5, 3}, {2.0, 1}, {9.0, 30}},
    {{0.01, 1}, {0.02, 2}, {12.0, 4}, {6.0, 1}},
};

TEST(NetworkScaling, EqualsUnscaledComputationOnSmallNetworks) {
  const int32_t maxN = 30;
  for (size_t d = 0; d < SmallDecks.size(); ++d) {
    SCOPED_TRACE("deck " + std::to_string(d));
    const Deck& deck = SmallDecks[d];
    const NormConstTable t = Solve(deck, maxN);
    ASSERT_EQ(t.Status, SolveStatus::Ok);
    const Unscaled u = SolveUnscaled(deck, maxN);
    for (int32_t n = 1; n <= maxN; ++n) {
      ASSERT_NEAR(t.Scaled[n] * std::pow(t.Scale, n) / u.g[n], 1.0, 1e-13) << n;
      ASSERT_NEAR(t.Ratio(n) * u.g[n] / u.g[n - 1], 1.0, 1e-13) << n;
    }
    // Where the subtraction is harmless (few items, light loads) both forms agree.
    for (int32_t N : {1, 2, 5, 25}) {
      for (size_t k = 0; k < deck.size(); ++k) {
        const StationMeasures m = Measure(t, static_cast<int32_t>(k), N);
        const double sub = MeanBySubtraction(u, deck[k], N);
        // The relative tolerance of 1e-6 allows for MeanAtStation being stored as a float.
        ASSERT_NEAR(m.MeanAtStation, sub, 1e-6 * sub) << "N = " << N << " node " << k;
      }
    }
  }
}

// Every state (n1, ..., nK) with n1 + ... + nK = N has probability prod f_i(n_i) / g(N).
void Enumerate(const Deck& deck, int32_t N, size_t i, std::vector<int32_t>& state, long double w,
               std::vector<std::vector<long double>>& marginal) {
  // The last station takes whatever is left, so each end of the recursion is one complete state
  // with w the product of the other factors. The weights are not normalised; the caller divides by
  // their sum. Nine items at four stations give 220 states.
  if (i + 1 == deck.size()) {
    state[i] = N;
    const long double wf = w * Factors(deck[i], N)[N];
    for (size_t j = 0; j < deck.size(); ++j) marginal[j][state[j]] += wf;
    return;
  }
  const LSeries f = Factors(deck[i], N);
  for (int32_t n = 0; n <= N; ++n) {
    state[i] = n;
    Enumerate(deck, N - n, i + 1, state, w * f[n], marginal);
  }
}

TEST(NetworkMeasures, EqualStateEnumeration) {
  const Deck deck = {{1.2, 1}, {3.0, 2}, {0.4, 1}, {5.0, 4}};
  const int32_t N = 9;
  const NormConstTable t = Solve(deck, N + 5);
  // The second set has only N entries, x = 0 to N - 1, because it is filled with one item fewer to
  // describe what an arrival sees.
  std::vector<std::vector<long double>> at(deck.size(), LSeries(N + 1)), before(deck.size(), LSeries(N));
  std::vector<int32_t> state(deck.size());
  Enumerate(deck, N, 0, state, 1.0L, at);
  Enumerate(deck, N - 1, 0, state, 1.0L, before);
  for (size_t k = 0; k < deck.size(); ++k) {
    SCOPED_TRACE(k);
    long double total = 0, totalBefore = 0, mean = 0, seen = 0, busy = 0;
    for (int32_t x = 0; x <= N; ++x) total += at[k][x];
    for (int32_t x = 0; x < N; ++x) totalBefore += before[k][x];
    for (int32_t x = 0; x <= N; ++x) {
      mean += x * at[k][x] / total;
      // Counts busy servers state by state, at most c of them, which checks the solver's figure
      // without using the constants.
      busy += std::min(x, std::max(deck[k].c, 1)) * at[k][x] / total;
    }
    for (int32_t x = 0; x < N; ++x) seen += x * before[k][x] / totalBefore;
    const StationMeasures m = Measure(t, static_cast<int32_t>(k), N);
    EXPECT_NEAR(m.P0, static_cast<double>(at[k][0] / total), 1e-7);
    for (int32_t x = 1; x <= N; ++x)
      EXPECT_NEAR(m.QueueProbability[x], static_cast<double>(at[k][x] / total), 1e-14) << x;
    EXPECT_NEAR(m.MeanAtStation, static_cast<double>(mean), 1e-6 * static_cast<double>(mean));
    EXPECT_NEAR(m.MeanSeenOnArrival, static_cast<double>(seen), 1e-6 * static_cast<double>(seen));
    EXPECT_NEAR(m.LengthIncrement, static_cast<double>(mean - seen), 1e-13);
    EXPECT_NEAR(m.BusyServers, static_cast<double>(busy), 1e-6 * static_cast<double>(busy));
  }
}

// P0 + the sum of QueueProbability is 1, the exceed fractions are tail sums ending in 0, and the
// means over all nodes add up to the population.
void ExpectIdentities(const NormConstTable& t, int32_t N) {
  // One reduction at N serves every node in the loop, so the constants are computed once and not
  // per node as Measure would do.
  static ReducedNormConsts r;
  ComputeReducedNormConsts(t, N, r);
  double meanSum = 0.0;
  for (int32_t k = 0; k < t.NodeCount; ++k) {
    StationMeasures m;
    ComputeStationMeasures(t, r, k, N, m);
    double sum = m.QueueProbability[0];
    for (int32_t x = 1; x <= N; ++x) sum += m.QueueProbability[x];
    ASSERT_NEAR(sum, 1.0, 1e-12) << "node " << k;
    ASSERT_EQ(m.ExceedProbability[N], 0.0) << "node " << k;
    // E0 is the chance of more than 0 items, so together with P0 it covers every case.
    ASSERT_NEAR(m.E0 + m.P0, 1.0f, 1e-6) << "node " << k;
    ASSERT_TRUE(std::isfinite(m.LengthIncrement)) << "node " << k;
    meanSum += m.MeanAtStation;
  }
  // Each item is at exactly one station. The means are added up from floats, hence the wider
  // tolerance.
  EXPECT_NEAR(meanSum, N, 1e-5 * N);
}

TEST(NetworkMeasures, StableWhereTheSubtractionCancels) {
  // Bottleneck: a six-server station (2.0 minutes per server); a four-server station close to it.
  const Deck deck = {{0.8, 1}, {12.0, 6}, {7.6, 4}, {3.7, 2}, {1.5, 1}, {1.1, 1}, {4.0, 3}};
  const int32_t N = 220;
  const NormConstTable t = Solve(deck, N + 5);
  ASSERT_EQ(t.Status, SolveStatus::Ok);
  ExpectIdentities(t, N);
  // These carry the highest load per server: 12 / 6 = 2.0, 7.6 / 4 = 1.9 and 3.7 / 2 = 1.85.
  for (int k : {1, 2, 3}) {
    const RefMeasures ref = Reference(deck, k, N);
    ExpectMatches(Measure(t, k, N), ref, N, "node " + std::to_string(k));
  }
  // The deck is a hard one: undoing the convolution of the bottleneck gives nonsense here.
  const double sub = MeanBySubtraction(SolveUnscaled(deck, N + 5), deck[1], N);
  // Written as a negated comparison so that a NaN from the subtraction form also counts as
  // nonsense; a NaN would fail a plain "at least 1.0" check.
  EXPECT_FALSE(std::fabs(sub - Measure(t, 1, N).MeanAtStation) < 1.0) << sub;
}

struct ExtremeDeck {
  const char* name;
  Deck deck;
  // Only a few nodes are listed, since each comparison convolves the whole deck twice in long
  // double.
  std::vector<int> checked;  // nodes compared with the reference
};

std::vector<ExtremeDeck> ExtremeDecks() {
  std::vector<ExtremeDeck> decks;
  // Spaces workloads evenly in the exponent, from 1e-6 at i = 0 to 1e6 at i = n - 1; n must be at
  // least 2.
  auto spread = [](int i, int n) { return std::pow(10.0, -6.0 + 12.0 * i / (n - 1)); };
  Deck a(50, {1e6, 1});
  decks.push_back({"50 equal single servers of 1e6", a, {0, 49}});
  Deck b;
  for (int i = 0; i < 50; ++i) b.push_back({spread(i, 50), MaxPopulationIndex});
  decks.push_back({"50 pure delays from 1e-6 to 1e6", b, {0, 30, 49}});
  Deck c;
  for (int i = 0; i < 49; ++i) c.push_back({spread(i, 49), 6});
  c.push_back({0.5, 1});
  decks.push_back({"49 six-server stations from 1e-6 to 1e6", c, {0, 47, 48, 49}});
  decks.push_back({"one pure delay of 1e-6, more servers than items", {{1e-6, 1000}}, {0}});
  decks.push_back({"one single server of 1e6", {{1e6, 1}}, {0}});
  Deck f;
  // The pattern repeats every four nodes: heavy single server, light single server, heavy delay,
  // light delay. Checking nodes 0 to 3 therefore covers each kind once.
  for (int i = 0; i < 50; ++i) f.push_back({i % 2 ? 1e-6 : 1e6, i % 4 < 2 ? 1 : MaxPopulationIndex});
  decks.push_back({"single servers and delays alternating 1e6 and 1e-6", f, {0, 1, 2, 3}});
  Deck g;
  for (int i = 0; i < 49; ++i) g.push_back({100.0 + 9.0 * i, 2 + i % 5});
  g.push_back({40.0, 1});
  decks.push_back({"49 multi-server stations of several hundred minutes", g, {0, 44, 48, 49}});
  return decks;
}

TEST(NetworkExtremes, FiniteAndExactAtTheCapacities) {
  const int32_t N = MaxPopulationIndex - 5;
  // Where long double has only the range of a double, the unscaled reference would overflow on
  // these decks.
  if (LDBL_MAX_EXP < 16384) GTEST_SKIP() << "needs an extended long double for the reference";
  for (const ExtremeDeck& x : ExtremeDecks()) {
    SCOPED_TRACE(x.name);
    const NormConstTable t = Solve(x.deck, MaxPopulationIndex);
    ASSERT_EQ(t.Status, SolveStatus::Ok);
    const LSeries g = Consts(x.deck, MaxPopulationIndex);
    for (int32_t n = 1; n <= MaxPopulationIndex; ++n) {
      ASSERT_TRUE(std::isnormal(t.Scaled[n])) << n;
      // Far inside the range, so that products of two constants are safe as well.
      ASSERT_LT(std::abs(std::ilogb(t.Scaled[n])), 400) << n;
      ASSERT_LT(LogError(t, n, g[n]), 1e-12) << n;
      // The quotient is taken in long double before the cast, because either constant alone may
      // lie outside the double range.
      ASSERT_NEAR(t.Ratio(n) * static_cast<double>(g[n] / g[n - 1]), 1.0, 1e-12) << n;
    }
    ExpectIdentities(t, N);
    for (int k : x.checked) ExpectMatches(Measure(t, k, N), Reference(x.deck, k, N), N, "node " + std::to_string(k));
  }
}

TEST(NetworkStatus, RefusesWhatCannotBeSolved) {
  EXPECT_EQ(Solve({{1.0, 1}, {0.0, 1}}, 10).Status, SolveStatus::BadInput);
  EXPECT_EQ(Solve({{1.0, 1}, {NAN, 2}}, 10).Status, SolveStatus::BadInput);
  EXPECT_EQ(Solve({{1.0, 1}}, MaxPopulationIndex + 1).Status, SolveStatus::BadInput);
  EXPECT_EQ(Solve({}, 10).Status, SolveStatus::BadInput);
  // Both workloads are valid on their own, but a scale that suits 1e300 pushes 1e-300 below the
  // smallest double.
  EXPECT_EQ(Solve({{1e300, 1}, {1e-300, 1}}, 10).Status, SolveStatus::OutOfRange);
  // Each workload is finite, yet forty of them add up to 4e308, beyond the largest double.
  EXPECT_EQ(Solve(Deck(40, {1e307, 2}), 10).Status, SolveStatus::OutOfRange);
}

}  // namespace
}  // namespace torv
