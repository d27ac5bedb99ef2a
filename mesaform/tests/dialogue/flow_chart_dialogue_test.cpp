// Selections 12 and 13 with the REL file: the chart derived from product flows shown and marked
// on the menu while REL.MSF keeps the user's chart, the user's chart brought back, and a REL file
// that cannot be written or used, reported with the chart in memory kept.
#include <unistd.h>

#include <sstream>

#include "dialogue/disk_files.h"
#include "dialogue/flow_chart_dialogue.h"
#include "screen/front_ends.h"
#include "screen/screen.h"
#include "tests/dialogue/test_startup_driver.h"

namespace mesa::testing {
namespace {

namespace fs = std::filesystem;

// PRESS, LATHE, WELD with the user's codes X, E, O for the pairs (1,2), (1,3), (2,3), building
// shape 1 and one product of 10 unit loads with the sequence 1 2 3 2: pair flows 10 for (1,2),
// 0 for (1,3) and 20 for (2,3); the main menu follows.
std::vector<std::string> ToMenuWithProduct() {
  std::vector<std::string> a = DeptAnswers(ThreeDepts());
  a += {"N", "X", "E", "O", "N", "N", "", "1", "Y", "1", "P1", "10", "1", "2", "3", "2", "0", ""};
  return a;
}

// No chart change, no score change, past the department scores.
const std::vector<std::string> NoChange = {"N", "N", ""};

constexpr const char* UserRel = "3\r\n\"X\"\r\n\"E\"\r\n\"O\"\r\n";

TEST(FlowChartDialogue, DerivedChartLeavesTheRelFileAndTheUserChartComesBack) {
  TempFolder folder;
  const fs::path rel = folder.Path() / "REL.MSF";
  // The user's chart last confirmed is O, E, O: selection 4 changes it before the derived chart.
  std::vector<std::string> script = ToMenuWithProduct();
  script += {"4", "Y", "1,2", "O", "N", "N", ""};
  script += {"12"};
  script += NoChange;
  // Twice, and with a change typed into the derived chart: none of it reaches the REL file.
  script += {"12", "Y", "1,3", "E", "N", "N", ""};
  script += {"13"};
  script += NoChange;
  // After the restore the chart dialogue writes the file again.
  script += {"4", "Y", "2,3", "A", "N", "N", "", "9"};
  const PlannerRun run = RunProgramIn(folder.Path(), MESAFORM_BINARY, script);
  ASSERT_EQ(run.status, 0) << run.err;

  std::vector<Frame> charts, menus;
  for (const Frame& f : run.Answers()) {
    if (f.Row(1) == "                RELATIONSHIP CHART" && f.Row(23).find("WANT TO CHANGE") != std::string::npos)
      charts.push_back(f);
    if (f.Shows("MAKE SELECTION")) menus.push_back(f);
  }
  // 4 before and after its change, 12, 12 before and after its change, 13, 4 before and after.
  ASSERT_EQ(charts.size(), 8u);
  ASSERT_EQ(menus.size(), 6u);
  EXPECT_EQ(charts[0].Row(3), " 1  PRESS  .  .  .  .  .  .  X  E");

  // Flows 10, 0, 20 against the thresholds 4, 8, 12, 16.
  EXPECT_EQ(charts[2].Row(3), " 1  PRESS  .  .  .  .  .  .  I  U");
  EXPECT_EQ(charts[2].Row(4), " 2  LATHE  .  .  .  .  .  .  .  A");
  EXPECT_EQ(charts[4].Row(3), " 1  PRESS  .  .  .  .  .  .  I  E");
  EXPECT_EQ(charts[5].Row(3), " 1  PRESS  .  .  .  .  .  .  O  E");
  EXPECT_EQ(charts[5].Row(4), " 2  LATHE  .  .  .  .  .  .  .  O");

  for (int k : {2, 3}) EXPECT_EQ(menus[k].At(2, 60, 1), "*") << "menu " << k;
  for (int k : {0, 1, 4, 5}) EXPECT_EQ(menus[k].Row(2), "") << "menu " << k;

  EXPECT_EQ(ReadWhole(rel), "3\r\n\"O\"\r\n\"E\"\r\n\"A\"\r\n");
}

TEST(FlowChartDialogue, TheRelFileIsUnchangedWhileTheDerivedChartIsInUse) {
  TempFolder folder;
  const fs::path rel = folder.Path() / "REL.MSF";
  // The run stops at the menu after the second selection 12: the file is as chart entry left it.
  std::vector<std::string> script = ToMenuWithProduct();
  script += {"12"};
  script += NoChange;
  script += {"12", "Y", "2,3", "X", "N", "N", "", "9"};
  const PlannerRun run = RunProgramIn(folder.Path(), MESAFORM_BINARY, script);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWhole(rel), UserRel);
}

TEST(FlowChartDialogue, ARelFileThatCannotBeWrittenLetsTheDialogueGoOn) {
  TempFolder folder;
  fs::create_directory(folder.Path() / "REL.MSF");
  std::vector<std::string> script = ToMenuWithProduct();
  script += {"13", "9"};
  const PlannerRun run = RunProgramIn(folder.Path(), MESAFORM_BINARY, script);
  ASSERT_EQ(run.status, 0) << run.err;
  const Frame scores = run.FirstShowing("DEFAULT CODE SCORES");
  EXPECT_EQ(scores.Row(25), "REL.MSF NOT WRITTEN: cannot write REL.MSF: not a regular file");
  EXPECT_EQ(run.Answers().back().Row(25), "CHART NOT RESTORED: cannot open REL.MSF: not a regular file");
  EXPECT_TRUE(fs::is_directory(folder.Path() / "REL.MSF"));
}

// Selection 13 in process, in a folder of its own, on a problem whose chart is the derived one.
class RestoreFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(folder_.Path());
    ResetPlanner(p_);
    p_.Prob.DeptCount = 3;
    p_.Prob.RelCode[1][2] = "I";
    p_.Prob.RelCode[1][3] = "U";
    p_.Prob.RelCode[2][3] = "A";
    p_.Prob.FlowChartActive = 1;
  }
  void TearDown() override { fs::current_path(old_); }

  TempFolder folder_;
  fs::path old_;
  Planner p_;
};

TEST_F(RestoreFailure, IsReportedAndKeepsTheChartAndItsMark) {
  struct Case {
    const char* Text;  // REL.MSF, none when null
    const char* Shown;
  } cases[] = {
      {nullptr, "CHART NOT RESTORED: cannot open REL.MSF: No such file or directory"},
      {"3\r\n\"X\"\r\n\"E\"\r\n", "REL.MSF: code of departments 2 and 3 (line 4): the file ends before this item"},
      {"2\r\n\"X\"\r\n", "REL.MSF HOLDS 2 DEPARTMENTS, THE PROBLEM 3: THE CHART IS KEPT"},
      {"three\r\n", "REL.MSF: number of departments (line 1): \"three\" is not a number"},
  };
  const auto chart = p_.Prob.RelCode;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown);
    fs::remove(RelFileName);
    if (c.Text != nullptr) std::ofstream(RelFileName, std::ios::binary) << c.Text;
    std::istringstream in;  // nothing to answer: the menu would follow at once
    std::ostringstream out;
    Screen scr(MakeTranscriptFrontEnd(in, out));
    RestoreRelChart(p_, scr);
    EXPECT_EQ(scr.RowText(25), c.Shown);
    EXPECT_EQ(p_.Prob.RelCode, chart);
    EXPECT_EQ(p_.Prob.FlowChartActive, 1);
    EXPECT_EQ(p_.Prob.DeptCount, 3);
  }
}

}  // namespace
}  // namespace mesa::testing
