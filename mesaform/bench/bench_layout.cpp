// Speed of the layout core: geometry and every score of a full 18-department layout, and one
// whole layout frame (drawing, scoring, the transcript frame written and the reply read).
#include <benchmark/benchmark.h>

#include "bench_fixture.h"
#include "dialogue/display.h"
#include "core/geometry.h"
#include "core/layout.h"
#include "core/scoring.h"
#include "screen/screen.h"

namespace mesa {
namespace {

void BM_GeometryAndScores(benchmark::State& state) {
  Planner p;
  bench::SetFullProblem(p);
  for (auto _ : state) {
    p.LScores.AdjScoreSum = 0;
    ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
    ScoreLayout(p.Prob, p.Scores, p.Geom, p.LScores);
    ComputeCentroidX(p.Prob, p.Bldg, p.Geom);
    ComputeDistances(p.Prob, p.Geom, p.LScores);
    ComputeRelDistScore(p.Prob, p.Scores, p.Geom, p.LScores);
    ComputeBounds(p.Prob, p.Scores, p.LScores);
    ComputeRScore(p.LScores);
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
