// Pairwise exchange in the core: the exchange itself (places, areas, location codes, a department
// without a place), the exchanges of the improvement in their order, and the saved-layout table's
// save with its report of a full table.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/exchange.h"
#include "core/layout.h"
#include "core/saved_table.h"
#include "tests/core/test_layout_fixture.h"

namespace mesa {
namespace {

// Checks that an exchange moves location codes and zone areas together, that the list of pairs to
// try comes in one fixed order, and that saving into a full table overwrites its last entry. The
// exchange cases start from the worked example, where departments 1, 2 and 3 have areas 130, 100
// and 90 and stand at 501, 502 and 201. Departments, zones, pairs and saved entries are all
// numbered from 1.
TEST(ExchangeDepartments, PlacesAreasAndCodes) {
  struct Case {
    const char* name;
    int first, second;
    std::vector<std::pair<int, float>> locs;   // department, location code afterwards
    std::vector<std::pair<int, float>> areas;  // zone, area afterwards
  };
  // Between two zones only the difference of the areas moves: exchanging 1 and 3 takes zone 5 from
  // 230 to 230 - 130 + 90 = 190 and zone 2 from 90 to 130. Whole-number areas keep the float
  // comparison exact.
  const Case cases[] = {
      {"one zone: sides swap, area stays", 1, 2, {{1, 502}, {2, 501}}, {{5, 230}}},
      {"two zones", 1, 3, {{1, 201}, {3, 501}}, {{5, 190}, {2, 130}}},
      {"second before first", 3, 1, {{1, 201}, {3, 501}}, {{5, 190}, {2, 130}}},
      {"itself", 4, 4, {{4, 801}}, {{8, 50}}},
  };
  for (const Case& c : cases) {
    Planner p;
    testing::SetWorkedExample(p);
    ExchangeDepartments(p.Prob, p.Current, c.first, c.second);
    for (const auto& [d, loc] : c.locs) EXPECT_EQ(p.Current.DeptLoc[d], loc) << c.name << " department " << d;
    for (const auto& [z, area] : c.areas) EXPECT_EQ(p.Current.ZoneArea[z], area) << c.name << " zone " << z;
    testing::ExpectLayoutInvariants(p, p.Current);
  }
}

TEST(ExchangeDepartments, WithADepartmentWithoutAPlace) {
  Planner p;
  testing::SetWorkedExampleProblem(p);
  PlaceDepartment(p, 1, 5, SideLeft);
  PlaceDepartment(p, 4, 8, SideLeft);
  // Zone 8 loses the 50 of department 4 and gains the 30 of department 5, so its area must end at
  // 30, not 80.
  ExchangeDepartments(p.Prob, p.Current, 5, 4);  // 5 takes the place of 4, which has none afterwards
  EXPECT_EQ(p.Current.DeptLoc[5], 801);
  EXPECT_EQ(p.Current.DeptLoc[4], 0);
  EXPECT_EQ(p.Current.ZoneLeft[8], 5);
  EXPECT_EQ(p.Current.ZoneArea[8], 30);
  testing::ExpectLayoutInvariants(p, p.Current);
}

TEST(ExchangeOrder, EveryPairOfMovableDepartmentsFirstAscendingThenSecond) {
  struct Case {
    const char* Name;
    int Depts;
    std::vector<int> Fixed;
    std::vector<std::pair<int, int>> Expected;  // empty: only the count and the order are checked
    int Count;
  };
  // With m movable departments the count is m(m - 1)/2: five give 10, and fixing two of them
  // leaves three and 3 pairs. MaxDepts departments must fill the list to exactly MaxPairs.
  const Case cases[] = {
      {"five, none fixed", 5, {}, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {2, 5}, {3, 4}, {3, 5}, {4, 5}}, 10},
      {"five, 2 and 4 fixed", 5, {2, 4}, {{1, 3}, {1, 5}, {3, 5}}, 3},
      {"one department", 1, {}, {}, 0},
      {"all fixed but one", 4, {1, 2, 3}, {}, 0},
      {"eighteen, none fixed", MaxDepts, {}, {}, MaxPairs},
  };
  for (const Case& c : cases) {
    Problem prob;
    prob.DeptCount = static_cast<float>(c.Depts);
    Table<float, MaxDepts> fixed{};
    for (const int d : c.Fixed) fixed[d] = 1;
    const ExchangeList list = ExchangeOrder(prob, fixed);
    ASSERT_EQ(list.Count, c.Count) << c.Name;
    for (size_t k = 0; k < c.Expected.size(); ++k) {
      EXPECT_EQ(list.Pairs[k + 1].First, c.Expected[k].first) << c.Name << ", exchange " << k + 1;
      EXPECT_EQ(list.Pairs[k + 1].Second, c.Expected[k].second) << c.Name << ", exchange " << k + 1;
    }
    // The strict comparison also rules out a pair listed twice, which the count alone would not
    // show.
    for (int k = 2; k <= list.Count; ++k) {
      const ExchangePair& a = list.Pairs[k - 1];
      const ExchangePair& b = list.Pairs[k];
      EXPECT_TRUE(a.First < b.First || (a.First == b.First && a.Second < b.Second)) << c.Name << ", exchange " << k;
    }
  }
}

TEST(SaveLayout, SaysWhenTheFullTableReplacedItsLastEntry) {
  Planner p;
  testing::SetWorkedExample(p);
  for (int k = 1; k <= MaxSaved; ++k) {
    // The same layout is saved each time and still takes a new entry, so equal layouts are not
    // merged.
    const SaveResult r = SaveLayout(p, p.Current);
    EXPECT_EQ(r.Entry, k);
    EXPECT_FALSE(r.ReplacedLast) << k;
  }
  // A nonzero mark on the last entry, so that the final check can tell a cleared score from one
  // never set.
  p.Saved[MaxSaved].SavedRScore = 0.5f;
  Layout other = p.Current;
  // Moves department 1 from 501 to 201, which makes the new layout distinguishable from the one it
  // replaces.
  ExchangeDepartments(p.Prob, other, 1, 3);
  const SaveResult full = SaveLayout(p, other);
  EXPECT_EQ(full.Entry, MaxSaved);
  EXPECT_TRUE(full.ReplacedLast);
  EXPECT_EQ(p.SavedCount, MaxSaved);
  EXPECT_EQ(p.Saved[MaxSaved].Place.DeptLoc[1], other.DeptLoc[1]);
  EXPECT_EQ(p.Saved[MaxSaved].SavedRScore, 0) << "no score of the former occupant remains";
}

}  // namespace
}  // namespace mesa
