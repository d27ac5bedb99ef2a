// The table pass without a screen (ScoreSavedLayouts, EvaluateLayout) against the table pass that
// draws every saved layout and runs the analysis screens on a silent screen: the same four
// scores of every entry, bit for bit, and the same geometry and scores left behind, on the
// example problem and on random problems of the full size in every building shape.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/building.h"
#include "core/evaluate.h"
#include "core/problem_file.h"
#include "improve/table_csv.h"
#include "screen/text_file.h"
#include "test_random_problem.h"

namespace mesa::testing {
namespace {

std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

#define EXPECT_SAME_FLOAT(a, b, what) EXPECT_EQ(Bits(a), Bits(b)) << (what) << ": " << (a) << " vs " << (b)

std::unique_ptr<Planner> ReadExample() {
  auto p = std::make_unique<Planner>();
  ResetPlanner(*p);
  const std::string text = ReadTextFile(std::string(MESAFORM_EXAMPLES_DIR) + "/plant.msf");
  const FileStatus st = ReadProblemText(text, *p);
  EXPECT_TRUE(st.Ok) << st.Message;
  PrepareReadProblem(*p);
  return p;
}

// The screens' table pass and the core's on two copies of `p`; every figure compared.
void ExpectSameTablePass(const Planner& p) {
  auto screens = std::make_unique<Planner>(p);
  auto core = std::make_unique<Planner>(p);
  RunTablePass(*screens);
  UpdateBuildingSize(core->Prob, core->Bldg);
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

}  // namespace
}  // namespace mesa::testing
