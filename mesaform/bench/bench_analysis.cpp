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

// The full problem of the layout benchmarks with products added after the placement.
void SetLargestProblem(Planner& p) {
  bench::SetFullProblem(p);
  Problem& prob = p.Prob;

  // 14 products: 4 of 15 entries and 10 of 14, 200 in all.
  int entry = 0;
  for (int k = 1; k <= MaxProducts; ++k) {
    AppendProduct(prob, k, "P" + std::to_string(k), static_cast<float>(5 * k + 3));
    const int len = k <= 4 ? 15 : 14;
    for (int s = 0; s < len; ++s, ++entry) AppendSeqDept(prob, k, static_cast<float>(1 + (entry * 7 + k) % MaxDepts));
    prob.ProdCount = static_cast<float>(k);
  }
  prob.ProdInfoSupplied = 1;
}

void BM_AnalysisChainTranscript(benchmark::State& state) {
  Planner p;
  SetLargestProblem(p);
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
  SetLargestProblem(p);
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
