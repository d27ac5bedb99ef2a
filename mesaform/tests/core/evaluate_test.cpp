// The table pass without a screen (ScoreSavedLayouts, EvaluateLayout) against the table pass as
// the screens ran it, step by step in their order (the display's band values, rectangles and
// adjacency score, then the centroid screen, the distance matrix with its bounds and R. score,
// the product-flow screen): the same four scores of every entry, bit for bit, and the same
// geometry and scores left behind, on the example problem and on random problems of the full
// size in every building shape. Then what the evaluation promises on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/building.h"
#include "core/evaluate.h"
#include "core/geometry.h"
#include "core/problem_file.h"
#include "core/saved_table.h"
#include "core/scoring.h"
#include "core/run_modes.h"
#include "tests/core/test_layout_fixture.h"
#include "tests/core/test_random_problem.h"

namespace mesa::testing {
namespace {

std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

#define EXPECT_SAME_FLOAT(a, b, what) EXPECT_EQ(Bits(a), Bits(b)) << (what) << ": " << (a) << " vs " << (b)

std::unique_ptr<Planner> ReadExample() {
  auto p = std::make_unique<Planner>();
  ResetPlanner(*p);
  std::ifstream in(std::string(MESAFORM_EXAMPLES_DIR) + "/plant.msf", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_FALSE(text.empty());
  const Status st = ReadProblemText(text, *p);
  EXPECT_TRUE(st.Ok) << st.Message;
  // As the disk start-up leaves it: scores of the default codes, the building sized.
  ComputeDeptScoreTables(p->Prob, p->Scores);
  UpdateBuildingSize(p->Prob, p->Bldg);
  return p;
}

// The table pass in the order the display and the analysis screens computed it, one step each.
void ScreensTablePass(Planner& p) {
  UpdateBuildingSize(p.Prob, p.Bldg);
  for (int entry = 1; entry <= SavedCountOf(p); ++entry) {
    LoadSavedLayout(p, entry);
    SavedLayout& s = p.Saved[entry];
    // The layout display: band values, then each rectangle as the drawing reaches it.
    p.LScores.AdjScoreSum = 0;
    ComputeBandValues(p.Prob, p.Bldg, p.Current, p.Geom);
    int band = 0;
    float x = 0;
    ForEachPlacedDepartment(p.Current, p.Geom, [&](int d, int b) {
      if (b != band) {
        band = b;
        x = FrameLeftPix;
      }
      ComputeDeptRect(p.Prob, p.Bldg, band, d, x, p.Geom);
    });
    ScoreLayout(p.Prob, p.Scores, p.Geom, p.LScores);
    s.SavedAdjScore = p.LScores.LayoutScore;
    // The centroid screen, the distance matrix, the product flow.
    ComputeCentroidX(p.Prob, p.Bldg, p.Geom);
    ComputeDistances(p.Prob, p.Geom, p.LScores);
    ComputeRelDistScore(p.Prob, p.Scores, p.Geom, p.LScores);
    ComputeBounds(p.Prob, p.Scores, p.LScores);
    ComputeRScore(p.LScores);
    s.SavedRScore = p.LScores.RScore;
    s.SavedRelDist = p.LScores.RelDistScore;
    if (p.Prob.ProdInfoSupplied != 0) {
      ComputeTotalMove(p.Prob, p.Geom, p.LScores);
      s.SavedProdMove = p.LScores.TotalMove;
    } else {
      s.SavedProdMove = 0;  // as the table screen set it
    }
  }
}

// The screens' table pass and the core's on two copies of `p`; every figure compared.
void ExpectSameTablePass(const Planner& p) {
  auto screens = std::make_unique<Planner>(p);
  auto core = std::make_unique<Planner>(p);
  ScreensTablePass(*screens);
  EnterMainMenuState(*core);
  ScoreSavedLayouts(*core);
  if (core->Prob.ProdInfoSupplied == 0) {
    for (int k = 1; k <= SavedCountOf(*core); ++k) EXPECT_EQ(core->Saved[k].SavedProdMove, 0);
  }

  ASSERT_EQ(screens->SavedCount, core->SavedCount);
  ASSERT_GE(SavedCountOf(*core), 1);
  for (int k = 1; k <= SavedCountOf(*core); ++k) {
    const SavedLayout& a = screens->Saved[k];
    const SavedLayout& b = core->Saved[k];
    const std::string entry = "entry " + std::to_string(k);
    EXPECT_SAME_FLOAT(a.SavedAdjScore, b.SavedAdjScore, entry + " adjacency score");
    EXPECT_SAME_FLOAT(a.SavedRScore, b.SavedRScore, entry + " R. score");
    EXPECT_SAME_FLOAT(a.SavedRelDist, b.SavedRelDist, entry + " rel-dist score");
    EXPECT_SAME_FLOAT(a.SavedProdMove, b.SavedProdMove, entry + " product movement");
  }
  // What the pass leaves behind: the last entry's layout and geometry, which the next display
  // starts from for departments without a place.
  EXPECT_EQ(std::memcmp(&screens->Current, &core->Current, sizeof(Layout)), 0);
  EXPECT_EQ(std::memcmp(&screens->Geom, &core->Geom, sizeof(Geometry)), 0);
  const LayoutScores& sa = screens->LScores;
  const LayoutScores& sb = core->LScores;
  EXPECT_SAME_FLOAT(sa.LayoutScore, sb.LayoutScore, "layout score");
  EXPECT_SAME_FLOAT(sa.RelDistScore, sb.RelDistScore, "rel-dist score");
  EXPECT_SAME_FLOAT(sa.LowerBound, sb.LowerBound, "lower bound");
  EXPECT_SAME_FLOAT(sa.UpperBound, sb.UpperBound, "upper bound");
  EXPECT_SAME_FLOAT(sa.RScore, sb.RScore, "R. score");
  if (core->Prob.ProdInfoSupplied != 0) {
    EXPECT_SAME_FLOAT(sa.TotalMove, sb.TotalMove, "product movement");
  }
  ASSERT_EQ(sa.DistListLen, sb.DistListLen);
  for (int m = 1; m <= sa.DistListLen; ++m) EXPECT_SAME_FLOAT(sa.DistList[m], sb.DistList[m], "distance list");
}

TEST(ScoreSavedLayouts, MatchesTheTableScreenOnTheExample) {
  const auto p = ReadExample();
  ExpectSameTablePass(*p);
}

TEST(ScoreSavedLayouts, MatchesTheTableScreenOnTheExampleWithoutProducts) {
  auto p = ReadExample();
  p->Prob.ProdInfoSupplied = 0;
  ExpectSameTablePass(*p);
}

struct RandomCase {
  std::uint64_t Seed;
  int Shape;
};

void PrintTo(const RandomCase& c, std::ostream* os) { *os << "seed " << c.Seed << ", shape " << c.Shape; }

class ScoreSavedLayoutsRandom : public ::testing::TestWithParam<RandomCase> {};

TEST_P(ScoreSavedLayoutsRandom, MatchesTheTableScreen) {
  auto p = std::make_unique<Planner>();
  SetRandomProblem(*p, GetParam().Seed, GetParam().Shape);
  ExpectSameTablePass(*p);
}

INSTANTIATE_TEST_SUITE_P(EighteenDepartmentsFourteenProductsTwentyLayouts, ScoreSavedLayoutsRandom,
                         ::testing::Values(RandomCase{1, 1}, RandomCase{2, 2}, RandomCase{3, 3}, RandomCase{4, 4},
                                           RandomCase{5, 5}, RandomCase{6, 1}, RandomCase{7, 3}));

// The worked example with its layout saved twice, entry 1 with departments 4 and 5 taken out.
std::unique_ptr<Planner> WorkedTable(bool products) {
  auto p = std::make_unique<Planner>();
  SetWorkedExample(*p);
  if (products) AddProduct(p->Prob, "P1", 10, {1, 2, 5});
  SaveLayout(*p, p->Current);
  SaveLayout(*p, p->Current);
  Layout& first = p->Saved[1].Place;
  for (const int d : {4, 5}) {
    const Place place = DecodeLocation(first.DeptLoc[d]);
    PlaceSlot(first, place.Zone, place.Side) = 0;
    first.ZoneArea[place.Zone] -= p->Prob.DeptArea[d];
    first.DeptLoc[d] = 0;
  }
  p->Saved[2].SavedProdMove = 77;
  return p;
}

TEST(ScoreSavedLayouts, StoresTheFourScoresOfEveryEntry) {
  for (const bool products : {false, true}) {
    auto p = WorkedTable(products);
    ScoreSavedLayouts(*p);
    EXPECT_NEAR(p->Saved[2].SavedAdjScore, 0.6f, 1e-6f) << products;
    EXPECT_NEAR(p->Saved[2].SavedRScore, 0.5465f, 0.0001f) << products;
    EXPECT_NEAR(p->Saved[2].SavedRelDist, 186.075f, 0.01f) << products;
    if (products) {
      EXPECT_EQ(p->Saved[2].SavedProdMove, p->LScores.TotalMove);
      EXPECT_GT(p->Saved[2].SavedProdMove, 0);
    } else {
      EXPECT_EQ(p->Saved[2].SavedProdMove, 0) << "no product information: no movement";
    }
    EXPECT_NE(p->Saved[1].SavedRelDist, p->Saved[2].SavedRelDist);
    EXPECT_EQ(std::memcmp(&p->Current, &p->Saved[2].Place, sizeof(Layout)), 0) << "the last entry stays current";
  }
}

TEST(ScoreSavedLayouts, ShowsEveryEntryToTheObserverWithItsNumber) {
  auto p = WorkedTable(true);
  std::vector<std::pair<int, float>> shown;
  p->OnLayoutShown = [&](const Planner& q) { shown.emplace_back(RoundIndex(q.ReviewEntry), q.LScores.LayoutScore); };
  ScoreSavedLayouts(*p);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].first, 1);
  EXPECT_EQ(shown[1].first, 2);
  EXPECT_EQ(shown[1].second, p->Saved[2].SavedAdjScore) << "the scores are in place when it is told";
}

TEST(EvaluateLayout, ADepartmentWithoutAPlaceKeepsItsPreviousRectangle) {
  auto p = WorkedTable(false);
  const Layout partial = p->Saved[1].Place;
  Geometry previous{};
  previous.DeptPixX1[4] = 200;
  previous.DeptPixX2[4] = 260;
  previous.DeptPixY1[4] = 1;
  previous.DeptPixY2[4] = 50;
  previous.DeptCentroidY[4] = 3.5f;
  const LayoutEvaluation e = EvaluateLayout(p->Prob, p->Bldg, p->Scores, partial, previous);
  EXPECT_EQ(e.Geom.DeptPixX1[4], 200);
  EXPECT_EQ(e.Geom.DeptPixX2[4], 260);
  EXPECT_EQ(e.Geom.DeptCentroidY[4], 3.5f);
  // Its centroid comes from that rectangle, and its distances from the centroid.
  EXPECT_EQ(e.Geom.DeptCentroidX[4], (230 - FrameLeftPix) * p->Bldg.BuildingLength / p->Bldg.FramePixW);
  EXPECT_EQ(e.Geom.DeptDist[1][4], CentroidDistance(e.Geom, 1, 4));
  EXPECT_EQ(e.Geom.DeptPixX1[5], 0) << "no rectangle in `previous`: none now";
  // The placed departments do not depend on `previous`.
  const LayoutEvaluation fresh = EvaluateLayout(p->Prob, p->Bldg, p->Scores, partial, Geometry{});
  for (const int d : {1, 2, 3}) EXPECT_EQ(fresh.Geom.DeptPixX2[d], e.Geom.DeptPixX2[d]) << d;
}

TEST(EvaluateLayout, TheUpperBoundAsShownBesideTheOneTheRScoreUses) {
  Planner p;
  // Two departments, one pair: equal bounds.
  SetProblem(p, {100, 100}, {{102, "A"}});
  PlaceDepartment(p, 1, 5, SideLeft);
  PlaceDepartment(p, 2, 5, SideRight);
  const LayoutEvaluation e = EvaluateLayout(p.Prob, p.Bldg, p.Scores, p.Current, p.Geom);
  EXPECT_EQ(e.Scores.UpperBound, e.Scores.LowerBound);
  EXPECT_EQ(e.Scores.RScoreUpperBound, e.Scores.LowerBound + 0.001f);
  EXPECT_EQ(e.Scores.RScore, 1);
}

TEST(EvaluateLayout, SkippingTheBoundsChangesNothingElse) {
  auto p = std::make_unique<Planner>();
  SetRandomProblem(*p, 11, 2);
  LoadSavedLayout(*p, 3);
  LayoutEvaluation full;
  LayoutEvaluation quick;
  EvaluateLayout(p->Prob, p->Bldg, p->Scores, p->Current, p->Geom, full);
  EvaluateLayout(p->Prob, p->Bldg, p->Scores, p->Current, p->Geom, quick, EvaluationBounds::Skip);
  EXPECT_EQ(std::memcmp(&full.Geom, &quick.Geom, sizeof(Geometry)), 0);
  EXPECT_SAME_FLOAT(full.Scores.LayoutScore, quick.Scores.LayoutScore, "layout score");
  EXPECT_SAME_FLOAT(full.Scores.RelDistScore, quick.Scores.RelDistScore, "rel-dist score");
  EXPECT_SAME_FLOAT(full.Scores.TotalMove, quick.Scores.TotalMove, "product movement");
  EXPECT_GT(full.Scores.UpperBound, 0);
  EXPECT_EQ(quick.Scores.UpperBound, 0);
  EXPECT_EQ(quick.Scores.RScore, 0);
  // In place, from the same previous geometry, the same figures.
  Geometry g = p->Geom;
  LayoutScores ls;
  EvaluateLayoutInPlace(p->Prob, p->Bldg, p->Scores, p->Current, g, ls);
  EXPECT_EQ(std::memcmp(&full.Geom, &g, sizeof(Geometry)), 0);
  EXPECT_SAME_FLOAT(full.Scores.RScore, ls.RScore, "R. score");
}

TEST(SortDistances, GivesTheResultOfStdSort) {
  struct Case {
    const char* Name;
    std::vector<float> Values;
  };
  constexpr float Inf = std::numeric_limits<float>::infinity();
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> random;
  UniformRandom r = UniformRandom::Seeded(3, 7);
  for (int m = 0; m < MaxPairs; ++m) random.push_back(r.Draw() * 300);
  std::vector<float> ties;
  for (int m = 0; m < MaxPairs; ++m) ties.push_back(static_cast<float>((m * 37) % 5) * 12.5f);
  std::vector<float> clustered;
  for (int m = 0; m < MaxPairs; ++m) clustered.push_back(m == 0 ? 1e30f : 1 + static_cast<float>(m % 17) * 1e-6f);
  const Case cases[] = {
      {"153 random distances", random},
      {"few distinct values", ties},
      {"one huge value, the rest in one bucket", clustered},
      {"all zero", std::vector<float>(MaxPairs, 0.0f)},
      {"denormal largest value", {1e-40f, 0, 3e-41f, 1e-45f}},
      {"one value", {4.5f}},
      {"none", {}},
      {"an infinity", {3, Inf, 1, 2}},
      {"a NaN", {3, 1, NaN, 2}},
  };
  for (const Case& c : cases) {
    std::array<float, MaxPairs + 1> list{};
    for (size_t m = 0; m < c.Values.size(); ++m) list[m + 1] = c.Values[m];
    std::array<float, MaxPairs + 1> expected = list;
    const int len = static_cast<int>(c.Values.size());
    std::sort(expected.begin() + 1, expected.begin() + 1 + len);
    SortDistances(list, len);
    for (int m = 1; m <= len; ++m) EXPECT_EQ(Bits(list[m]), Bits(expected[m])) << c.Name << ", place " << m;
    EXPECT_EQ(list[0], 0) << c.Name << ": index 0 untouched";
  }
}

}  // namespace
}  // namespace mesa::testing
