// Manual placement: the zone grid, the dialogue, its refusals and the fixed layout it leaves;
// and the worked example placed by hand, then shown with its score.
#include <gtest/gtest.h>

#include "dialogue/activities.h"
#include "core/layout.h"
#include "dialogue/manual_insertion.h"
#include "tests/core/test_layout_fixture.h"
#include "tests/dialogue/test_layout_transcript.h"

namespace mesa {
namespace {

using testing::TranscriptSession;

// Answers that place department d in `zone`, side `side`.
std::string Place(int d, const std::string& zone, int side) {
  return "Y\n" + std::to_string(d) + "\n" + zone + "\n" + std::to_string(side) + "\n";
}

const std::string WorkedExampleByHand =
    Place(1, "E", 1) + Place(2, "E", 2) + Place(3, "B", 1) + Place(4, "H", 1) + Place(5, "I", 2);

TEST(ManualInsertion, WorkedExampleByHandThenShown) {
  Planner p;
  testing::SetWorkedExampleProblem(p);
  // The fifth placement ends the dialogue; the random layout finds nothing left to place, shows
  // the layout and RET leaves it.
  TranscriptSession s(WorkedExampleByHand + "\n");
  ManualInsertion(p, s.Scr(), true);
  EXPECT_EQ(p.ManualActive, 1);
  EXPECT_EQ(s.Scr().RowText(3).substr(0, 7), " 1 -E-L");
  EXPECT_EQ(s.Scr().RowText(5).substr(0, 7), " 3 -B-L");
  EXPECT_EQ(s.Scr().RowText(7).substr(0, 7), " 5 -I-R");
  Planner expected;
  testing::SetWorkedExample(expected);
  EXPECT_EQ(p.Fixed.DeptLoc, expected.Current.DeptLoc);
  EXPECT_EQ(p.Fixed.ZoneArea, expected.Current.ZoneArea);
  testing::ExpectLayoutInvariants(p, p.Fixed);

  RunRandomLayout(p, s.Scr());
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 21u);  // four answers per department, then the layout's reply
  const testing::Frame& shown = frames.back();
  EXPECT_EQ(shown.header, "=== frame 21 graphics at 7,3");
  EXPECT_EQ(shown.rows[3].substr(0, 12), "LAYOUT SCORE");
  EXPECT_EQ(shown.rows[4].substr(0, 6), "  0.60");
  EXPECT_EQ(testing::CharAt(shown, 10, 29), '1');
  EXPECT_FLOAT_EQ(p.LScores.LayoutScore, 0.6f);
}

TEST(ManualInsertion, ZoneGridWithLettersOrLegend) {
  for (float shape : {1.0f, 5.0f}) {
    Planner p;
    testing::SetWorkedExampleProblem(p);
    p.Bldg.LWShape = shape;
    TranscriptSession s("N\n");
    ManualInsertion(p, s.Scr(), false);
    const auto frames = s.Frames();
    ASSERT_EQ(frames.size(), 1u);
    const testing::Frame& f = frames[0];
    EXPECT_EQ(f.header, "=== frame 1 graphics at 24,44");
    EXPECT_EQ(f.rows[1].substr(0, 5), "FIXED");
    EXPECT_EQ(f.rows[2].substr(0, 5), "DEPTS");
    EXPECT_EQ(f.rows[24], "WANT TO MANUALLY LOCATE DEPARTMENT (Y/N) ?");
    // Zone lines: thirds of 450 x 150 pixels, at pixel columns 250 and 400, rows 51 and 101.
    EXPECT_EQ(testing::CharAt(f, 3, 32), '|');
    EXPECT_EQ(testing::CharAt(f, 3, 51), '|');
    EXPECT_EQ(testing::CharAt(f, 7, 20), '-');
    EXPECT_EQ(testing::CharAt(f, 13, 60), '-');
    if (shape == 1) {
      // Letters at columns 15, 34, 53 of rows 2, 8, 14.
      EXPECT_EQ(testing::CharAt(f, 2, 15), 'A');
      EXPECT_EQ(testing::CharAt(f, 2, 53), 'C');
      EXPECT_EQ(testing::CharAt(f, 8, 34), 'E');
      EXPECT_EQ(testing::CharAt(f, 14, 53), 'I');
      EXPECT_EQ(f.rows[18].find("DEF"), std::string::npos);
    } else {
      EXPECT_EQ(testing::CharAt(f, 2, 15), ' ');
      EXPECT_EQ(f.rows[17].substr(74, 3), "ABC");
      EXPECT_EQ(f.rows[18].substr(74, 3), "DEF");
      EXPECT_EQ(f.rows[19].substr(74, 3), "GHI");
    }
    EXPECT_EQ(p.ManualActive, 0);
  }
}

TEST(ManualInsertion, NoFromTheMenuLeavesNoHandPlacement) {
  Planner p;
  testing::SetWorkedExample(p);
  SaveFixedLayout(p);
  p.ManualActive = 1;
  TranscriptSession s("n\n");
  ManualInsertion(p, s.Scr(), false);
  EXPECT_EQ(p.ManualActive, 0);
  for (int d = 1; d <= 5; ++d) {
    EXPECT_EQ(p.Fixed.DeptLoc[d], 0) << d;
    EXPECT_EQ(p.Current.DeptLoc[d], 0) << d;
  }
  for (int z = 1; z <= ZoneCount; ++z) EXPECT_EQ(p.Fixed.ZoneArea[z], 0) << z;
}

TEST(ManualInsertion, FirstPlacementListsDepartmentZoneSide) {
  Planner p;
  testing::SetWorkedExampleProblem(p);
  TranscriptSession s(Place(3, "E", 2) + "\n");
  ManualInsertion(p, s.Scr(), false);
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_EQ(frames[3].rows[24], "IN ZONE E  1-LEFT SIDE   2-RIGHT SIDE  SELECTION?");
  EXPECT_EQ(frames[4].rows[3].substr(0, 7), " 3 -E-R");
  EXPECT_EQ(frames[4].rows[24], "WANT TO MANUALLY LOCATE DEPARTMENT (Y/N) ?");
  EXPECT_EQ(p.Current.DeptLoc[3], 502);
  EXPECT_EQ(p.Fixed.DeptLoc[3], 502);
  EXPECT_EQ(p.Fixed.ZoneRight[5], 3);
  EXPECT_EQ(p.Fixed.ZoneArea[5], 90);
}

TEST(ManualInsertion, RefusedAnswersAreAskedAgain) {
  Planner p;
  testing::SetWorkedExampleProblem(p);
  const std::string answers = Place(2, "E", 1) +
                              "Y\n"
                              "0\n"   // refused: no department 0
                              "6\n"   // refused: only 5 departments
                              "2\n"   // refused: department 2 has a place
                              "4\n"
                              "e\n1\n"  // lower case: the zone is asked again, with the reason
                              "E\n3\n"  // side refused, asked again at its place
                              "1\n"     // E left holds department 2: the zone is asked again
                              "E\n2\n"
                              "N\n";
  TranscriptSession s(answers);
  ManualInsertion(p, s.Scr(), false);
  EXPECT_EQ(p.Current.DeptLoc[2], 501);
  EXPECT_EQ(p.Current.DeptLoc[4], 502);
  EXPECT_EQ(p.Current.ZoneArea[5], 150);
  testing::ExpectLayoutInvariants(p, p.Current);
  testing::ExpectLayoutInvariants(p, p.Fixed);

  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 17u);
  auto row25 = [&](size_t frame) { return frames[frame - 1].rows[25]; };
  auto row24 = [&](size_t frame) { return frames[frame - 1].rows[24]; };
  // Frames 6..9 ask for the department; the message of a refusal stands on the next one.
  EXPECT_EQ(row24(6), "DEPARTMENT NUMBER FOR MANUAL LOCATION ?");
  EXPECT_EQ(row25(6), "");
  EXPECT_EQ(row25(7), "DEPARTMENT NUMBER MUST BE 1 TO 5");
  EXPECT_EQ(row25(8), "DEPARTMENT NUMBER MUST BE 1 TO 5");
  EXPECT_EQ(row25(9), "DEPARTMENT 2 HAS A PLACE ALREADY");
  EXPECT_EQ(row24(9), "DEPARTMENT NUMBER FOR MANUAL LOCATION ?");
  // Zone "e", its side, then the zone again with the reason on row 25, gone with the next answer.
  EXPECT_EQ(row24(10), "ZONE FOR INSERTION ?");
  EXPECT_EQ(row24(11), "IN ZONE e  1-LEFT SIDE   2-RIGHT SIDE  SELECTION?");
  EXPECT_EQ(row24(12), "ZONE FOR INSERTION ?");
  EXPECT_EQ(row25(12), "THE ZONE MUST BE ONE OF THE LETTERS A TO I, IN CAPITALS");
  EXPECT_EQ(row25(13), "");
  // Side 3: asked again at the same place with the zone kept.
  EXPECT_EQ(row24(14), "IN ZONE E  1-LEFT SIDE   2-RIGHT SIDE  SELECTION?");
  EXPECT_EQ(frames[13].header, "=== frame 14 graphics at 24,51");
  EXPECT_EQ(row25(14), "SIDE MUST BE 1 (LEFT) OR 2 (RIGHT)");
  // The taken place sends the user back to the zone.
  EXPECT_EQ(row24(15), "ZONE FOR INSERTION ?");
  EXPECT_EQ(row25(15), "THAT PLACE HOLDS DEPARTMENT 2");
  EXPECT_EQ(row24(17), "WANT TO MANUALLY LOCATE DEPARTMENT (Y/N) ?");
  EXPECT_EQ(frames[16].rows[4].substr(0, 7), " 4 -E-R");
}

// Numbers far outside the int range, at the department and at the side question, are refused
// like any number out of range (they are clamped before rounding, never converted as they are).
TEST(ManualInsertion, HugeNumbersAreRefused) {
  Planner p;
  testing::SetWorkedExampleProblem(p);
  TranscriptSession s("Y\n"
                      "1E30\n"
                      "-3E9\n"
                      "3\n"
                      "E\n4E9\n-1E30\n2\n"
                      "N\n");
  ManualInsertion(p, s.Scr(), false);
  EXPECT_EQ(p.Current.DeptLoc[3], 502);
  testing::ExpectLayoutInvariants(p, p.Current);
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 9u);
  EXPECT_EQ(frames[2].rows[25], "DEPARTMENT NUMBER MUST BE 1 TO 5");
  EXPECT_EQ(frames[3].rows[25], "DEPARTMENT NUMBER MUST BE 1 TO 5");
  EXPECT_EQ(frames[6].rows[25], "SIDE MUST BE 1 (LEFT) OR 2 (RIGHT)");
  EXPECT_EQ(frames[7].rows[25], "SIDE MUST BE 1 (LEFT) OR 2 (RIGHT)");
}

// The zone is echoed as typed, and the side question at column 40 covers what stands there; a
// text that would carry the line past column 60, as far as the dialogue blanks row 24, is cut.
TEST(ManualInsertion, ZoneEchoedAsTyped) {
  Planner p;
  testing::SetWorkedExampleProblem(p);
  const std::string longZone(30, 'Q');
  TranscriptSession s("Y\n3\nZONE\n1\n" + longZone + "\n1\nE\n2\nN\n");
  ManualInsertion(p, s.Scr(), false);
  EXPECT_EQ(p.Current.DeptLoc[3], 502);
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 9u);
  EXPECT_EQ(frames[3].rows[24], "IN ZONE ZONE  1-LEFT SIDE   2-RIGHT SIDSELECTION?");
  const std::string cut = "IN ZONE " + std::string(24, 'Q') + "  1-LEFT SIDE   2-RIGHT SIDE";
  ASSERT_EQ(cut.size(), 60u);
  EXPECT_EQ(frames[5].rows[24], cut.substr(0, 39) + "SELECTION? " + cut.substr(50));
  EXPECT_EQ(frames[5].rows[25], "");
  EXPECT_EQ(frames[5].rows[1].substr(0, 5), "FIXED");
  EXPECT_EQ(frames[7].rows[24], "IN ZONE E  1-LEFT SIDE   2-RIGHT SIDE  SELECTION?");
}

TEST(ManualInsertion, EighteenPlacementsUseTwoColumnsAndEndTheDialogue) {
  Planner p;
  testing::SetProblem(p, std::vector<float>(MaxDepts, 10.0f));
  std::string answers;
  const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
  for (int d = 1; d <= MaxDepts; ++d) answers += Place(d, letters[(d - 1) / 2], d % 2 == 1 ? 1 : 2);
  TranscriptSession s(answers);
  ManualInsertion(p, s.Scr(), false);  // no answer is left over: the question is not asked again
  EXPECT_EQ(s.Frames().size(), 72u);
  EXPECT_EQ(s.Scr().RowText(19).substr(0, 8), " 17 -I-L");
  EXPECT_EQ(s.Scr().RowText(3).substr(70, 8), " 18 -I-R");
  EXPECT_EQ(s.Scr().RowText(20).substr(0, 6), " 1  D1");  // the department list is left whole
  EXPECT_EQ(CountUnplaced(p), 0);
  testing::ExpectLayoutInvariants(p, p.Fixed);
}

TEST(ManualInsertion, FromTheMenuReplacesEarlierHandPlacements) {
  Planner p;
  testing::SetWorkedExampleProblem(p);
  {
    TranscriptSession s(Place(1, "A", 1) + "N\n");
    ManualInsertion(p, s.Scr(), false);
  }
  TranscriptSession s(Place(2, "C", 2) + "N\n");
  ManualInsertion(p, s.Scr(), false);
  EXPECT_EQ(p.Fixed.DeptLoc[1], 0);
  EXPECT_EQ(p.Fixed.ZoneLeft[1], 0);
  EXPECT_EQ(p.Fixed.DeptLoc[2], 302);
  testing::ExpectLayoutInvariants(p, p.Fixed);
}

}  // namespace
}  // namespace mesa
