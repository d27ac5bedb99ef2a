// Speed of the analysis chain on the largest problem: 18 departments in all 18 places, every pair
// coded, 14 products sharing the 200 sequence entries. Normal mode writes four transcript frames
// (centroids, adjacencies, distance matrix, product flow) and reads an answer at each; the table
// pass runs the same computations without a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_fixture.h"
#include "layout/analysis.h"
#include "layout/display.h"
#include "core/layout.h"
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

void RunChain(benchmark::State& state, bool tablePass) {
  Planner p;
  SetLargestProblem(p);
  if (RoundIndex(p.Prob.SeqTotal) != MaxSeqEntries) state.SkipWithError("the problem does not fill the sequence table");
  if (tablePass) {
    p.SavedCount = 1;
    p.TableMode = 1;
    p.ReviewMode = 1;
    p.ReviewEntry = 1;
  }
  bench::NowhereScreen nowhere;
  Screen& scr = nowhere.scr;
  scr.Cls();
  scr.SetGraphicsMode();
  p.LScores.AdjScoreSum = 0;
  DrawLayout(p, scr);
  for (auto _ : state) {
    AnalysisChain(p, scr);
    benchmark::DoNotOptimize(p.LScores.TotalMove);
    benchmark::DoNotOptimize(p.LScores.RScore);
  }
}

void BM_AnalysisChainTranscript(benchmark::State& state) { RunChain(state, false); }
BENCHMARK(BM_AnalysisChainTranscript);

void BM_AnalysisChainTablePass(benchmark::State& state) { RunChain(state, true); }
BENCHMARK(BM_AnalysisChainTablePass);

}  // namespace
}  // namespace mesa
