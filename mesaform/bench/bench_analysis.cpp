// Speed of the analysis chain on the largest problem: 18 departments in all 18 places, every pair
// coded, 14 products sharing the 200 sequence entries. Normal mode writes four transcript frames
// (centroids, adjacencies, distance matrix, product flow) and reads an answer at each; the table
// pass of one entry computes the same figures without a screen.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_fixture.h"
#include "dialogue/analysis.h"
#include "dialogue/display.h"
#include "core/evaluate.h"
#include "core/layout.h"
#include "core/saved_table.h"
#include "core/product_data.h"
#include "screen/screen.h"

namespace mesa {
namespace {

void BM_AnalysisChainTranscript(benchmark::State& state) {
  Planner p;
  bench::SetLargestProblem(p);
  if (RoundIndex(p.Prob.SeqTotal) != MaxSeqEntries) state.SkipWithError("the problem does not fill the sequence table");
  bench::NowhereScreen nowhere;
  Screen& scr = nowhere.scr;
  scr.Cls();
  scr.SetGraphicsMode();
  DrawLayout(p, scr);
  for (auto _ : state) {
    AnalysisChain(p, scr);
    benchmark::DoNotOptimize(p.LScores.TotalMove);
    benchmark::DoNotOptimize(p.LScores.RScore);
  }
}
BENCHMARK(BM_AnalysisChainTranscript);

// The table pass of one entry: what the chain computed for it without a frame, now with no screen.
void BM_AnalysisChainTablePass(benchmark::State& state) {
  Planner p;
  bench::SetLargestProblem(p);
  SaveLayout(p, p.Current);
  for (auto _ : state) {
    ScoreSavedLayouts(p);
    benchmark::DoNotOptimize(p.Saved[1].SavedProdMove);
    benchmark::DoNotOptimize(p.Saved[1].SavedRScore);
  }
}
BENCHMARK(BM_AnalysisChainTablePass);

}  // namespace
}  // namespace mesa
