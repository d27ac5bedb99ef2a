// Department entry, the department table and its change loop, and the department-score screen,
// through the transcript.
#include "tests/dialogue/test_startup_driver.h"

namespace mesa::testing {
namespace {

TEST(DeptEntry, QuestionsAtTheirPlaces) {
  const PlannerRun run = RunPlannerScript(DeptAnswers({{"PRESS", "500"}, {"LATHE", "450"}}));
  const std::vector<Frame> f = run.Answers();
  ASSERT_GE(f.size(), 7u);
  EXPECT_EQ(f[2].header, "=== frame 3 text at 5,43");
  EXPECT_EQ(f[3].header, "=== frame 4 text at 5,55");
  EXPECT_EQ(f[3].Row(5), "         NAME OF DEPARTMENT  1   (8 CHARACTERS MAX) ?");
  EXPECT_EQ(f[4].header, "=== frame 5 text at 6,17");
  EXPECT_EQ(f[4].Row(6), "         AREA ?");
  EXPECT_EQ(f[5].Row(5), "         NAME OF DEPARTMENT  2   (8 CHARACTERS MAX) ?");
}

TEST(DeptEntry, TableShowsNamesAreasAndTotal) {
  const PlannerRun run = RunPlannerScript(
      DeptAnswers({{"PRESS", "500"}, {"ASSEMBLYLINE", "449.6"}, {"W", "400.4"}}));
  const Frame t = run.LastShowing("DEPARTMENT        AREA");
  EXPECT_EQ(t.header.substr(t.header.find(" text")), " text at 23,51");
  EXPECT_EQ(t.Row(1), "                   DEPARTMENT        AREA");
  // Number from column 16, the name in a 13-character field from 20, the whole area to 41.
  EXPECT_EQ(t.Row(3), "                1  PRESS              500");
  EXPECT_EQ(t.Row(4), "                2  ASSEMBLYLINE       450");
  EXPECT_EQ(t.Row(5), "                3  W                  400");
  EXPECT_EQ(t.Row(21), "                      TOTAL AREA  1350");
  EXPECT_EQ(t.Row(23), "   DO YOU WANT TO CHANGE DEPARTMENT INFORMATION ?");
}

TEST(DeptEntry, RefusedCountsAndAreasAreAskedAgainInPlace) {
  const PlannerRun run =
      RunPlannerScript({"", "K", "0", "19", "-1", "2", "A", "0", "-5", "100", "B", "abc", "50"});
  const std::vector<Frame> f = run.Answers();
  ASSERT_EQ(f.size(), 14u);
  // Frames 4..6 ask the count again after 0, 19 and -1; frame 7 asks the first name.
  for (int k = 3; k <= 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(f[k].header.substr(f[k].header.find(" text")), " text at 5,43");
    EXPECT_EQ(f[k].Row(5), "         NUMBER OF DEPARTMENTS (MAX 18) ?");
    EXPECT_NE(f[k].Row(25), "");
  }
  EXPECT_NE(f[6].Row(5).find("NAME OF DEPARTMENT  1"), std::string::npos);
  EXPECT_EQ(f[6].Row(25), "");
  // Areas 0 and -5 are asked again at the area question.
  for (int k = 8; k <= 9; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(f[k].header.substr(f[k].header.find(" text")), " text at 6,17");
    EXPECT_EQ(f[k].Row(6), "         AREA ?");
    EXPECT_NE(f[k].Row(25), "");
  }
  // A text where a number is asked is refused too, and the areas kept add up.
  const Frame t = run.LastShowing("TOTAL AREA");
  EXPECT_EQ(t.Row(21), "                      TOTAL AREA  150");
}

TEST(DeptChange, NumbersOutsideTheTableAreAskedAgainThenTheRowChanges) {
  const PlannerRun run = RunPlannerScript(
      DeptAnswers(ThreeDepts()) +
      std::vector<std::string>{"Y", "0", "-1", "4", "3.4", ".4", "2", "MILLING", "650", "N"});
  const std::vector<Frame> f = run.Answers();
  ASSERT_GE(f.size(), 18u);
  // Frames after "Y": the number question, then five refusals at the same place: a number above
  // the count is refused as typed, even when it would round to a department, and one that
  // rounds to 0 names none.
  const size_t first = 10;
  for (size_t k = first; k <= first + 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(f[k].header.substr(f[k].header.find(" text")), " text at 23,35");
    EXPECT_EQ(f[k].Row(23), "   DEPARTMENT NUMBER FOR CHANGE ?");
  }
  EXPECT_NE(f[first + 1].Row(25), "");
  EXPECT_NE(f[first + 3].Row(25), "");
  EXPECT_NE(f[first + 4].Row(25), "");
  EXPECT_NE(f[first + 5].Row(25), "");

  // The name is asked in the blanked row of department 2, the area at column 35.
  const Frame name = f[first + 6];
  EXPECT_EQ(name.header.substr(name.header.find(" text")), " text at 4,20");
  EXPECT_EQ(name.Row(4), "                2");
  const Frame area = f[first + 7];
  EXPECT_EQ(area.header.substr(area.header.find(" text")), " text at 4,35");
  EXPECT_EQ(area.Row(4), "                2  MILLING");

  // The row keeps the answers as typed; the total is recomputed at column 34.
  const Frame again = f[first + 8];
  EXPECT_EQ(again.Row(4), "                2  MILLING        650");
  EXPECT_EQ(again.Row(21), "                      TOTAL AREA  1550");
  EXPECT_EQ(again.Row(23), "   DO YOU WANT TO CHANGE DEPARTMENT INFORMATION ?");
  // "N" goes on with the chart.
  EXPECT_EQ(f.back().Row(1), "               RELATIONSHIP CHART");
}

TEST(DeptScores, ScreenForASmallChart) {
  // PRESS-LATHE A, PRESS-WELD E, LATHE-WELD X, with one score changed to 8 for A.
  std::vector<std::string> script = DeptAnswers(ThreeDepts()) +
      std::vector<std::string>{"N", "A", "E", "X", "N", "Y", "8", "", "", "", "", "", "N", ""};
  const PlannerRun run = RunPlannerScript(script);
  const Frame s = run.FirstShowing("HIT RET KEY TO CONTINUE ANALYSIS");
  EXPECT_EQ(s.header.substr(s.header.find(" text")), " text at 24,40");
  EXPECT_EQ(s.At(4, 20, 10), "DEPARTMENT");
  EXPECT_EQ(s.At(4, 42, 5), "SCORE");
  // E and X were set to 0 by the empty answers: PRESS 8, LATHE 8, WELD 0.
  EXPECT_EQ(s.Row(6), "                    1  PRESS              8");
  EXPECT_EQ(s.Row(7), "                    2  LATHE              8");
  EXPECT_EQ(s.Row(8), "                    3  WELD               0");
  EXPECT_EQ(s.Row(24), "    HIT RET KEY TO CONTINUE ANALYSIS ?");
}

TEST(DeptScores, EighteenDepartmentsFillRowsSixToTwentyThree) {
  std::vector<DeptEntry> depts;
  for (int d = 1; d <= 18; ++d) depts.push_back({"D" + std::to_string(d), "10"});
  // Each department is A-related to the next one.
  std::vector<std::string> codes;
  for (int i = 1; i < 18; ++i)
    for (int j = i + 1; j <= 18; ++j) codes.push_back(j == i + 1 ? "A" : "");
  const PlannerRun run = RunPlannerScript(StartUpAnswers(depts, codes));
  const Frame s = run.FirstShowing("HIT RET KEY TO CONTINUE ANALYSIS");
  EXPECT_EQ(s.Row(6), "                    1  D1                 10");
  for (int d = 2; d <= 17; ++d)
    EXPECT_EQ(s.At(d + 5, 42, 4), " 20 ") << "department " << d;
  EXPECT_EQ(s.Row(23), "                    18  D18               10");
  EXPECT_EQ(s.Row(24), "    HIT RET KEY TO CONTINUE ANALYSIS ?");
}

}  // namespace
}  // namespace mesa::testing
