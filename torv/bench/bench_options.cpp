// The time --json, --plot and --verify add to a run: each step on its own on a deck at every
// capacity limit, and whole runs of the program with and without the three options on the
// example plant and on that deck.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/capacity_deck.h"
#include "run.h"
#include "io/json.h"
#include "io/plot.h"
#include "core/results.h"
#include "core/verify.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A temporary folder holding the two decks, removed at exit.
struct Folder {
  fs::path path;
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "torv_bench_options_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    if (path.empty()) return;
    std::ofstream(path / "limit.deck") << torv_bench::CapacityDeck();
    std::ifstream example(TORV_EXAMPLES_DIR "/plant.deck", std::ios::binary);
    std::ofstream(path / "plant.deck", std::ios::binary) << example.rdbuf();
  }
  ~Folder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

// The model of a run of the deck at the limits, as the run hands it on after its report.
const torv::Model* LimitModel() {
  static std::unique_ptr<torv::Model> model;
  if (model || TheFolder().path.empty()) return model.get();
  const fs::path back = fs::current_path();
  fs::current_path(TheFolder().path);  // short names: the name buffer holds 80 characters
  try {
    torv::RunAnalysis("limit.deck limit.rpt", [](const torv::Model& m, const torv::RunFiles&) {
      model = std::make_unique<torv::Model>(m);
    });
  } catch (const std::exception&) {
  }
  fs::current_path(back);
  return model.get();
}

const torv::RunFigures* LimitFigures() {
  static std::unique_ptr<torv::RunFigures> figures;
  if (!figures && LimitModel() != nullptr) {
    figures = std::make_unique<torv::RunFigures>();
    torv::CollectRunFigures(*LimitModel(), *figures);
  }
  return figures.get();
}

void BM_CollectRunFigures(benchmark::State& state) {
  const torv::Model* m = LimitModel();
  if (m == nullptr) return state.SkipWithError("the deck at the limits did not run");
  const auto f = std::make_unique<torv::RunFigures>();
  for (auto _ : state) {
    torv::CollectRunFigures(*m, *f);
    benchmark::DoNotOptimize(f->Sensitivity.StationRowCount);
  }
}
BENCHMARK(BM_CollectRunFigures)->Unit(benchmark::kMillisecond);

void BM_JsonText(benchmark::State& state) {
  const torv::RunFigures* f = LimitFigures();
  if (f == nullptr) return state.SkipWithError("the deck at the limits did not run");
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = torv::RunJsonText(*LimitModel(), *f);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_JsonText)->Unit(benchmark::kMillisecond);

void BM_PlotSvg(benchmark::State& state) {
  const torv::RunFigures* f = LimitFigures();
  if (f == nullptr) return state.SkipWithError("the deck at the limits did not run");
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = torv::PlotSvg(*LimitModel(), *f);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PlotSvg)->Unit(benchmark::kMillisecond);

void BM_VerifyRun(benchmark::State& state) {
  const torv::RunFigures* f = LimitFigures();
  if (f == nullptr) return state.SkipWithError("the deck at the limits did not run");
  for (auto _ : state) {
    const torv::VerifyReport r = torv::VerifyRun(*LimitModel(), *f);
    benchmark::DoNotOptimize(r.Checks.data());
  }
}
BENCHMARK(BM_VerifyRun)->Unit(benchmark::kMillisecond);

// Whole runs: arg 0 the example plant, 1 the deck at the limits; the second range 0 without
// options, 1 with --json, --plot and --verify (their console lines go to /dev/null).
void BM_WholeRun(benchmark::State& state) {
  const std::string binary = TORV_BINARY;
  if (!fs::exists(binary) || TheFolder().path.empty()) return state.SkipWithError("no program or folder");
  const fs::path dir = TheFolder().path;
  const std::string deck = (dir / (state.range(0) == 0 ? "plant.deck" : "limit.deck")).string();
  const std::string report = (dir / "run.rpt").string();
  const std::string json = (dir / "run.json").string();
  const std::string svg = (dir / "run.svg").string();
  std::vector<std::string> words = {binary};
  if (state.range(1) == 1) words.insert(words.end(), {"--json", json, "--plot", svg, "--verify"});
  words.insert(words.end(), {deck, report});
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("torv did not complete the run");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_WholeRun)
    ->ArgNames({"limit_deck", "options"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
