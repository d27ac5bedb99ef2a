// Speed of the layout core: geometry and every score of a full 18-department layout, and one
// whole layout frame (drawing, scoring, the transcript frame written and the reply read).
#include <benchmark/benchmark.h>

#include "bench_fixture.h"
#include "layout/display.h"
#include "layout/geometry.h"
#include "layout/layout.h"
#include "layout/scoring.h"
#include "screen/screen.h"

namespace mesa {
namespace {

void BM_GeometryAndScores(benchmark::State& state) {
  Planner p;
  bench::SetFullProblem(p);
  for (auto _ : state) {
    p.LScores.AdjScoreSum = 0;
    ComputeLayoutGeometry(p);
    ScoreLayout(p);
    ComputeCentroidX(p);
    ComputeDistances(p);
    ComputeRelDistScore(p);
    ComputeBounds(p);
    ComputeRScore(p);
    benchmark::DoNotOptimize(p.LScores.RScore);
    benchmark::DoNotOptimize(p.LScores.LayoutScore);
  }
}
BENCHMARK(BM_GeometryAndScores);

void BM_ShowLayoutFrame(benchmark::State& state) {
  Planner p;
  bench::SetFullProblem(p);
  bench::NowhereScreen nowhere;
  Screen& scr = nowhere.scr;
  for (auto _ : state) {
    scr.Cls();
    scr.SetGraphicsMode();
    p.LScores.AdjScoreSum = 0;
    benchmark::DoNotOptimize(ShowLayout(p, scr));
  }
}
BENCHMARK(BM_ShowLayoutFrame);

}  // namespace
}  // namespace mesa

BENCHMARK_MAIN();
