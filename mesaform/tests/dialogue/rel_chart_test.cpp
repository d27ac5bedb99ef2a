// The relationship chart: its screen (cells at row I + 2, column 3J + 24, headings, legend, row
// labels), the entry of every pair, the change loops and their refused coordinates, the code
// scores, and the menu path that shows the chart in memory (selection 4).
#include "tests/dialogue/test_startup_driver.h"

namespace mesa::testing {
namespace {

std::vector<DeptEntry> Named(int n) {
  std::vector<DeptEntry> depts;
  for (int d = 1; d <= n; ++d) depts.push_back({"D" + std::to_string(d), "10"});
  return depts;
}

TEST(ChartEntry, ElevenDepartmentsHeadingsLegendAndCells) {
  const PlannerRun run = RunPlannerScript(DeptAnswers(Named(11)) + std::vector<std::string>{"N", "A", "E"});
  const Frame first = run.FirstShowing("FOR DEPARTMENTS D1 - D2");
  EXPECT_EQ(Where(first), "3,30");
  EXPECT_EQ(first.Row(1), "               RELATIONSHIP CHART");
  for (int j = 2; j <= 9; ++j)
    EXPECT_EQ(first.At(2, 3 * j + 23, 2), " " + std::to_string(j)) << "heading " << j;
  // The trailing blank of 10 falls on the sign place of 11: no digit is lost.
  EXPECT_EQ(first.At(2, 54, 5), "10 11");
  EXPECT_EQ(first.Row(2).size(), 58u);
  EXPECT_EQ(first.At(3, 1, 27), " 1  D1  .  .  .  .  .  .  .");
  EXPECT_EQ(first.At(13, 1, 12), " 11  D11.  .");
  EXPECT_EQ(first.Row(3).size(), 3u * 11 + 24);
  EXPECT_EQ(first.Row(14), "");
  EXPECT_EQ(first.At(21, 10, 23), "FOR DEPARTMENTS D1 - D2");
  EXPECT_EQ(first.Row(23), "A-ABSOLUTELY ESSENTIAL    E-ESSENTIAL    I-IMPORTANT");
  EXPECT_EQ(first.Row(24), "O-ORDINARY CLOSENESS      U-UNIMPORTANT  X-UNDESIRABLE");

  const Frame third = run.FirstShowing("FOR DEPARTMENTS D1 - D4");
  EXPECT_EQ(Where(third), "3,36");
  EXPECT_EQ(third.At(3, 30, 7), "A  E  .");
  EXPECT_EQ(third.Row(21), "         FOR DEPARTMENTS D1 - D4");
}

TEST(ChartEntry, EighteenDepartmentsReachColumn78AndRow20) {
  // Every pair but the last one left empty: the script ends at the cell of (17, 18).
  std::vector<std::string> script = DeptAnswers(Named(18)) + std::vector<std::string>{"N"};
  for (int k = 0; k < 152; ++k) script.push_back("");
  const PlannerRun full = RunPlannerScript(script);
  const Frame last = full.Answers().back();
  EXPECT_EQ(Where(last), "19,78");
  EXPECT_EQ(last.Row(21), "         FOR DEPARTMENTS D17 - D18");
  EXPECT_EQ(last.At(2, 75, 5), "17 18");
  EXPECT_EQ(last.Row(20).size(), 78u);
  EXPECT_EQ(last.At(20, 1, 8), " 18  D18");
  EXPECT_EQ(last.Row(23).substr(0, 22), "A-ABSOLUTELY ESSENTIAL");
}

TEST(ChartEntry, LongNamesAreHeldWholeButShownInTheirRoom) {
  const std::string longName(30, 'N');
  const std::vector<std::string> toMenu =
      StartUpAnswers({{longName, "10"}, {"SHORT", "20"}}, {"A"});
  const PlannerRun run = RunPlannerScript(toMenu + std::vector<std::string>{"4"});
  const Frame entry = run.FirstShowing("FOR DEPARTMENTS");
  EXPECT_EQ(entry.Row(1), "               RELATIONSHIP CHART");
  EXPECT_EQ(entry.Row(3), " 1  " + std::string(20, 'N') + "  .  .");
  EXPECT_EQ(entry.Row(21), "         FOR DEPARTMENTS " + std::string(20, 'N') + " - SHORT");

  const Frame scores = run.FirstShowing("HIT RET KEY TO CONTINUE ANALYSIS");
  EXPECT_EQ(scores.Row(6), "                    1  " + std::string(16, 'N') + "   10");

  // Selection 4 shows the same chart again: the name was kept whole in memory.
  const Frame again = run.Answers().back();
  EXPECT_EQ(again.Row(3), " 1  " + std::string(20, 'N') + "  .  A");
}

class ChartChange : public ::testing::Test {
 protected:
  // Four departments; pairs (1,2) A, (1,3) empty, (1,4) a (lower case), (2,3) E, others empty.
  static std::vector<std::string> ToChangeQuestion() {
    return DeptAnswers(Named(4)) + std::vector<std::string>{"N", "A", "", "a", "E", "", ""};
  }
};

TEST_F(ChartChange, AfterEntryLegendGoneAndQuestionAsked) {
  const PlannerRun run = RunPlannerScript(ToChangeQuestion());
  const Frame q = run.Answers().back();
  EXPECT_EQ(Where(q), "23,52");
  EXPECT_EQ(q.Row(23), "         WANT TO CHANGE RELATIONSHIP CHART (Y/N) ?");
  EXPECT_EQ(q.Row(24), "");
  EXPECT_EQ(q.Row(21), "");
  EXPECT_EQ(q.At(3, 30, 7), "A  .  a");
  EXPECT_EQ(q.At(4, 33, 1), "E");
}

TEST(ChartCodeChange, NewCodeIsTypedOverTheOldOneAndTheCellThenShowsWhatItHolds) {
  const std::vector<std::string> toQuestion =
      DeptAnswers(Named(3)) + std::vector<std::string>{"N", "ABCD", "E", "I"};
  const PlannerRun run = RunPlannerScript(
      toQuestion + std::vector<std::string>{"Y", "1,2", "X", "Y", "2,3", "", "N"});
  const std::vector<Frame> f = run.Answers();
  const size_t cell = toQuestion.size() + 2;  // frame index of the first code asked again
  ASSERT_GT(f.size(), cell + 4);
  EXPECT_EQ(Where(f[cell]), "3,30");
  // The tail of the long code lies under the code of the next cell, typed after it.
  EXPECT_EQ(f[cell].At(3, 30, 4), "ABCE");
  // A shorter code leaves nothing of the longer one behind it, and the next cell keeps its code.
  EXPECT_EQ(f[cell + 1].At(3, 30, 4), "X  E");
  EXPECT_EQ(Where(f[cell + 3]), "4,33");
  EXPECT_EQ(f[cell + 3].At(4, 33, 1), "I");
  // No code: the cell shows its dot again, as an empty cell of the chart does.
  EXPECT_EQ(f[cell + 4].At(4, 30, 4), ".  .");
}

TEST_F(ChartChange, RefusedCoordinatesThenReversedPairStoresAboveTheDiagonal) {
  const PlannerRun run = RunPlannerScript(
      ToChangeQuestion() +
      std::vector<std::string>{"Y", "0,2", "2,5", "3,3", "3", "3,1", "I", "N", "N", ""});
  const std::vector<Frame> f = run.Answers();
  const size_t ask = ToChangeQuestion().size() + 1;  // frame index of the first coordinates
  ASSERT_GT(f.size(), ask + 6);
  for (size_t k = ask; k <= ask + 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Where(f[k]), "23,35");
    EXPECT_EQ(f[k].Row(23), "    COORDINATES OF CHANGED CODE ?");
    if (k > ask) {
      EXPECT_NE(f[k].Row(25), "");
    }
  }
  // (3, 1) names the pair of departments 1 and 3: its cell at row 3, column 33.
  EXPECT_EQ(Where(f[ask + 5]), "3,33");
  EXPECT_EQ(f[ask + 5].Row(23), "    COORDINATES OF CHANGED CODE ? 3,1");
  EXPECT_EQ(f[ask + 6].At(3, 30, 4), "A  I");
  EXPECT_EQ(f[ask + 6].Row(5).substr(0, 8), " 3  D3  ");
  EXPECT_EQ(f[ask + 6].At(5, 27, 6), ".  .  ");

  // Scores: 1-2 A (10), 1-3 I (2), 2-3 E (5); the lower-case a counts for nothing.
  const Frame s = run.FirstShowing("HIT RET KEY TO CONTINUE ANALYSIS");
  EXPECT_EQ(s.At(6, 42, 4), " 12 ");
  EXPECT_EQ(s.At(7, 42, 4), " 15 ");
  EXPECT_EQ(s.At(8, 42, 3), " 7 ");
  EXPECT_EQ(s.At(9, 42, 3), " 0 ");
}

TEST_F(ChartChange, CodeScoresShownAndChanged) {
  const PlannerRun run = RunPlannerScript(
      ToChangeQuestion() + std::vector<std::string>{"N", "Y", "8", "", "3", "2", "-1", "-20", "N"});
  const Frame d = run.FirstShowing("DEFAULT CODE SCORES");
  EXPECT_EQ(Where(d), "18,46");
  EXPECT_EQ(d.Row(5), "                 DEFAULT CODE SCORES");
  const char* rows[] = {"A   10", "E   5", "I   2", "O   1", "U   0", "X  -10"};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(d.Row(k + 6), std::string(23, ' ') + rows[k]) << k;
  EXPECT_EQ(d.Row(18), "         WANT TO CHANGE SCORE VECTOR (Y/N) ?");

  const std::vector<Frame> f = run.Answers();
  const size_t first = ToChangeQuestion().size() + 2;
  EXPECT_EQ(Where(f[first]), "6,28");
  EXPECT_EQ(f[first].Row(6), std::string(23, ' ') + "A");
  EXPECT_EQ(Where(f[first + 1]), "7,28");
  // After the six scores: the empty answer shows 0, and the question is asked again.
  const Frame after = f[first + 6];
  // Typed scores stand as typed from column 28, the 0 in free format with its sign place at 27.
  const char* changed[] = {"A   8", "E   0", "I   3", "O   2", "U   -1", "X   -20"};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(after.Row(k + 6), std::string(23, ' ') + changed[k]) << k;
  EXPECT_EQ(after.Row(18), "         WANT TO CHANGE SCORE VECTOR (Y/N) ?");

  // 1-2 A 8, 2-3 E 0, 1-4 counts nothing: PRESS-like department 1 scores 8.
  const Frame s = run.Answers().back();
  EXPECT_EQ(s.At(6, 42, 3), " 8 ");
  EXPECT_EQ(s.At(8, 42, 3), " 0 ");
}

TEST_F(ChartChange, CodeScoresBeyondTheirRangeAreAskedAgainInPlace) {
  // 1001 and 2E38 are too large, .0009 too small a size; 1000, -1000 and .001 are taken.
  const PlannerRun run = RunPlannerScript(ToChangeQuestion() + std::vector<std::string>{
                                              "N", "Y", "1001", "1000", "2E38", "-1000", ".0009", ".001",
                                              "-.001", "0", "-1E37", "-5", "N"});
  const std::vector<Frame> f = run.Answers();
  const size_t first = ToChangeQuestion().size() + 2;
  ASSERT_GT(f.size(), first + 10);
  const std::string refusal = "A CODE SCORE IS 0 OR FROM .001 TO 1000 IN SIZE, + OR -";
  // Each refused score is asked again at its own place, with the reason on row 25.
  const char* where[] = {"6,28", "6,28", "7,28", "7,28", "8,28", "8,28", "9,28", "10,28", "11,28", "11,28"};
  const bool refused[] = {false, true, false, true, false, true, false, false, false, true};
  for (size_t k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Where(f[first + k]), where[k]);
    EXPECT_EQ(f[first + k].Row(25), refused[k] ? refusal : "");
  }
  const Frame after = f[first + 10];
  const char* changed[] = {"A   1000", "E   -1000", "I   .001", "O   -.001", "U   0", "X   -5"};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(after.Row(k + 6).substr(0, 23 + std::string(changed[k]).size()),
                                        std::string(23, ' ') + changed[k]) << k;
}

TEST(AdjustRelInfo, ShowsTheChartInMemoryAndReturnsToTheMenu) {
  const std::vector<std::string> toMenu = StartUpAnswers(Named(3), {"A", "E", "X"});
  const PlannerRun run = RunPlannerScript(
      toMenu + std::vector<std::string>{"4", "Y", "2,3", "O", "N", "N", "", "9"});
  EXPECT_EQ(run.status, 0);
  const std::vector<Frame> f = run.Answers();
  const size_t chart = toMenu.size() + 1;
  ASSERT_GT(f.size(), chart + 5);
  EXPECT_EQ(f[chart].Row(1), "                RELATIONSHIP CHART");
  EXPECT_EQ(f[chart].At(3, 30, 4), "A  E");
  EXPECT_EQ(f[chart].At(4, 33, 1), "X");
  EXPECT_EQ(f[chart].Row(24), "");  // no legend on this screen
  EXPECT_EQ(Where(f[chart]), "23,52");

  EXPECT_EQ(Where(f[chart + 2]), "4,33");
  EXPECT_EQ(f[chart + 2].Row(23), "    INPUT NEW CODE");
  // The old code stays in view while the new one is asked over it.
  EXPECT_EQ(f[chart + 2].At(4, 33, 1), "X");
  EXPECT_EQ(f[chart + 3].At(4, 33, 1), "O");
  EXPECT_EQ(f[chart + 3].Row(23), "         WANT TO CHANGE RELATIONSHIP CHART (Y/N) ?");

  EXPECT_EQ(f[chart + 4].Row(5), "                   CODE SCORES");
  EXPECT_EQ(f[chart + 4].Row(6), std::string(23, ' ') + "A   10");

  // The department scores follow the changed chart: 1: 10 + 5, 2: 10 + 1, 3: 5 + 1.
  const Frame s = f[chart + 5];
  EXPECT_EQ(s.At(6, 42, 4), " 15 ");
  EXPECT_EQ(s.At(7, 42, 4), " 11 ");
  EXPECT_EQ(s.At(8, 42, 3), " 6 ");
  // Straight back to the menu: no building shape question in between.
  EXPECT_EQ(f[chart + 6].Row(7), "              1.  RANDOM LAYOUT");
}

}  // namespace
}  // namespace mesa::testing
