// The planner's generator and the random placement.
#include <gtest/gtest.h>

#include <set>

#include "core/random_layout.h"
#include "core/uniform_random.h"
#include "tests/core/test_layout_fixture.h"

namespace mesa {
namespace {

TEST(UniformRandom, MatchesTheReferenceSequence) {
  // The published output of the reference PCG32 demo for seed 42, stream 54.
  UniformRandom r = UniformRandom::Seeded(42, 54);
  const std::uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (std::uint32_t e : expected) EXPECT_EQ(r.NextBits(), e);
}

TEST(UniformRandom, DrawsStayBelowOne) {
  EXPECT_EQ(UniformRandom::ToUnit(0), 0.0f);
  EXPECT_LT(UniformRandom::ToUnit(0xffffffffu), 1.0f);
  EXPECT_EQ(UniformRandom::ToUnit(0xffffffffu), 1.0f - 0x1.0p-24f);
  EXPECT_EQ(UniformRandom::ToUnit(0x80000000u), 0.5f);
  // The zone of the largest draw is 9, never 10.
  EXPECT_EQ(std::floor(10 * UniformRandom::ToUnit(0xffffffffu)), 9.0f);

  UniformRandom r;
  double sum = 0;
  constexpr int draws = 200000;
  for (int i = 0; i < draws; ++i) {
    const float x = r.Draw();
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
    sum += x;
  }
  EXPECT_NEAR(sum / draws, 0.5, 0.005);
}

TEST(UniformRandom, EveryPlannerStartsFromTheSameState) {
  Planner a;
  Planner b;
  for (int i = 0; i < 5; ++i) a.Rng.Draw();
  ResetPlanner(a);
  ResetPlanner(b);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Rng.NextBits(), b.Rng.NextBits());
}

std::vector<float> Areas(int n) {
  std::vector<float> areas;
  for (int i = 1; i <= n; ++i) areas.push_back(static_cast<float>(10 + i));
  return areas;
}

TEST(RandomPlacement, FillsEveryPlaceWithEighteenDepartments) {
  Planner p;
  testing::SetProblem(p, Areas(MaxDepts));
  PlaceRemainingAtRandom(p);
  testing::ExpectLayoutInvariants(p, p.Current);
  std::set<float> locations;
  for (int d = 1; d <= MaxDepts; ++d) locations.insert(p.Current.DeptLoc[d]);
  EXPECT_EQ(locations.size(), 18u);
  EXPECT_EQ(locations.count(0), 0u);
}

TEST(RandomPlacement, HandPlacedDepartmentsStayAndKeepTheirPlaces) {
  Planner p;
  testing::SetProblem(p, Areas(12));
  PlaceDepartment(p, 7, 5, 1);
  PlaceDepartment(p, 2, 1, 2);
  PlaceRemainingAtRandom(p);
  testing::ExpectLayoutInvariants(p, p.Current);
  EXPECT_EQ(p.Current.DeptLoc[7], 501);
  EXPECT_EQ(p.Current.DeptLoc[2], 102);
  EXPECT_EQ(p.Current.ZoneLeft[5], 7);
  EXPECT_EQ(p.Current.ZoneRight[1], 2);
  for (int d = 1; d <= 12; ++d) EXPECT_NE(p.Current.DeptLoc[d], 0) << d;
}

TEST(RandomPlacement, FullLayoutDrawsNothing) {
  Planner p;
  testing::SetWorkedExample(p);
  const Layout before = p.Current;
  UniformRandom fresh;
  PlaceRemainingAtRandom(p);
  EXPECT_EQ(p.Current.DeptLoc, before.DeptLoc);
  EXPECT_EQ(p.Rng.NextBits(), fresh.NextBits());
}

TEST(RandomPlacement, SameStartSameLayoutNextRunDiffers) {
  Planner a;
  Planner b;
  testing::SetProblem(a, Areas(10));
  testing::SetProblem(b, Areas(10));
  PlaceRemainingAtRandom(a);
  PlaceRemainingAtRandom(b);
  EXPECT_EQ(a.Current.DeptLoc, b.Current.DeptLoc);
  // The generator goes on: the next layout from the same empty start is a different one.
  const Layout first = a.Current;
  ClearLayout(a, a.Current);
  PlaceRemainingAtRandom(a);
  testing::ExpectLayoutInvariants(a, a.Current);
  EXPECT_NE(a.Current.DeptLoc, first.DeptLoc);
}

TEST(RandomPlacement, StopsWhenNoPlaceIsFree) {
  Planner p;
  testing::SetProblem(p, Areas(3));
  // Every place held by departments the problem no longer has (a corrupt record): department 1
  // finds no place, and the placement ends instead of drawing for ever.
  for (int z = 1; z <= ZoneCount; ++z) p.Current.ZoneLeft[z] = p.Current.ZoneRight[z] = 17;
  PlaceRemainingAtRandom(p);
  EXPECT_EQ(p.Current.DeptLoc[1], 0);
}

}  // namespace
}  // namespace mesa
