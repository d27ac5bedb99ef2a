// Speed of the evaluation of a layout (EvaluateLayout): geometry, adjacency score, centroids,
// distances, rel-dist score and product movement of an 18-department layout with 14 products and
// 200 sequence entries, without and with the bounds and the R. score. Each iteration evaluates
// the next of the 153 pairwise exchanges of one layout, so that no two evaluations in a row see
// the same layout.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_fixture.h"
#include "core/evaluate.h"
#include "core/exchange.h"

namespace mesa {
namespace {

// The largest problem, and the 153 layouts that each exchange of its current layout gives.
std::vector<Layout> ExchangedLayouts(Planner& p, benchmark::State& state) {
  bench::SetLargestProblem(p);
  if (RoundIndex(p.Prob.SeqTotal) != MaxSeqEntries) state.SkipWithError("the problem does not fill the sequence table");
  const ExchangeList order = ExchangeOrder(p.Prob, p.DeptFixed);
  std::vector<Layout> layouts;
  for (int k = 1; k <= order.Count; ++k) {
    Layout l = p.Current;
    ExchangeDepartments(p.Prob, l, order.Pairs[k].First, order.Pairs[k].Second);
    layouts.push_back(l);
  }
  if (layouts.size() != MaxPairs) state.SkipWithError("not the 153 exchanges of 18 departments");
  return layouts;
}

void BM_EvaluateLayout(benchmark::State& state) {
  Planner p;
  const std::vector<Layout> layouts = ExchangedLayouts(p, state);
  const EvaluationBounds bounds = state.range(0) != 0 ? EvaluationBounds::Compute : EvaluationBounds::Skip;
  const LayoutEvaluator evaluator(p.Prob, p.Bldg, p.Scores);
  std::size_t next = 0;
  for (auto _ : state) {
    evaluator.Evaluate(layouts[next], p.Geom, p.LScores, bounds);
    benchmark::DoNotOptimize(p.LScores.LayoutScore);
    benchmark::DoNotOptimize(p.LScores.RScore);
    benchmark::DoNotOptimize(p.LScores.TotalMove);
    next = next + 1 == layouts.size() ? 0 : next + 1;
  }
}
BENCHMARK(BM_EvaluateLayout)->Arg(0)->Arg(1)->ArgName("bounds");

// The same through the plain entry point, which prepares the problem's tables at every call.
void BM_EvaluateLayoutUnprepared(benchmark::State& state) {
  Planner p;
  const std::vector<Layout> layouts = ExchangedLayouts(p, state);
  std::size_t next = 0;
  for (auto _ : state) {
    EvaluateLayoutInPlace(p.Prob, p.Bldg, p.Scores, layouts[next], p.Geom, p.LScores);
    benchmark::DoNotOptimize(p.LScores.RScore);
    next = next + 1 == layouts.size() ? 0 : next + 1;
  }
}
BENCHMARK(BM_EvaluateLayoutUnprepared);

}  // namespace
}  // namespace mesa
