// Speed of the network solve with every station measure on the largest network the model holds,
// of the wide path of the length increments, and of a whole run of the analyser on a deck at every capacity limit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdio>
#include <string>

#include "bench_run.h"
#include "core/length_increment.h"
#include "core/network.h"

namespace {

using torv::MaxPopulationIndex;
using torv::MaxStations;

constexpr int32_t Workstations = MaxStations - 1;
constexpr int32_t Items = MaxPopulationIndex - 5;
constexpr int32_t ProductTypes = 80;
constexpr int32_t RoutingLength = 60;

// Server count and minutes per operation of workstation j (1-based): 2 to 6 servers, loads that
// put several stations near the bottleneck.
int32_t ServersOf(int32_t j) { return 2 + (j * 7) % 5; }
double WorkloadOf(int32_t j) { return ServersOf(j) * (0.6 + 0.4 * ((j * 13) % 17) / 16.0); }

torv::NormConstTable LargestNetwork() {
  torv::NormConstTable t;
  t.NodeCount = MaxStations;
  for (int32_t j = 1; j <= Workstations; ++j) t.Nodes[j - 1] = {j, WorkloadOf(j), ServersOf(j)};
  t.Nodes[Workstations] = {MaxStations, 0.35, 1};  // the transport station
  t.MaxN = MaxPopulationIndex;
  return t;
}

void BM_SolveAtCapacity(benchmark::State& state) {
  torv::NormConstTable t = LargestNetwork();
  static torv::ReducedNormConsts r;
  static std::array<torv::StationMeasures, MaxStations> m;
  std::array<int32_t, MaxStations> nodes{};
  std::array<torv::StationMeasures*, MaxStations> out{};
  for (int32_t k = 0; k < t.NodeCount; ++k) nodes[k] = k, out[k] = &m[k];
  for (auto _ : state) {
    torv::SolveNetwork(t);
    torv::ComputeReducedNormConsts(t, Items, r);
    torv::ComputeStationMeasures(t, r, Items, nodes.data(), t.NodeCount, out.data());
    benchmark::DoNotOptimize(m[0].LengthIncrement);
    benchmark::ClobberMemory();
  }
  if (t.Status != torv::SolveStatus::Ok) state.SkipWithError("the largest network did not solve");
}
BENCHMARK(BM_SolveAtCapacity)->Unit(benchmark::kMicrosecond);

void BM_SolveOnly(benchmark::State& state) {
  torv::NormConstTable t = LargestNetwork();
  for (auto _ : state) {
    torv::SolveNetwork(t);
    benchmark::DoNotOptimize(t.Scaled[t.MaxN]);
  }
}
BENCHMARK(BM_SolveOnly)->Unit(benchmark::kMicrosecond);

// What a sweep point or a step of the design search needs: the production rate for n = 1..N+5,
// operations per minute (the rate of items is this times a constant of the model).
void BM_RatesOnly(benchmark::State& state) {
  torv::NormConstTable t = LargestNetwork();
  std::array<double, MaxPopulationIndex + 1> rate{};
  for (auto _ : state) {
    torv::SolveNetwork(t);
    for (int32_t n = 1; n <= t.MaxN; ++n) rate[n] = t.Ratio(n);
    benchmark::DoNotOptimize(rate.data());
    benchmark::ClobberMemory();
  }
  if (t.Status != torv::SolveStatus::Ok) state.SkipWithError("the largest network did not solve");
}
BENCHMARK(BM_RatesOnly)->Unit(benchmark::kMicrosecond);

void BM_ReducedNormConstsOnly(benchmark::State& state) {
  torv::NormConstTable t = LargestNetwork();
  torv::SolveNetwork(t);
  static torv::ReducedNormConsts r;
  for (auto _ : state) {
    torv::ComputeReducedNormConsts(t, Items, r);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReducedNormConstsOnly)->Unit(benchmark::kMicrosecond);

// The length increments of every station of the largest network formed in wide precision, the
// double difference and the sums of one sign not used: the cost of the wide path where every
// station takes it. On this network 128 bits resolve every station; on the second, one station
// carries 40 times the work of each other one, every other increment lies below the double
// range, and every station but the bottleneck goes through all the widths, up to 1280 bits.
void TimeIncrements(benchmark::State& state, const torv::NormConstTable& table, bool wideOnly) {
  torv::NormConstTable t = table;
  torv::SolveNetwork(t);
  static torv::ReducedNormConsts r;
  static std::array<torv::StationMeasures, MaxStations> m;
  std::array<int32_t, MaxStations> nodes{};
  std::array<torv::StationMeasures*, MaxStations> out{};
  for (int32_t k = 0; k < t.NodeCount; ++k) nodes[k] = k, out[k] = &m[k];
  torv::ComputeReducedNormConsts(t, Items, r);
  torv::ComputeStationMeasures(t, r, Items, nodes.data(), t.NodeCount, out.data());
  torv::LengthIncrementSet gathered;
  for (int32_t k = 0; k < t.NodeCount; ++k) torv::AddLengthIncrement(gathered, k, m[k]);
  torv::LengthIncrementSet s;
  for (auto _ : state) {
    s = gathered;
    if (wideOnly) {
      torv::ResolveLengthIncrementsInWidePrecision(t, Items, s);
    } else {
      torv::ResolveLengthIncrements(t, Items, s);
    }
    benchmark::DoNotOptimize(s.Increment.data());
    benchmark::ClobberMemory();
  }
  int32_t widest = 0;
  int32_t beyondDouble = 0;
  for (int32_t k = 0; k < s.Count; ++k) {
    widest = std::max(widest, s.PrecisionBits[k]);
    if (s.PrecisionBits[k] > DBL_MANT_DIG) ++beyondDouble;
  }
  state.counters["widest_bits"] = widest;
  state.counters["beyond_double"] = beyondDouble;
}

torv::NormConstTable BehindOneBottleneck() {
  torv::NormConstTable t = LargestNetwork();
  for (int32_t k = 0; k < t.NodeCount; ++k) t.Nodes[k].Workload = t.Nodes[k].ServerCount * 0.025;
  t.Nodes[0].Workload = t.Nodes[0].ServerCount * 1.0;
  return t;
}

void BM_WideIncrementsAtCapacity(benchmark::State& state) { TimeIncrements(state, LargestNetwork(), true); }
BENCHMARK(BM_WideIncrementsAtCapacity)->Unit(benchmark::kMillisecond);

void BM_WideIncrementsBehindOneBottleneck(benchmark::State& state) {
  TimeIncrements(state, BehindOneBottleneck(), true);
}
BENCHMARK(BM_WideIncrementsBehindOneBottleneck)->Unit(benchmark::kMillisecond);

// The increments as the run resolves them: on the second network every station but the
// bottleneck is resolved by the sums of one sign in long double.
void BM_ResolvedIncrementsAtCapacity(benchmark::State& state) { TimeIncrements(state, LargestNetwork(), false); }
BENCHMARK(BM_ResolvedIncrementsAtCapacity)->Unit(benchmark::kMicrosecond);

void BM_ResolvedIncrementsBehindOneBottleneck(benchmark::State& state) {
  TimeIncrements(state, BehindOneBottleneck(), false);
}
BENCHMARK(BM_ResolvedIncrementsBehindOneBottleneck)->Unit(benchmark::kMicrosecond);

// A deck in the fixed columns of the input records: every section of the report switched on,
// 49 workstations, 80 product types of 60 operations each, 245 items.
std::string CapacityDeck() {
  std::string deck;
  char line[96];
  deck += "Capacity deck: 49 workstations, 80 product types, 245 items\n";
  deck += "0031\n";
  std::snprintf(line, sizeof line, "%5d%5d%5d\n", Workstations, Items, ProductTypes);
  deck += line;
  std::snprintf(line, sizeof line, "%-5s%5d%10.3f%10.3f\n", "AGV", 2, 0.08, 0.0);
  deck += line;
  for (int32_t j = 1; j <= Workstations; ++j) {
    std::snprintf(line, sizeof line, "W%-4d%5d\n", j, ServersOf(j));
    deck += line;
  }
  for (int32_t k = 1; k <= ProductTypes; ++k) {
    std::snprintf(line, sizeof line, "P%-4d%5d%10.5f%10.2f\n", k, RoutingLength, 1.0 / ProductTypes,
                  10.0 + k);
    deck += line;
    for (int32_t o = 1; o <= RoutingLength; ++o) {
      const int32_t station = 1 + (k * 31 + o * 17) % Workstations;
      const double minutes = 0.5 + ((k * 7 + o * 11) % 40) / 4.0;
      const double frequency = o % 9 == 0 ? 0.5 : 1.0;
      std::snprintf(line, sizeof line, "%5d%10.3f%10.3f\n", station, minutes, frequency);
      deck += line;
    }
  }
  return deck;
}

void BM_WholeRunAtCapacity(benchmark::State& state) { torv_bench::TimeWholeRuns(state, CapacityDeck(), {}); }
BENCHMARK(BM_WholeRunAtCapacity)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
