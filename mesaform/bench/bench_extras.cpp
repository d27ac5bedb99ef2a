// What the drawings of --svg and the batch table of --table cost: the SVG text of a full layout,
// one drawing written to disk, the table pass over a full table with and without a drawing per
// entry, and the whole --table run on the example problem file short of the process start.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "bench_fixture.h"
#include "batch/table_csv.h"
#include "dialogue/display.h"
#include "core/layout.h"
#include "batch/layout_svg.h"
#include "screen/front_ends.h"
#include "screen/screen.h"

namespace mesa {
namespace {

// 18 departments of varied areas and names, every pair coded, shape 1, 14 products of 8
// operations, and 20 saved random layouts; the current layout is the last one.
std::unique_ptr<Planner> FullTable() {
  auto planner = std::make_unique<Planner>();
  bench::SetFullTable(*planner, "R&D CELL ");
  return planner;
}

// The current layout drawn and scored as the display leaves it for the drawing.
void Draw(Planner& p) {
  std::istringstream in;
  std::ostringstream out;
  Screen scr(MakeTranscriptFrontEnd(in, out));
  scr.SetGraphicsMode();
  p.LScores.AdjScoreSum = 0;
  DrawLayout(p, scr);
}

// A folder of its own under the temporary folder, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mesaform-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void BM_FormatLayoutSvg(benchmark::State& state) {
  auto p = FullTable();
  Draw(*p);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string svg = FormatLayoutSvg(*p);
    bytes = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FormatLayoutSvg)->Unit(benchmark::kMicrosecond);

// One drawing through the atomic writer (temporary file, fsync, rename).
void BM_WriteLayoutSvg(benchmark::State& state) {
  auto p = FullTable();
  Draw(*p);
  ScratchFolder folder;
  if (folder.Path().empty()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  LayoutSvgWriter writer(folder.Path());
  std::ostringstream err;
  for (auto _ : state) writer.Write(*p, err);
  if (!writer.Writing()) state.SkipWithError(err.str().c_str());
}
BENCHMARK(BM_WriteLayoutSvg)->Unit(benchmark::kMicrosecond);

// The table pass over 20 saved layouts, arg 1 with a drawing of every entry.
void BM_TablePass(benchmark::State& state) {
  auto base = FullTable();
  auto p = std::make_unique<Planner>();
  ScratchFolder folder;
  std::unique_ptr<LayoutSvgWriter> writer;
  if (state.range(0) != 0) writer = std::make_unique<LayoutSvgWriter>(folder.Path());
  std::ostringstream err;
  for (auto _ : state) {
    *p = *base;
    RunTablePass(*p, writer.get(), &err);
    benchmark::DoNotOptimize(p->Saved[MaxSaved].SavedProdMove);
  }
  if (p->Saved[MaxSaved].SavedProdMove == 0) state.SkipWithError("the pass stored no product movement");
  if (writer && !writer->Writing()) state.SkipWithError(err.str().c_str());
}
BENCHMARK(BM_TablePass)->Arg(0)->Arg(1)->ArgName("svg")->Unit(benchmark::kMillisecond);

// --table on the example problem: read, check, score, rank and format, output to memory.
void BM_TableCsvOfExample(benchmark::State& state) {
  // The tree's examples folder, found from this file's place (CMake compiles it by full path).
  const std::string path =
      (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples" / "plant.msf")
          .string();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out, err;
    if (PrintSavedLayoutCsv(path, out, err) != 0) {
      state.SkipWithError(err.str().c_str());
      break;
    }
    bytes = out.str().size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TableCsvOfExample)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mesa
