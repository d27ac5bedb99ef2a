// The dialogue soak run by CTest: a bounded, seeded number of random but plausible answers across
// every selection, the planner's invariants checked before every answer. A longer soak runs on
// request: MESAFORM_SOAK_ANSWERS=N (and MESAFORM_SOAK_SEED=S) with the filter *LongSoak*.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "dialogue/dept_entry.h"
#include "tests/dialogue/test_soak_driver.h"
#include "tests/dialogue/test_startup_driver.h"

namespace mesa::testing {
namespace {

namespace fs = std::filesystem;

class Soak : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    // A problem file to open from the start, beside the ones the soak saves itself.
    fs::copy_file(fs::path(MESAFORM_EXAMPLES_DIR) / "plant.msf", folder_.Path() / "plant.msf");
    fs::current_path(folder_.Path());
  }
  void TearDown() override { fs::current_path(old_); }

  TempFolder folder_;
  fs::path old_;
};

long FromEnv(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

TEST_F(Soak, SeededAnswersKeepEveryInvariant) {
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    const SoakResult r = RunSoak(seed, 12000, 2500);
    ASSERT_EQ(r.failure, "") << "seed " << seed;
    EXPECT_EQ(r.answers, 12000);
    // The answers reached the menu often and the runs ended and started again.
    EXPECT_GT(r.menus, 500) << "seed " << seed;
    EXPECT_GT(r.runs, 3) << "seed " << seed;
    // Every selection was made, layouts were drawn and held, and layouts were saved.
    for (int s = 1; s <= 13; ++s) EXPECT_GT(r.selections[s], 5) << "selection " << s << ", seed " << seed;
    EXPECT_GT(r.graphics, 300) << "seed " << seed;
    EXPECT_GT(r.placed, 1000) << "seed " << seed;
    EXPECT_GE(r.maxSaved, 2) << "seed " << seed;
    std::printf("seed %u: %ld answers, %ld at the menu, %ld on the drawing, %ld with a layout, %ld runs\n", seed,
                r.answers, r.menus, r.graphics, r.placed, r.runs);
  }
  // The soak wrote its problem file and the REL file in its own folder only.
  EXPECT_TRUE(fs::exists("REL.MSF"));
}

TEST_F(Soak, LongSoak) {
  const long answers = FromEnv("MESAFORM_SOAK_ANSWERS", 0);
  if (answers <= 0) GTEST_SKIP() << "set MESAFORM_SOAK_ANSWERS to run the long soak";
  const auto seed = static_cast<std::uint32_t>(FromEnv("MESAFORM_SOAK_SEED", 7));
  const SoakResult r = RunSoak(seed, answers, 5000);
  ASSERT_EQ(r.failure, "") << "seed " << seed;
  std::printf("seed %u: %ld answers, %ld at the menu, %ld runs, no invariant broken\n", seed, r.answers, r.menus,
              r.runs);
}

// Found by the soak: two areas of 3E38 made the total area infinite, every layout undrawable and
// the saved problem unreadable. An area outside .01 to 50000, within which no derived figure
// leaves the float range or its field, is now refused at entry and at the change.
TEST(SoakFindings, AnAreaThatWouldMakeTheTotalInfiniteIsAskedAgain) {
  auto p = std::make_unique<Planner>();
  ResetPlanner(*p);
  std::istringstream in("2\nPRESS\n3E38\n50000.01\n50000\nLATHE\n-1\n.0099\n.01\nY\n1\nPRESS\n3.3E38\n7\n\n");
  std::ostringstream out;
  {
    Screen scr(MakeTranscriptFrontEnd(in, out));
    EnterDepartments(*p, scr);
    EXPECT_EQ(p->Prob.DeptArea[1], 50000.0f);
    EXPECT_EQ(p->Prob.DeptArea[2], .01f);
    EXPECT_EQ(p->Prob.TotalArea, 50000.0f + .01f);
    ChangeDeptInfo(*p, scr, false);
  }
  EXPECT_EQ(p->Prob.DeptArea[1], 7.0f);
  EXPECT_EQ(p->Prob.TotalArea, 7.0f + .01f);
  // The refusals, in order, each on row 25 of the frame that asks again.
  std::vector<std::string> shown;
  std::istringstream frames(out.str());
  for (std::string line; std::getline(frames, line);)
    if (line.find("MUST BE") != std::string::npos) shown.push_back(line);
  EXPECT_EQ(shown, std::vector<std::string>(5, "THE AREA MUST BE FROM .01 TO 50000"));
}

}  // namespace
}  // namespace mesa::testing
