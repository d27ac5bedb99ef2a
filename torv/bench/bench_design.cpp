// Speed of the what-if tools: a whole run with a 100-point sweep of a 20-station plant at N = 100,
// and the design search on a 20-station plant and on the largest network the model holds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_run.h"
#include "core/design.h"
#include "core/model.h"

namespace {

// A plant without product types: stations loaded so that several are near the bottleneck.
std::unique_ptr<torv::Model> Plant(int32_t stations, int32_t n, int32_t servers) {
  auto model = std::make_unique<torv::Model>();
  torv::Model& m = *model;
  m.StationCount = stations;
  m.ItemCount = n;
  m.OperationsPerItem = 4.0f;
  for (int32_t i = 1; i <= stations; ++i) {
    torv::Station& st = m.StationAt(i);
    st.ServerCount = servers;
    st.VisitFrequency = 1.0 / stations;
    st.ProcessingTime = 2.0 + ((i * 7) % 11) * 0.4;
  }
  m.StationAt(stations + 1).ServerCount = 2;
  m.StationAt(stations + 1).ProcessingTime = 0.15;
  torv::CompleteWorkloadModel(m);
  return model;
}

torv::DesignProblem Problem(const torv::Model& m, int32_t maxServers, int32_t maxVehicles, int32_t maxPallets,
                            double share) {
  torv::DesignProblem p;
  for (int32_t i = 1; i <= m.StationCount; ++i) p.Stations[i] = torv::DesignChoice{true, 20000.0 + 1000.0 * (i % 5), maxServers};
  p.Stations[m.TransportStation()] = torv::DesignChoice{true, 15000.0, maxVehicles};
  p.PalletsChosen = true;
  p.PalletCost = 1500.0;
  p.MaxPallets = maxPallets;
  std::array<int32_t, torv::MaxStations + 1> most{};
  for (int32_t i = 1; i <= m.TransportStation(); ++i) most[i] = p.Stations[i].MaxServers;
  p.TargetRate = torv::ConfigurationRate(m, most, maxPallets) * share;
  return p;
}

void RunDesign(benchmark::State& state, int32_t stations, int32_t maxServers, int32_t maxVehicles, int32_t maxPallets,
               double seconds) {
  const auto m = Plant(stations, 10, 1);
  const torv::DesignProblem p = Problem(*m, maxServers, maxVehicles, maxPallets, 0.7);
  torv::DesignResult r;
  for (auto _ : state) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    torv::SearchDesign(*m, p, [&] { return std::chrono::steady_clock::now() >= deadline; }, r);
    // A double handed to DoNotOptimize can come back altered with GCC: the count is kept instead.
    benchmark::DoNotOptimize(r.ConfigurationsSolved);
  }
  state.counters["proved"] = r.ProvedCheapest ? 1 : 0;
  state.counters["gap_percent"] = r.Best.Cost > 0 ? (r.Best.Cost - r.LowerBound) / r.Best.Cost * 100 : 0;
  state.counters["solved"] = static_cast<double>(r.ConfigurationsSolved);
}

// 20 stations of up to 4 servers, 5 vehicles, 100 pallets: to be proved.
void BM_DesignTwentyStations(benchmark::State& state) { RunDesign(state, 20, 4, 5, 100, 10.0); }
BENCHMARK(BM_DesignTwentyStations)->Unit(benchmark::kMillisecond)->Iterations(1);

// 49 stations of up to 6 servers, N up to 245, the default 10 seconds: proved or with its gap.
void BM_DesignCapacityNetwork(benchmark::State& state) {
  RunDesign(state, torv::MaxStations - 1, 6, 6, torv::MaxPopulationIndex - 5, 10.0);
}
BENCHMARK(BM_DesignCapacityNetwork)->Unit(benchmark::kMillisecond)->Iterations(1);

// A deck of 20 workstations, 10 product types of 15 operations, N = 100.
std::string TwentyStationDeck() {
  std::string deck = "Sweep deck: 20 workstations, 10 product types, 100 items\n0011\n";
  char line[96];
  std::snprintf(line, sizeof line, "%5d%5d%5d\n", 20, 100, 10);
  deck += line;
  std::snprintf(line, sizeof line, "%-5s%5d%10.3f%10.3f\n", "AGV", 3, 0.2, 0.0);
  deck += line;
  for (int32_t j = 1; j <= 20; ++j) {
    std::snprintf(line, sizeof line, "W%-4d%5d\n", j, 1 + j % 3);
    deck += line;
  }
  for (int32_t k = 1; k <= 10; ++k) {
    std::snprintf(line, sizeof line, "P%-4d%5d%10.5f%10.2f\n", k, 15, 0.1, 10.0 + k);
    deck += line;
    for (int32_t o = 1; o <= 15; ++o) {
      std::snprintf(line, sizeof line, "%5d%10.3f%10.3f\n", 1 + (k * 7 + o * 3) % 20, 0.5 + ((k + o) % 9) / 2.0, 1.0);
      deck += line;
    }
  }
  return deck;
}

void BM_WholeRunWithHundredPointSweep(benchmark::State& state) {
  torv_bench::TimeWholeRuns(state, TwentyStationDeck(), {"--sweep=time:W5=0.5..2/100"});
}
BENCHMARK(BM_WholeRunWithHundredPointSweep)->Unit(benchmark::kMillisecond);

}  // namespace
