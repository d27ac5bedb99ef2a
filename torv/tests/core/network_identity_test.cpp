// The solver gives the very doubles of the plain statement of its arithmetic (network_reference):
// constants, scale, reduced constants and every station measure, bit for bit, on random networks
// that cover single servers, multi-server stations, pure delays and stations that fill only near N.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "core/network.h"
#include "network_reference.h"

namespace torv {
namespace {

bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// A random network: servers mostly 1..6, some many (filling only near N), some pure delays;
// workloads over six decades, a few stations far below the others.
NormConstTable RandomNetwork(std::mt19937_64& rng, int32_t N) {
  std::uniform_int_distribution<int32_t> count(1, MaxStations);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  NormConstTable t;
  t.NodeCount = count(rng);
  t.MaxN = N + 5;
  for (int32_t i = 0; i < t.NodeCount; ++i) {
    const double kind = unit(rng);
    int32_t servers = 1 + static_cast<int32_t>(unit(rng) * 6);
    if (kind > 0.85) servers = 7 + static_cast<int32_t>(unit(rng) * N);
    if (kind > 0.95) servers = N + 6 + static_cast<int32_t>(unit(rng) * 10);
    const double workload = servers * std::pow(10.0, -3.0 + 6.0 * unit(rng));
    t.Nodes[i] = NetworkNode{i + 1, workload, servers};
  }
  return t;
}

// Server count and minutes per operation as the capacity benchmark builds them.
NormConstTable CapacityNetwork() {
  NormConstTable t;
  t.NodeCount = MaxStations;
  for (int32_t j = 1; j < MaxStations; ++j) {
    const int32_t c = 2 + (j * 7) % 5;
    t.Nodes[j - 1] = {j, c * (0.6 + 0.4 * ((j * 13) % 17) / 16.0), c};
  }
  t.Nodes[MaxStations - 1] = {MaxStations, 0.35, 1};
  t.MaxN = MaxPopulationIndex;
  return t;
}

// Compares everything the solver produces for t at population N with the reference.
void ExpectSameAsReference(NormConstTable t, int32_t N, const std::string& what) {
  SCOPED_TRACE(what);
  const reference::Solved want = reference::Solve(t);
  SolveNetwork(t);
  ASSERT_EQ(t.Status, want.Status);
  ASSERT_TRUE(Same(t.Scale, want.Scale)) << t.Scale << " vs " << want.Scale;
  for (int32_t n = 0; n <= t.MaxN; ++n) ASSERT_TRUE(Same(t.Scaled[n], want.Scaled[n])) << "g(" << n << ")";
  if (t.Status != SolveStatus::Ok) return;

  // A workspace left dirty (NaN) by anything before: no value may depend on what it held.
  const auto r = std::make_unique<ReducedNormConsts>();
  for (auto& s : r->Work) s.v.fill(std::numeric_limits<double>::quiet_NaN());
  for (auto& b : r->LaneWork)
    for (auto& row : b.Rows) row.fill(std::numeric_limits<double>::quiet_NaN());
  ComputeReducedNormConsts(t, N, *r);
  const std::vector<reference::Series> reduced = reference::Reduced(t, N);
  for (int32_t k = 0; k < t.NodeCount; ++k)
    for (int32_t n = 0; n <= N; ++n)
      ASSERT_TRUE(Same(r->Scaled[k][n], reduced[k][n])) << "node " << k << " n " << n;
  // Nothing is written past N.
  for (int32_t k = 0; k < t.NodeCount; ++k)
    for (int32_t n = N + 1; n <= MaxPopulationIndex; ++n) ASSERT_EQ(r->Scaled[k][n], 0.0) << "node " << k << " n " << n;

  // All nodes at once, and each alone: the same figures.
  std::vector<std::unique_ptr<StationMeasures>> all;
  std::vector<StationMeasures*> out;
  std::vector<int32_t> nodes;
  for (int32_t k = 0; k < t.NodeCount; ++k) {
    all.push_back(std::make_unique<StationMeasures>());
    out.push_back(all.back().get());
    nodes.push_back(k);
  }
  ComputeStationMeasures(t, *r, N, nodes.data(), t.NodeCount, out.data());
  const auto one = std::make_unique<StationMeasures>();
  for (int32_t k = 0; k < t.NodeCount; ++k) {
    ComputeStationMeasures(t, *r, k, N, *one);
    for (int32_t x = 0; x <= MaxPopulationIndex; ++x) {
      ASSERT_TRUE(Same(one->QueueProbability[x], all[k]->QueueProbability[x])) << "node " << k << " x " << x;
      ASSERT_TRUE(Same(one->ExceedProbability[x], all[k]->ExceedProbability[x])) << "node " << k << " x " << x;
    }
    ASSERT_TRUE(Same(one->LengthIncrement, all[k]->LengthIncrement)) << "node " << k;
    const StationMeasures* m = all[k].get();
    const reference::Measures w = reference::StationMeasures(t, reduced, k, N);
    const double c = t.Nodes[k].ServerCount;
    EXPECT_TRUE(Same(m->BusyServers, static_cast<float>(w.Busy))) << "node " << k;
    EXPECT_TRUE(Same(m->ServerUtilization,
                     c <= 1 ? static_cast<float>(w.Busy) : static_cast<float>(w.Busy / c)));
    EXPECT_TRUE(Same(m->MeanAtStation, static_cast<float>(w.Mean))) << "node " << k;
    EXPECT_TRUE(Same(m->MeanSeenOnArrival, static_cast<float>(w.Seen))) << "node " << k;
    EXPECT_TRUE(Same(m->LengthIncrement, w.Mean - w.Seen)) << "node " << k;
    EXPECT_TRUE(Same(m->P0, static_cast<float>(w.Q[0])));
    EXPECT_TRUE(Same(m->E0, static_cast<float>(w.E[0])));
    for (int32_t x = 0; x <= N; ++x) {
      ASSERT_TRUE(Same(m->QueueProbability[x], w.Q[x])) << "node " << k << " x " << x;
      ASSERT_TRUE(Same(m->ExceedProbability[x], w.E[x])) << "node " << k << " x " << x;
    }
    for (int32_t x = N + 1; x <= MaxPopulationIndex; ++x) ASSERT_EQ(m->QueueProbability[x], 0.0);
  }
}

TEST(NetworkIdentity, CapacityNetworkAtEveryLargePopulation) {
  for (const int32_t N : {245, 244, 200, 131, 64, 7, 1}) {
    NormConstTable t = CapacityNetwork();
    t.MaxN = N + 5;
    ExpectSameAsReference(t, N, "capacity network, N = " + std::to_string(N));
  }
}

TEST(NetworkIdentity, RandomNetworks) {
  std::mt19937_64 rng(20261224);
  std::uniform_int_distribution<int32_t> population(1, MaxPopulationIndex - 5);
  for (int32_t trial = 0; trial < 150; ++trial) {
    const int32_t N = trial < 10 ? 1 + trial : population(rng);
    ExpectSameAsReference(RandomNetwork(rng, N), N, "trial " + std::to_string(trial) + ", N = " + std::to_string(N));
    if (HasFatalFailure()) return;
  }
}

// Every server count from 1 to 99 (heads that fit a vector, long heads, heads longer than the
// zeros ahead of a series, nodes that fill only near N or never), at populations on either side
// of the block widths, in networks of 1 to 50 nodes.
TEST(NetworkIdentity, EveryServerCountAtBlockEdges) {
  struct Case {
    int32_t Nodes;
    int32_t N;
  };
  const Case cases[] = {{1, 245}, {2, 31}, {3, 32}, {5, 33}, {9, 63}, {13, 64}, {17, 65},
                        {23, 127}, {31, 128}, {40, 129}, {50, 245}, {50, 2}};
  for (const Case& c : cases) {
    for (int32_t first = 1; first <= 99; first += 7) {
      NormConstTable t;
      t.NodeCount = c.Nodes;
      t.MaxN = c.N + 5;
      for (int32_t i = 0; i < c.Nodes; ++i) {
        const int32_t servers = 1 + (first - 1 + 13 * i) % 99;
        t.Nodes[i] = NetworkNode{i + 1, servers * (0.5 + 0.37 * ((i * 5) % 7)), servers};
      }
      ExpectSameAsReference(t, c.N,
                            std::to_string(c.Nodes) + " nodes from " + std::to_string(first) +
                                " servers, N = " + std::to_string(c.N));
      if (HasFatalFailure()) return;
    }
  }
}

// Networks whose every station has at most eight servers, so that the lower levels of the
// reduced constants run their chains side by side in the lanes of a vector: groups full and part
// full, chains of unequal length in one group, heads of every length, workloads over four decades.
TEST(NetworkIdentity, ShortHeadsInLanes) {
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const int32_t nodes : {8, 9, 16, 17, 23, 33, 40, 50}) {
    for (const int32_t N : {8, 9, 100, 245}) {
      NormConstTable t;
      t.NodeCount = nodes;
      t.MaxN = N + 5;
      for (int32_t i = 0; i < nodes; ++i) {
        const int32_t servers = 1 + static_cast<int32_t>(unit(rng) * 8);
        t.Nodes[i] = NetworkNode{i + 1, servers * std::pow(10.0, -2.0 + 4.0 * unit(rng)), servers};
      }
      ExpectSameAsReference(t, N, std::to_string(nodes) + " nodes, N = " + std::to_string(N));
      if (HasFatalFailure()) return;
    }
  }
}

// The reduced constants start from the two halves the solve formed on the way, in its own scale,
// when that gives the same doubles: here the first node of each half is made lighter and lighter,
// so that the values of the halves at large N come near the bottom of the double range in the
// solve's scale, and then below it, where the reduced constants must form their own.
TEST(NetworkIdentity, HalvesNearTheBottomOfTheRange) {
  for (const double lighter : {1.0, 0.8, 0.6, 0.45, 0.3, 0.1}) {
    for (const int32_t N : {245, 200}) {
      NormConstTable t = CapacityNetwork();
      t.MaxN = N + 5;
      t.Nodes[0].Workload *= lighter;
      t.Nodes[MaxStations / 2].Workload *= lighter;
      ExpectSameAsReference(t, N, "first nodes x " + std::to_string(lighter) + ", N = " + std::to_string(N));
      if (HasFatalFailure()) return;
    }
  }
  // A heavy station alone in one half, light ones in the other: the light half's values fall
  // below the double range in both scales, rounded differently in each.
  for (const int32_t N : {60, 120, 192, 245}) {
    NormConstTable t;
    t.NodeCount = 3;
    t.MaxN = N + 5;
    t.Nodes[0] = {1, 4081.0, 70};
    t.Nodes[1] = {2, 1.791, 5};
    t.Nodes[2] = {3, 0.0381, 6};
    ExpectSameAsReference(t, N, "one heavy station, N = " + std::to_string(N));
    if (HasFatalFailure()) return;
  }
}

// The measures at a population below the solved MaxN (the plot's wider solve, a sweep at N).
TEST(NetworkIdentity, MeasuresBelowTheSolvedPopulation) {
  std::mt19937_64 rng(7);
  for (int32_t trial = 0; trial < 20; ++trial) {
    NormConstTable t = RandomNetwork(rng, 40);
    t.MaxN = MaxPopulationIndex;
    ExpectSameAsReference(t, 40, "trial " + std::to_string(trial));
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace torv
