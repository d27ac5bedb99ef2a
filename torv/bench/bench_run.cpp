// The whole run of the analyser inside the process on the deck at every capacity limit: the deck
// read and parsed, the network solved, every report section edited and the report file written
// (BM_RunCapacityDeck), and the same run without its files, the deck already in memory and the
// report kept in memory (BM_AnalyseCapacityDeckText), so that the cost of the files shows apart.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/capacity_deck.h"
#include "core/model.h"
#include "io/report_writer.h"
#include "io/run_error.h"
#include "run.h"

namespace {

namespace fs = std::filesystem;

void BM_RunCapacityDeck(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "torv_bench_run_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return state.SkipWithError("cannot make a temporary folder");
  const fs::path folder = pattern;
  std::ofstream(folder / "capacity.deck") << torv_bench::CapacityDeck();
  const fs::path back = fs::current_path();
  fs::current_path(folder);  // short names: the name buffer holds 80 characters
  for (auto _ : state) {
    try {
      torv::RunAnalysis("capacity.deck capacity.rpt");
    } catch (const torv::RunError& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
  state.counters["report_bytes"] = static_cast<double>(fs::file_size(folder / "capacity.rpt"));
  fs::current_path(back);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
BENCHMARK(BM_RunCapacityDeck)->Unit(benchmark::kMillisecond);

void BM_AnalyseCapacityDeckText(benchmark::State& state) {
  const std::string deck = torv_bench::CapacityDeck();
  const auto model = std::make_unique<torv::Model>();
  size_t bytes = 0;
  for (auto _ : state) {
    *model = torv::Model{};
    torv::ReportWriter report;
    torv::AnalyseDeckText(deck, "capacity.deck", torv::DeckStage::WholeRun, *model, report);
    bytes = report.Text().size();
    benchmark::DoNotOptimize(report.Text().data());
  }
  state.counters["report_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AnalyseCapacityDeckText)->Unit(benchmark::kMillisecond);

void BM_ReadCapacityDeckText(benchmark::State& state) {
  const std::string deck = torv_bench::CapacityDeck();
  const auto model = std::make_unique<torv::Model>();
  for (auto _ : state) {
    *model = torv::Model{};
    torv::ReportWriter report;
    torv::AnalyseDeckText(deck, "capacity.deck", torv::DeckStage::ReadOnly, *model, report);
    benchmark::DoNotOptimize(model->OperationsPerItem);
  }
}
BENCHMARK(BM_ReadCapacityDeckText)->Unit(benchmark::kMillisecond);

}  // namespace
