// The model document: reading it (parse, checks, station names resolved) and writing it, on the
// example plant and on the model of the deck at every capacity limit (49 workstations, 80 product
// types of 60 steps, 4,800 routing steps).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "capacity_deck.h"
#include "core/model.h"
#include "io/model_json.h"
#include "io/report.h"
#include "run.h"

namespace {

torv::ModelInput CapacityModel() {
  const auto m = std::make_unique<torv::Model>();
  torv::ReportWriter report;
  torv::ModelInput read;
  torv::AnalyseDeckText(torv_bench::CapacityDeck(), "capacity.deck", torv::DeckStage::ReadOnly, *m, report, &read);
  return read;
}

std::string ExampleDocument() {
  std::ifstream in(TORV_EXAMPLES_DIR "/plant.json", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void BM_ReadModelJson(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    torv::ModelInput in = torv::ReadModelJson(text, "bench.json");
    benchmark::DoNotOptimize(in);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_ReadModelJson, example_plant, ExampleDocument());
BENCHMARK_CAPTURE(BM_ReadModelJson, capacity, torv::ModelJsonText(CapacityModel(), "bench.json"));

void BM_WriteModelJson(benchmark::State& state) {
  const torv::ModelInput in = CapacityModel();
  int64_t bytes = 0;
  for (auto _ : state) {
    const std::string text = torv::ModelJsonText(in, "bench.json");
    bytes += static_cast<int64_t>(text.size());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteModelJson);

}  // namespace
