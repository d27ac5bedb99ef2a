// Speed of the table of saved layouts: the table pass over a full table (20 layouts of 18
// departments, products supplied), each entry drawn, scored and run through the analysis chain,
// then the table screen and its question, on the transcript front end.
#include <benchmark/benchmark.h>

#include "bench_fixture.h"
#include "dialogue/saved_layouts.h"
#include "core/layout.h"
#include "screen/screen.h"

namespace mesa {
namespace {

void BM_SavedLayoutTable(benchmark::State& state) {
  Planner p;
  bench::SetFullTable(p, "DEPT");
  // RET at the table's question: no deletion.
  bench::NowhereScreen nowhere;
  Screen& scr = nowhere.scr;
  for (auto _ : state) {
    p.TableMode = 0;
    ShowSavedLayoutTable(p, scr);
    benchmark::DoNotOptimize(p.Saved[MaxSaved].SavedProdMove);
  }
  if (p.Saved[MaxSaved].SavedProdMove == 0) state.SkipWithError("the pass stored no product movement");
}
BENCHMARK(BM_SavedLayoutTable)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mesa
