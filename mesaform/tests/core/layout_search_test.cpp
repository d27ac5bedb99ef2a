// The layout search: its evaluator against the table's own figures; the enumeration against a
// brute force over every assignment of the departments to the 18 places (every objective, kept
// departments included); problems of up to 8 departments proved within the default two seconds;
// the annealing's layouts, kept places and repeatability on larger problems.
#include <gtest/gtest.h>

#include <ctime>
#include <cstring>
#include <unordered_map>

#include "core/layout_search.h"
#include "core/table_figures.h"
#include "tests/core/test_search_fixture.h"

namespace mesa::testing {
namespace {

constexpr std::array<SearchObjective, ObjectiveCount> AllObjectiveList = {
    SearchObjective::Adjacency, SearchObjective::RScore, SearchObjective::RelDist, SearchObjective::Movement};

const char* NameOf(SearchObjective o) {
  switch (o) {
    case SearchObjective::Adjacency:
      return "adjacency";
    case SearchObjective::RScore:
      return "rscore";
    case SearchObjective::RelDist:
      return "reldist";
    case SearchObjective::Movement:
      return "movement";
  }
  return "?";
}

std::uint32_t Bits(float v) {
  std::uint32_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

void ExpectSameFigures(const TableFigures& a, const TableFigures& b) {
  EXPECT_EQ(Bits(a.AdjScore), Bits(b.AdjScore)) << a.AdjScore << " " << b.AdjScore;
  EXPECT_EQ(Bits(a.RScore), Bits(b.RScore)) << a.RScore << " " << b.RScore;
  EXPECT_EQ(Bits(a.RelDist), Bits(b.RelDist)) << a.RelDist << " " << b.RelDist;
  EXPECT_EQ(Bits(a.ProdMove), Bits(b.ProdMove)) << a.ProdMove << " " << b.ProdMove;
}

// The processor time of the test: what the search itself spends, whatever else the machine runs.
class ProcessorClock : public SearchClock {
 public:
  double ElapsedSeconds() const override {
    return static_cast<double>(std::clock() - start_) / CLOCKS_PER_SEC;
  }

 private:
  std::clock_t start_ = std::clock();
};

// Each department of 1..n in exactly one place.
void ExpectCompleteLayout(const Places& pl, int n) {
  std::array<int, MaxDepts + 1> seen{};
  for (const int d : pl) {
    ASSERT_GE(d, 0);
    ASSERT_LE(d, n);
    ++seen[d];
  }
  for (int d = 1; d <= n; ++d) EXPECT_EQ(seen[d], 1) << "department " << d;
}

// A problem of a parameterised test, named for its test name.
struct NamedShape {
  const char* Name;
  SearchProblemShape Shape;
};

std::string CaseName(const ::testing::TestParamInfo<NamedShape>& info) { return info.param.Name; }

class SearchEvaluator : public ::testing::TestWithParam<NamedShape> {};

// Bit for bit the figures of the table, on random complete layouts.
TEST_P(SearchEvaluator, GivesTheTableFigures) {
  const auto planner = MakeSearchProblem(GetParam().Shape);
  const Planner& p = *planner;
  const SearchModel m = ModelOf(p);
  TableFigureEvaluator table(p.Prob, p.Bldg, p.Scores);
  SearchScratch scratch;
  ProblemDraws draws(GetParam().Shape.Seed + 99);
  int degenerate = 0;  // layouts with a rectangle without width or a band without height
  for (int trial = 0; trial < 400; ++trial) {
    const Places pl = RandomPlaces(GetParam().Shape.Depts, draws);
    EvaluateAllFigures(m, pl, scratch);
    bool flat = false;
    for (int d = 1; d <= GetParam().Shape.Depts; ++d) flat = flat || scratch.X1[d] == scratch.X2[d];
    for (int b = 0; b < 3; ++b) flat = flat || (scratch.BandLength[b] > 0 && scratch.TopKey[b] == scratch.BottomKey[b]);
    degenerate += flat ? 1 : 0;
    const TableFigures want = table.Evaluate(LayoutFromPlaces(p.Prob, pl));
    SCOPED_TRACE(trial);
    ExpectSameFigures(EvaluateAllFigures(m, pl, scratch), want);
    for (const SearchObjective o : AllObjectiveList) {
      if (o == SearchObjective::Movement && GetParam().Shape.Products == 0) continue;
      EXPECT_EQ(Bits(EvaluateObjective(m, pl, o, scratch)), Bits(ObjectiveValue(want, o))) << NameOf(o);
    }
  }
  if (GetParam().Shape.Tiny > 0) {
    EXPECT_GT(degenerate, 0) << "no layout met a rectangle without width or a band without height";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Problems, SearchEvaluator,
    ::testing::Values(NamedShape{"EighteenShape1Products", {18, 14, 1, 3, 1, false, 3}},
                      NamedShape{"EighteenShape2Fractional", {18, 6, 2, 3, 1, true, 4}},
                      NamedShape{"TwelveShape3", {12, 0, 3, 3, 1, false, 5}},
                      NamedShape{"NineShape4Products", {9, 4, 4, 3, 1, true, 6}},
                      NamedShape{"FifteenLongCustom", {15, 5, 5, 30, 1, true, 7}},
                      NamedShape{"SixteenNarrowCustom", {16, 3, 5, 1, 3, false, 8}},
                      NamedShape{"ThreeDepartments", {3, 2, 1, 3, 1, true, 9}},
                      NamedShape{"TinyDepartments", {18, 4, 1, 3, 1, false, 10, 7}},
                      NamedShape{"TinyFractional", {14, 4, 2, 3, 1, true, 12, 5}},
                      NamedShape{"AllButOneTiny", {10, 2, 3, 3, 1, false, 13, 9}}),
    CaseName);

// ---------------------------------------------------------------------------------------------
// Brute force: every assignment of the departments to distinct places (kept departments at their
// places), each scored by the table's figures. Two assignments with the same departments in the
// same order along each band and the same band areas have the same geometry and so the same
// figures; the table's evaluation runs once for each such class.

struct GeometryKey {
  std::uint64_t Order = 0;
  std::array<std::uint32_t, 3> BandArea{};
  bool operator==(const GeometryKey&) const = default;
};
struct GeometryKeyHash {
  std::size_t operator()(const GeometryKey& k) const {
    std::uint64_t h = k.Order * 0x9e3779b97f4a7c15ULL;
    for (const std::uint32_t a : k.BandArea) h = (h ^ a) * 0x100000001b3ULL;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

struct BruteForce {
  const Planner& P;
  Places Kept{};
  int N = 0;
  TableFigureEvaluator Table;
  std::unordered_map<GeometryKey, TableFigures, GeometryKeyHash> Seen;
  std::array<float, ObjectiveCount> BestValue{};
  std::array<bool, ObjectiveCount> Any{};
  std::array<int, PlaceCount> Held{};  // department per place during the recursion

  explicit BruteForce(const Planner& p, const Places& kept)
      : P(p), Kept(kept), N(RoundIndex(p.Prob.DeptCount)), Table(p.Prob, p.Bldg, p.Scores) {
    Held = kept;
  }

  bool IsKept(int d) const {
    for (const int k : Kept)
      if (k == d) return true;
    return false;
  }

  void Leaf() {
    GeometryKey key;
    Layout l;
    int shift = 0;
    for (int z = 1; z <= ZoneCount; ++z) {
      for (int side = 1; side <= 2; ++side) {
        const int d = Held[2 * (z - 1) + side - 1];
        if (d == 0) continue;
        if (side == 1) l.ZoneLeft[z] = static_cast<float>(d);
        else l.ZoneRight[z] = static_cast<float>(d);
        l.DeptLoc[d] = static_cast<float>(100 * z + side);
        l.ZoneArea[z] += P.Prob.DeptArea[d];
      }
    }
    for (int b = 0; b < 3; ++b) {
      for (int place = 6 * b; place < 6 * b + 6; ++place)
        if (Held[place] != 0) {
          key.Order |= static_cast<std::uint64_t>(Held[place]) << shift;
          shift += 3;
        }
      shift += 3;  // a 0 ends the band's sequence
      const float area = l.ZoneArea[3 * b + 1] + l.ZoneArea[3 * b + 2] + l.ZoneArea[3 * b + 3];
      std::memcpy(&key.BandArea[b], &area, sizeof area);
    }
    auto [it, fresh] = Seen.try_emplace(key);
    if (fresh) it->second = Table.Evaluate(l);
    for (int k = 0; k < ObjectiveCount; ++k) {
      const float v = ObjectiveValue(it->second, static_cast<SearchObjective>(k));
      if (!Any[k] || v < BestValue[k]) BestValue[k] = v;
      Any[k] = true;
    }
  }

  void Place(int d) {
    while (d <= N && IsKept(d)) ++d;
    if (d > N) return Leaf();
    for (int place = 0; place < PlaceCount; ++place) {
      if (Held[place] != 0) continue;
      Held[place] = d;
      Place(d + 1);
      Held[place] = 0;
    }
  }
};

struct BruteCase {
  const char* Name;
  SearchProblemShape Shape;
  std::array<int, 2> KeepDepts;  // kept departments (0: none), at their places of a random layout
};

class SearchAgainstBruteForce : public ::testing::TestWithParam<BruteCase> {};

TEST_P(SearchAgainstBruteForce, FindsAndProvesTheOptimumOfEveryObjective) {
  const BruteCase& c = GetParam();
  static_assert(MaxDepts <= 18);
  ASSERT_LE(c.Shape.Depts, 7) << "the brute force packs departments in 3 bits";
  const auto planner = MakeSearchProblem(c.Shape);
  const Planner& p = *planner;
  const SearchModel m = ModelOf(p);

  SearchRequest request;
  ProblemDraws draws(c.Shape.Seed + 5);
  const Places start = RandomPlaces(c.Shape.Depts, draws);
  Places kept{};
  for (const int d : c.KeepDepts) {
    if (d == 0) continue;
    request.HasStart = true;
    request.Keep[d] = true;
    for (int place = 0; place < PlaceCount; ++place)
      if (start[place] == d) kept[place] = d;
  }
  request.Start = LayoutFromPlaces(p.Prob, start);

  BruteForce brute(p, kept);
  brute.Place(1);
  TableFigureEvaluator table(p.Prob, p.Bldg, p.Scores);

  const auto check = [&](const FoundLayout& f, SearchObjective o) {
    SCOPED_TRACE(NameOf(o));
    ExpectCompleteLayout(f.Place, c.Shape.Depts);
    for (int place = 0; place < PlaceCount; ++place) {
      if (kept[place] != 0) {
        EXPECT_EQ(f.Place[place], kept[place]) << "kept department moved";
      }
    }
    const TableFigures figures = table.Evaluate(LayoutFromPlaces(p.Prob, f.Place));
    ExpectSameFigures(f.Figures, figures);
    EXPECT_EQ(Bits(ObjectiveValue(figures, o)), Bits(brute.BestValue[static_cast<int>(o)]))
        << ObjectiveValue(figures, o) << " against the brute force's " << brute.BestValue[static_cast<int>(o)];
    EXPECT_TRUE(f.Proved);
  };

  for (const SearchObjective o : AllObjectiveList) {
    if (o == SearchObjective::Movement && c.Shape.Products == 0) continue;
    request.Objective = o;
    request.AllObjectives = false;
    SearchResult result;
    RunLayoutSearch(m, request, result);
    ASSERT_EQ(result.FoundCount, 1);
    EXPECT_TRUE(result.Exhaustive);
    EXPECT_EQ(result.Found[0].BestOf, 1u << static_cast<int>(o));
    check(result.Found[0], o);
  }

  // All objectives at once: the best of each, then layouts that none of the found ones dominates.
  request.AllObjectives = true;
  SearchResult all;
  RunLayoutSearch(m, request, all);
  EXPECT_TRUE(all.Exhaustive);
  unsigned covered = 0;
  const unsigned mask = c.Shape.Products > 0 ? 15u : 7u;
  for (int i = 0; i < all.FoundCount; ++i) {
    const FoundLayout& f = all.Found[i];
    for (int k = 0; k < ObjectiveCount; ++k)
      if (f.BestOf & (1u << k)) check(f, static_cast<SearchObjective>(k));
    covered |= f.BestOf;
    for (int j = 0; j < all.FoundCount; ++j)
      EXPECT_FALSE(f.BestOf == 0 && Dominates(all.Found[j].Figures, f.Figures, mask)) << i << " dominated by " << j;
  }
  EXPECT_EQ(covered, mask);
}

INSTANTIATE_TEST_SUITE_P(
    Problems, SearchAgainstBruteForce,
    ::testing::Values(BruteCase{"FiveShape1Products", {5, 3, 1, 3, 1, false, 11}, {0, 0}},
                      BruteCase{"FiveShape4Fractional", {5, 2, 4, 3, 1, true, 12}, {0, 0}},
                      BruteCase{"FiveCustomNoProducts", {5, 0, 5, 9, 1, false, 13}, {0, 0}},
                      BruteCase{"SixShape2Products", {6, 4, 2, 3, 1, false, 14}, {0, 0}},
                      BruteCase{"SixShape3Fractional", {6, 3, 3, 3, 1, true, 15}, {0, 0}},
                      BruteCase{"SixKeepingTwo", {6, 2, 1, 3, 1, true, 16}, {2, 5}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------

class SearchProvesSmallProblems : public ::testing::TestWithParam<NamedShape> {};

// With the default two seconds of the search's own processor time, every objective's best is proved.
TEST_P(SearchProvesSmallProblems, WithinTheDefaultTime) {
  const auto planner = MakeSearchProblem(GetParam().Shape);
  const SearchModel m = ModelOf(*planner);
  for (const SearchObjective o : AllObjectiveList) {
    if (o == SearchObjective::Movement && GetParam().Shape.Products == 0) continue;
    SCOPED_TRACE(NameOf(o));
    const ProcessorClock clock;
    SearchRequest request;
    request.Objective = o;
    request.Clock = &clock;
#ifdef MESAFORM_SANITIZED
    // Instrumented code runs many times slower; the enumeration itself is the same.
    request.Seconds = 60;
#endif
    SearchResult result;
    RunLayoutSearch(m, request, result);
    ASSERT_GE(result.FoundCount, 1);
    EXPECT_TRUE(result.Exhaustive);
    EXPECT_TRUE(result.Found[0].Proved);
    EXPECT_LT(result.Found[0].Seconds, request.Seconds);
  }
}

INSTANTIATE_TEST_SUITE_P(Problems, SearchProvesSmallProblems,
                         ::testing::Values(NamedShape{"SevenDepartments", {7, 5, 1, 3, 1, false, 21}},
                                           NamedShape{"EightDepartments", {8, 6, 2, 3, 1, false, 22}},
                                           NamedShape{"EightFractional", {8, 4, 3, 3, 1, true, 23}}),
                         CaseName);

TEST(LayoutSearch, CountsDistinctLayouts) {
  const auto planner = MakeSearchProblem({8, 0, 1, 3, 1, false, 1});
  const SearchModel m = ModelOf(*planner);
  SearchRequest request;
  // Three bands of at most six: 36 splits of eight departments, each in 8! orders.
  EXPECT_EQ(CountDistinctLayouts(m, request, 1LL << 40), 36LL * 40320);
  EXPECT_EQ(CountDistinctLayouts(m, request, 1000), -1);
  const auto one = MakeSearchProblem({1, 0, 1, 3, 1, false, 1});
  EXPECT_EQ(CountDistinctLayouts(ModelOf(*one), request, 100), 3);
}

// One department: every layout scores the same, and the search says so.
TEST(LayoutSearch, OneDepartmentHasOneBest) {
  const auto planner = MakeSearchProblem({1, 1, 1, 3, 1, false, 2});
  const SearchModel m = ModelOf(*planner);
  SearchRequest request;
  request.AllObjectives = true;
  SearchResult result;
  RunLayoutSearch(m, request, result);
  ASSERT_EQ(result.FoundCount, 1);
  EXPECT_EQ(result.Found[0].BestOf, 15u);
  EXPECT_TRUE(result.Found[0].Proved);
  ExpectCompleteLayout(result.Found[0].Place, 1);
}

// ---------------------------------------------------------------------------------------------
// Problems beyond enumeration.

SearchResult SearchWith(const SearchModel& m, SearchRequest request, std::uint64_t seed, std::int64_t evaluations) {
  request.Seed = seed;
  request.MaxEvaluations = evaluations;
  SearchResult result;
  RunLayoutSearch(m, request, result);
  return result;
}

TEST(LayoutSearch, AnnealingIsRepeatableAndReportsTableFigures) {
  const auto planner = MakeSearchProblem({12, 5, 1, 3, 1, true, 31});
  const Planner& p = *planner;
  const SearchModel m = ModelOf(p);
  TableFigureEvaluator table(p.Prob, p.Bldg, p.Scores);
  for (const SearchObjective o : AllObjectiveList) {
    SCOPED_TRACE(NameOf(o));
    SearchRequest request;
    request.Objective = o;
    const SearchResult a = SearchWith(m, request, 7, 60000);
    const SearchResult b = SearchWith(m, request, 7, 60000);
    ASSERT_EQ(a.FoundCount, 1);
    EXPECT_FALSE(a.Exhaustive);
    EXPECT_FALSE(a.Found[0].Proved);
    EXPECT_EQ(a.Evaluations, 60000);
    EXPECT_EQ(a.Found[0].Place, b.Found[0].Place);
    ExpectCompleteLayout(a.Found[0].Place, 12);
    ExpectSameFigures(a.Found[0].Figures, table.Evaluate(LayoutFromPlaces(p.Prob, a.Found[0].Place)));
  }
}

// Starting from a layout, the search never returns one worse than it on the objective, and the kept
// departments stay where the start has them.
TEST(LayoutSearch, KeepsDepartmentsAndImprovesOnTheStart) {
  const auto planner = MakeSearchProblem({14, 6, 2, 3, 1, false, 41});
  const Planner& p = *planner;
  const SearchModel m = ModelOf(p);
  ProblemDraws draws(3);
  const Places start = RandomPlaces(14, draws);
  SearchScratch scratch;
  for (const SearchObjective o : AllObjectiveList) {
    SCOPED_TRACE(NameOf(o));
    SearchRequest request;
    request.Objective = o;
    request.HasStart = true;
    request.Start = LayoutFromPlaces(p.Prob, start);
    for (const int d : {3, 7, 11}) request.Keep[d] = true;
    const SearchResult r = SearchWith(m, request, 11, 40000);
    ASSERT_EQ(r.FoundCount, 1);
    const Places& found = r.Found[0].Place;
    ExpectCompleteLayout(found, 14);
    for (int place = 0; place < PlaceCount; ++place) {
      if (start[place] == 3 || start[place] == 7 || start[place] == 11) {
        EXPECT_EQ(found[place], start[place]);
      }
    }
    EXPECT_LE(EvaluateObjective(m, found, o, scratch), EvaluateObjective(m, start, o, scratch));
  }
}

// All objectives on a large problem: the best of each first, then only undominated layouts.
TEST(LayoutSearch, AllObjectivesGivesBestsAndUndominatedLayouts) {
  const auto planner = MakeSearchProblem({16, 8, 1, 3, 1, false, 51});
  const SearchModel m = ModelOf(*planner);
  SearchRequest request;
  request.AllObjectives = true;
  const SearchResult r = SearchWith(m, request, 3, 120000);
  ASSERT_GE(r.FoundCount, 1);
  unsigned covered = 0;
  bool othersStarted = false;
  for (int i = 0; i < r.FoundCount; ++i) {
    const FoundLayout& f = r.Found[i];
    ExpectCompleteLayout(f.Place, 16);
    covered |= f.BestOf;
    if (f.BestOf == 0) othersStarted = true;
    EXPECT_FALSE(othersStarted && f.BestOf != 0) << "a best after the others";
    for (int j = 0; j < r.FoundCount; ++j)
      EXPECT_FALSE(f.BestOf == 0 && Dominates(r.Found[j].Figures, f.Figures, 15u)) << i << " dominated by " << j;
  }
  EXPECT_EQ(covered, 15u);
  // The best of each objective is at least as good there as every other layout found.
  for (int k = 0; k < ObjectiveCount; ++k) {
    const auto o = static_cast<SearchObjective>(k);
    for (int i = 0; i < r.FoundCount; ++i) {
      if ((r.Found[i].BestOf & (1u << k)) == 0) continue;
      for (int j = 0; j < r.FoundCount; ++j)
        EXPECT_LE(ObjectiveValue(r.Found[i].Figures, o), ObjectiveValue(r.Found[j].Figures, o)) << NameOf(o);
    }
  }
}

}  // namespace
}  // namespace mesa::testing
