// The layout search: its inner step (one exchange of the contents of two places evaluated and
// undone) on 18 departments with 14 products for every objective, and the search with two seconds
// against the classic improver: 100 random starts, each improved by steepest descent over the
// exchanges of the contents of two places (free places included) until none improves, scored by
// the table's own evaluation. Run the comparison with
//   build/bin/mesaform_bench --benchmark_filter=SearchAgainstBaseline
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "bench_fixture.h"
#include "core/layout_search.h"
#include "core/table_figures.h"
#include "batch/optimize.h"
#include "batch/table_csv.h"
#include "core/problem_file.h"
#include "files/text_file.h"

namespace mesa {
namespace {

constexpr SearchObjective Objectives[] = {SearchObjective::Adjacency, SearchObjective::RScore,
                                          SearchObjective::RelDist, SearchObjective::Movement};
const char* const ObjectiveLabels[] = {"adjacency", "rscore", "reldist", "movement"};

// 18 departments, every pair coded, 14 products of 8 operations, shape 1, as the read problem.
std::unique_ptr<Planner> EighteenDepartments() {
  auto p = std::make_unique<Planner>();
  ResetPlanner(*p);
  bench::SetAllDepartments(p->Prob, "DEPT");
  bench::AddEightStepProducts(p->Prob);
  bench::SetShapeOne(*p);
  return p;
}

// The example plant: 12 departments, 5 products, shape 1.
std::unique_ptr<Planner> ExamplePlant() {
  auto p = std::make_unique<Planner>();
  ResetPlanner(*p);
  const std::string path = std::string(MESAFORM_EXAMPLES_DIR) + "/plant.msf";
  std::string text;
  if (!ReadTextFile(path, text).Ok || !ReadProblemText(text, *p).Ok) return nullptr;
  PrepareReadProblem(*p);
  return p;
}

void BM_SearchExchangeStep(benchmark::State& state) {
  const auto p = EighteenDepartments();
  const SearchModel m = BuildSearchModel(p->Prob, p->Bldg, p->Scores);
  const SearchObjective o = Objectives[state.range(0)];
  Places pl{};
  for (int d = 1; d <= MaxDepts; ++d) pl[d - 1] = d;
  SearchScratch scratch;
  // Every pair of places in turn, as the descent visits them.
  int a = 0, b = 1;
  for (auto _ : state) {
    std::swap(pl[a], pl[b]);
    benchmark::DoNotOptimize(EvaluateObjective(m, pl, o, scratch));
    std::swap(pl[a], pl[b]);
    if (++b == PlaceCount) b = ++a + 1;
    if (a == PlaceCount - 1) a = 0, b = 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(ObjectiveLabels[state.range(0)]);
}
BENCHMARK(BM_SearchExchangeStep)->DenseRange(0, 3);

// The classic improver, honestly: random layouts of all departments over the 18 places, each
// improved by the best exchange of two places' contents while one improves, scored by the table's
// own evaluation. Returns the best objective value (lower is better) and counts the evaluations.
float BaselineBest(const Planner& p, SearchObjective o, int starts, std::uint32_t seed, std::int64_t& evaluations) {
  TableFigureEvaluator table(p.Prob, p.Bldg, p.Scores);
  std::mt19937 rng(seed);
  const int n = RoundIndex(p.Prob.DeptCount);
  float best = 0;
  bool any = false;
  const auto value = [&](const Places& pl) {
    ++evaluations;
    return ObjectiveValue(table.Evaluate(LayoutFromPlaces(p.Prob, pl)), o);
  };
  for (int s = 0; s < starts; ++s) {
    Places pl{};
    std::array<int, PlaceCount> order{};
    for (int k = 0; k < PlaceCount; ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), rng);
    for (int d = 1; d <= n; ++d) pl[order[d - 1]] = d;
    float current = value(pl);
    for (;;) {
      int bestA = -1, bestB = -1;
      float bestV = current;
      for (int a = 0; a < PlaceCount; ++a)
        for (int b = a + 1; b < PlaceCount; ++b) {
          if (pl[a] == 0 && pl[b] == 0) continue;
          std::swap(pl[a], pl[b]);
          const float v = value(pl);
          std::swap(pl[a], pl[b]);
          if (v < bestV) bestV = v, bestA = a, bestB = b;
        }
      if (bestA < 0) break;
      std::swap(pl[bestA], pl[bestB]);
      current = bestV;
    }
    if (!any || current < best) best = current;
    any = true;
  }
  return best;
}

// Counters: the baseline's best and the search's best (the table's figure, with its sign: higher
// adjacency and R. score, lower rel-dist and movement are better), and whether the search is at
// least as good.
void BM_SearchAgainstBaseline(benchmark::State& state) {
  const auto p = state.range(0) == 12 ? ExamplePlant() : EighteenDepartments();
  if (p == nullptr) {
    state.SkipWithError("examples/plant.msf cannot be read");
    return;
  }
  const SearchObjective o = Objectives[state.range(1)];
  const float sign = o == SearchObjective::Adjacency || o == SearchObjective::RScore ? -1.0f : 1.0f;
  float baselineFigure = 0, searchFigure = 0;
  for (auto _ : state) {
    std::int64_t baselineEvaluations = 0;
    const float baseline = BaselineBest(*p, o, 100, 20240601u, baselineEvaluations);
    const SearchModel m = BuildSearchModel(p->Prob, p->Bldg, p->Scores);
    const SteadySearchClock clock;
    SearchRequest request;
    request.Objective = o;
    request.Seconds = 2;
    request.Clock = &clock;
    auto result = std::make_unique<SearchResult>();
    RunLayoutSearch(m, request, *result);
    TableFigureEvaluator table(p->Prob, p->Bldg, p->Scores);
    const float found = ObjectiveValue(table.Evaluate(LayoutFromPlaces(p->Prob, result->Found[0].Place)), o);
    baselineFigure = sign * baseline;
    searchFigure = sign * found;
    state.counters["baseline"] = baselineFigure;
    state.counters["search"] = searchFigure;
    state.counters["search_at_least_as_good"] = found <= baseline ? 1 : 0;
    state.counters["baseline_evaluations"] = static_cast<double>(baselineEvaluations);
    state.counters["search_evaluations"] = static_cast<double>(result->Evaluations);
  }
  char exact[96];
  std::snprintf(exact, sizeof exact, ": baseline %.9g, search %.9g", static_cast<double>(baselineFigure),
                static_cast<double>(searchFigure));
  state.SetLabel(std::to_string(state.range(0)) + " departments, " + ObjectiveLabels[state.range(1)] + exact);
}
BENCHMARK(BM_SearchAgainstBaseline)
    ->ArgsProduct({{12, 18}, {0, 1, 2, 3}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace mesa
