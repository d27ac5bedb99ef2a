// The planner from its start to the main menu and its selection rules, through the transcript:
// the title, the disk-or-keyboard question, the menu screen with its status lines, refused
// selections, the end of the run, the end of input, the options and the hand-over to LOGO.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>

#include "dialogue/main_menu.h"
#include "screen/front_ends.h"
#include "screen/screen.h"
#include "tests/dialogue/test_startup_driver.h"

namespace mesa::testing {
namespace {

// Two answers give three frames that read one: the third question is already on the screen when
// the script runs out. The size is asserted first because the frames are then indexed without a
// check.
TEST(StartUp, TitleAndDiskOrKeyboardQuestion) {
  const PlannerRun run = RunPlannerScript({"", "K"});
  const std::vector<Frame> f = run.Answers();
  ASSERT_GE(f.size(), 3u);

  EXPECT_EQ(f[0].header, "=== frame 1 text at 20,69");
  EXPECT_EQ(f[0].At(9, 35, 8), "MESAFORM");
  EXPECT_EQ(f[0].At(10, 30, 20), "LAYOUT DESIGN SYSTEM");
  EXPECT_EQ(f[0].At(17, 50, 27), "CAPS LOCK SHOULD BE ENGAGED");
  EXPECT_EQ(f[0].Row(20).substr(49), "RETURN KEY TO CONT.");
  for (int r : {11, 12, 13, 16}) EXPECT_NE(f[0].Row(r), "") << "row " << r;

  // The question ends in column 45 (9 blanks and 36 characters), so the answer is read at column
  // 47, after one blank.
  EXPECT_EQ(f[1].header, "=== frame 2 text at 5,47");
  EXPECT_EQ(f[1].Row(5), "         DATA FROM DISK (D) OR KEYBOARD (K) ?");
  EXPECT_EQ(f[1].Row(9), "");

  EXPECT_EQ(f[2].Row(5), "         NUMBER OF DEPARTMENTS (MAX 18) ?");
  // Input that ends in the middle of a run is told apart from selection 9: status 3 and a line on
  // standard error, not status 0.
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "mesaform: input ended\n");
}

// Either case of the letter asks for a file name; K, a wrong letter and an empty line all go on to
// the keyboard questions, so a mistyped answer is not asked again.
TEST(StartUp, OnlyDChoosesTheDisk) {
  for (const char* answer : {"D", "d"}) {
    const PlannerRun run = RunPlannerScript({"", answer});
    ASSERT_EQ(run.Answers().size(), 3u) << answer;
    EXPECT_EQ(run.Answers()[2].Row(5), "    PROBLEM NAME:") << answer;
  }
  for (const char* answer : {"K", "X", ""}) {
    const PlannerRun run = RunPlannerScript({"", answer});
    ASSERT_EQ(run.Answers().size(), 3u) << answer;
    EXPECT_EQ(run.Answers()[2].Row(5), "         NUMBER OF DEPARTMENTS (MAX 18) ?") << answer;
  }
}

// The answers that lead from the title to the first main menu. Three departments make three pairs,
// hence three codes; tests append what is typed at the menu.
class MainMenuScreen : public ::testing::Test {
 protected:
  static std::vector<std::string> ToMenu() { return StartUpAnswers(ThreeDepts(), {"A", "E", "X"}); }
};

// The figures follow from area and ratio: length is sqrt(1350 * 1.35) = 42.69 and width is
// sqrt(1350 / 1.35) = 31.62, so that their product is the area and their quotient the ratio.
TEST_F(MainMenuScreen, LinesAndStatusForArea1350AndRatio135) {
  const PlannerRun run = RunPlannerScript(ToMenu() + std::vector<std::string>{"9"});
  // rfind from position 0 tests only how the message starts; the rest of the recovery file's path
  // is left open.
  EXPECT_EQ(run.status, 0);
  // The problem typed was never saved: selection 9 keeps it in the recovery file and says so.
  EXPECT_EQ(run.err.rfind("mesaform: the problem had changes that were not saved; they are kept in /", 0), 0u)
      << run.err;
  const Frame menu = run.Answers().back();
  // The number in the header equals the count of answer frames, so the numbering has no gaps up to
  // the menu.
  EXPECT_EQ(menu.header, "=== frame " + std::to_string(run.Answers().size()) + " text at 22,27");

  const std::pair<int, std::string> lines[] = {
      {7, "              1.  RANDOM LAYOUT"},
      {8, "              2.  LAYOUT ALGORITHM"},
      {9, "              3.  IMPROVEMENT ALGORITHM"},
      {10, "              4.  ADJUST REL INFO"},
      {11, "              5.  ADJUST L/W RATIO"},
      {12, "              6.  REVIEW PRODUCT INFO"},
      {13, "              7.  MANUALLY INSERT DEPARTMENTS"},
      {14, "              8.  REVIEW SAVED LAYOUTS"},
      {15, "              9.  STOP"},
      {16, "             10.  SAVE PROBLEM DATA"},
      {17, "             11.  TABLE OF SAVED LAYOUTS"},
      {18, "             12.  USE  PROD-FLOW REL CHART"},
      {19, "             13.  RESTORE REL CHART"},
  };
  // Selection s stands on row s + 6, from 1 on row 7 to 13 on row 19. Whole rows are compared, so
  // stray text beside an entry fails too.
  for (const auto& [row, text] : lines) EXPECT_EQ(menu.Row(row), text) << "row " << row;
  EXPECT_EQ(menu.Row(2), "");  // no "*": the chart is the user's own

  EXPECT_EQ(menu.Row(20).substr(44), "NUMBER LAYOUTS SAVED  0");
  EXPECT_EQ(menu.Row(21).substr(44), "CURRENT L/W RATIO  1.35");
  // This row is compared whole because the prompt and the length share it; the other status rows
  // are cut at index 44, which is column 45.
  EXPECT_EQ(menu.Row(22), "         MAKE SELECTION ?                   LENGTH      42.69");
  EXPECT_EQ(menu.Row(23).substr(44), "WIDTH       31.62");
}

// 13.6 belongs here because it rounds to 14; by truncation it would pass as 13.
TEST_F(MainMenuScreen, SelectionsOutsideOneToThirteenAreAskedAgain) {
  const PlannerRun run = RunPlannerScript(ToMenu() + std::vector<std::string>{"0", "14", "-3", "13.6", "9"});
  EXPECT_EQ(run.status, 0);
  const std::vector<Frame> f = run.Answers();
  // Five frames are needed: the first menu and one for each refusal. With fewer than four, the
  // unsigned f.size() - 4 below would wrap round.
  ASSERT_GE(f.size(), 5u);
  // The four refusals: the same place, row 19 blanked, the typed answer gone, a message below.
  for (size_t k = f.size() - 4; k < f.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NE(f[k].header.find("text at 22,27"), std::string::npos);
    EXPECT_EQ(f[k].Row(19), "");
    EXPECT_EQ(f[k].Row(22), "         MAKE SELECTION ?                   LENGTH      42.69");
    EXPECT_NE(f[k].Row(25), "");
    EXPECT_EQ(f[k].Row(18), "             12.  USE  PROD-FLOW REL CHART");
  }
}

// The two values together pin the rule: rounding half up would turn 4.5 into 5, and truncation
// would turn 3.5 into 3. The script ends there, so the last frame is the first question of the
// selection.
TEST_F(MainMenuScreen, SelectionIsRoundedHalfToEven) {
  // 4.5 and 3.5 both run selection 4: the chart in memory with its change question.
  for (const char* sel : {"4.5", "3.5"}) {
    SCOPED_TRACE(sel);
    const PlannerRun run = RunPlannerScript(ToMenu() + std::vector<std::string>{sel});
    const Frame last = run.Answers().back();
    EXPECT_EQ(last.Row(1), "                RELATIONSHIP CHART");
    EXPECT_EQ(last.At(23, 10, 41), "WANT TO CHANGE RELATIONSHIP CHART (Y/N) ?");
  }
}

TEST_F(MainMenuScreen, ManySelectionsReturnToTheMenu) {
  // Each pass runs an activity that returns; thousands of passes must not exhaust anything.
  std::vector<std::string> script = ToMenu();
  // Each pass types two lines, the selection and a ratio of 1. If selection 5 read more or fewer
  // answers, the script would fall out of step with the menu and the closing 9 could land
  // elsewhere.
  for (int k = 0; k < 1500; ++k) script = script + std::vector<std::string>{"5", "1"};
  script.push_back("9");
  const PlannerRun run = RunPlannerScript(script);
  EXPECT_EQ(run.status, 0);
  // Only the prompt's 25 characters are compared, since the rest of the row shows a length that
  // depends on the ratio.
  EXPECT_EQ(run.Answers().back().Row(22).substr(0, 25), "         MAKE SELECTION ?");
}

// Runs in this process with empty input, as preparing and showing the menu are checked without any
// answer. The star stands in column 60, after 59 blanks; without it the row reads as empty.
TEST(MainMenuMark, StarOnlyWhileTheChartComesFromProductFlows) {
  std::istringstream in;
  std::ostringstream out;
  Screen scr(MakeTranscriptFrontEnd(in, out));
  Planner p;
  ResetPlanner(p);
  for (float active : {0.0f, 1.0f}) {
    p.Prob.FlowChartActive = active;
    PrepareMainMenu(p, scr);
    ShowMainMenu(p, scr);
    EXPECT_EQ(scr.RowText(2), active != 0 ? std::string(59, ' ') + "*" : "") << active;
    EXPECT_EQ(scr.RowText(7), "              1.  RANDOM LAYOUT");
  }
}

// Sets everything that an activity may leave behind, then checks that one call of PrepareMainMenu
// puts it right before the menu is shown.
TEST(MainMenuEntry, ClearsModesComputesSizeAndRestoresHandPlacement) {
  std::istringstream in;
  std::ostringstream out;
  Screen scr(MakeTranscriptFrontEnd(in, out));
  Planner p;
  ResetPlanner(p);
  p.Prob.DeptCount = 2;
  p.Prob.TotalArea = 200;
  p.Bldg.LWRatio = 0.5f;
  p.ReviewMode = p.TableMode = p.ImproveMode = p.MenuReturnFlag = 1;
  p.LScores.AdjScoreSum = 7;
  p.DeptFixed[3] = 1;
  // Department 1 was placed by hand in zone E, left; the current layout moved it since.
  p.Fixed.DeptLoc[1] = 501;
  // A place is kept twice and both records must agree: DeptLoc holds zone * 100 + side (501 is
  // zone 5, left; 902 is zone 9, right), and the zone's side holds the department number.
  p.Fixed.ZoneLeft[5] = 1;
  p.Current.DeptLoc[1] = 902;
  p.Current.ZoneRight[9] = 1;
  p.ManualActive = 1;

  PrepareMainMenu(p, scr);
  EXPECT_EQ(p.ReviewMode + p.TableMode + p.ImproveMode + p.MenuReturnFlag, 0);
  EXPECT_EQ(p.LScores.AdjScoreSum, 0);
  // Entry 3 lies beyond the department count of 2, so the clearing must not stop at the count.
  EXPECT_EQ(p.DeptFixed[3], 0);
  // Width is sqrt(200 / 0.5) = 20 and length is sqrt(200 * 0.5) = 10; a ratio below 1 makes the
  // building wider than long.
  EXPECT_FLOAT_EQ(p.Bldg.BuildingWidth, 20);
  EXPECT_FLOAT_EQ(p.Bldg.BuildingLength, 10);
  EXPECT_EQ(p.Current.DeptLoc[1], 501);
  EXPECT_EQ(p.Current.ZoneLeft[5], 1);
  // The place the department was moved to must be emptied as well, or it would stand in two zones
  // at once.
  EXPECT_EQ(p.Current.ZoneRight[9], 0);
}

// The absence of frames shows that the planner never reached its title. A wrong option gives
// status 2 and is named on standard error.
TEST(Options, HelpAndVersionNeitherStartNorHandOver) {
  const PlannerRun help = RunPlannerScript({}, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: mesaform"), std::string::npos);
  EXPECT_TRUE(help.frames.empty());

  const PlannerRun version = RunPlannerScript({}, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("mesaform ", 0), 0u);

  const PlannerRun bad = RunPlannerScript({}, {"--colour"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--colour"), std::string::npos);
  EXPECT_TRUE(bad.frames.empty());
}

// Every write to /dev/full fails for lack of space, so the program has to notice the failed output
// and return 1. The shell empties err.txt on each pass, which keeps the two messages apart.
TEST(Options, HelpAndVersionThatCannotBeWrittenAreFailures) {
  TempFolder folder;
  const std::string err = (folder.Path() / "err.txt").string();
  for (const char* option : {"--help", "--version"}) {
    const int raw = std::system(("'" MESAFORM_BINARY "' " + std::string(option) + " > /dev/full 2> '" + err + "'").c_str());
    ASSERT_TRUE(raw != -1 && WIFEXITED(raw)) << option;
    EXPECT_EQ(WEXITSTATUS(raw), 1) << option;
    std::ifstream in(err);
    const std::string message{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(message, "mesaform: cannot write to standard output: No space left on device\n") << option;
  }
}

TEST(Options, PngWritesAPictureOfEveryDrawingSurfaceAnswer) {
  TempFolder folder;
  std::vector<std::string> script = StartUpAnswers(ThreeDepts(), {"A", "E", "X"});
  // The count of 3 depends on how StartUpAnswers ends its script; if answers are added after the
  // shape question, it must change with them.
  script.resize(script.size() - 3);  // up to the building-shape question
  const PlannerRun run = RunProgramIn(folder.Path(), MESAFORM_BINARY, script, {"--png", "pics"});
  const std::vector<Frame> f = run.Answers();
  // One frame for each answer, and one for the shape question left unanswered. That last frame is
  // on the drawing surface, and its number names the picture file.
  ASSERT_EQ(f.size(), script.size() + 1);
  EXPECT_NE(f.back().header.find(" graphics at "), std::string::npos);
  const auto pics = folder.Path() / "pics";
  EXPECT_TRUE(std::filesystem::exists(pics / ("frame-" + std::to_string(f.size()) + ".png")));
  EXPECT_FALSE(std::filesystem::exists(pics / "frame-1.png"));  // the title is a text screen
}

// A copy of the program with a LOGO beside it, as a launcher would install them.
class HandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = folder_.Path() / "mesaform";
    std::filesystem::copy_file(MESAFORM_BINARY, program_);
  }
  // Kept out of SetUp so that a test can also run without LOGO. The temporary stream closes at the
  // end of its statement, so the script is complete before it is made executable and started.
  void InstallLogo() {
    const auto logo = folder_.Path() / "LOGO";
    std::ofstream(logo) << "#!/bin/sh\necho \"LOGO RAN flag=$MESAFORM_START_FLAG\"\n";
    std::filesystem::permissions(logo, std::filesystem::perms::owner_all);
  }
  // With false as the last argument, a LOGO that is started finds MESAFORM_START_FLAG empty, as
  // its own output shows.
  PlannerRun Start(const std::vector<std::string>& args = {}) {
    return RunProgramIn(folder_.Path(), program_.string(), {"", "K"}, args, false);
  }

  TempFolder folder_;
  std::filesystem::path program_;
};

TEST_F(HandOver, WithoutTheStartFlagLogoReplacesThePlanner) {
  InstallLogo();
  const PlannerRun run = Start();
  EXPECT_EQ(run.status, 0);
  // The output is exactly the script's line and there are no frames, so the planner showed nothing
  // of its own before handing over.
  EXPECT_EQ(run.out, "LOGO RAN flag=\n");
  EXPECT_TRUE(run.frames.empty());

  // LOGO is still installed here, so the option must be answered before the hand-over is
  // considered.
  const PlannerRun version = Start({"--version"});
  EXPECT_EQ(version.out.rfind("mesaform ", 0), 0u);
}

TEST_F(HandOver, WithoutLogoThePlannerStarts) {
  const PlannerRun run = Start();
  ASSERT_FALSE(run.Answers().empty());
  EXPECT_EQ(run.Answers()[0].At(9, 35, 8), "MESAFORM");
}

}  // namespace
}  // namespace mesa::testing
