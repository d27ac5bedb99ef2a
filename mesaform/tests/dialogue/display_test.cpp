// The layout display: the picture, the score line, the reply handling and the display modes.
#include <gtest/gtest.h>

#include "dialogue/display.h"
#include "core/layout.h"
#include "tests/core/test_layout_fixture.h"
#include "tests/dialogue/test_layout_transcript.h"
#include "dialogue/normal_display.h"

namespace mesa {
namespace {

using testing::CharAt;
using testing::FrameText;
using testing::TranscriptSession;

// The worked example as the display shows it: band lines at pixel rows 33 and 119 (text rows 5
// and 15), separators at columns 550, 354, 549, 381 and 549, the numbers at rows 3, 10 and 17.
const char* const WorkedExampleFrame =
    "=== frame 1 graphics at 7,3\n"
    "            +-------------------------------------------------------+\n"
    "            |                                                       |\n"
    "LAYOUT SCORE|                           3                           |\n"
    "  0.60      |                                                       |\n"
    "            +-------------------------------+-----------------------+\n"
    "            |                               |                       |\n"
    "?           |                               |                       |\n"
    "            |                               |                       |\n"
    "S-TO SAVE   |                               |                       |\n"
    "            |               1               |           2           |\n"
    "RET FOR MENU|                               |                       |\n"
    "            |                               |                       |\n"
    "A-ANALYSIS  |                               |                       |\n"
    "            |                               |                       |\n"
    "E-EXCHANGE  +-------------------------------+--+--------------------+\n"
    "            |                                  |                    |\n"
    "            |                 4                |          5         |\n"
    "            |                                  |                    |\n"
    "            +----------------------------------+--------------------+\n"
    " 1  D1         2  D2          3  D3          4  D4          5  D5\n"
    "\n\n\n\n\n";

TEST(LayoutDisplay, WorkedExamplePictureAndScore) {
  Planner p;
  testing::SetWorkedExample(p);
  TranscriptSession s("\n");
  RunLayoutDisplay(p, s.Scr());
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(FrameText(frames[0]), WorkedExampleFrame);
  EXPECT_EQ(frames[0].rows[4], "  0.60      |                                                       |");
  // Label columns: the number's leading blank at the column, its digit one to the right.
  EXPECT_EQ(CharAt(frames[0], 10, 29), '1');
  EXPECT_EQ(CharAt(frames[0], 3, 41), '3');
  EXPECT_EQ(p.LScores.AdjScoreSum, 15);
  EXPECT_FLOAT_EQ(p.LScores.LayoutScore, 0.6f);
}

TEST(LayoutDisplay, SameLayoutTwiceSamePictureAndScore) {
  Planner p;
  testing::SetWorkedExample(p);
  SaveFixedLayout(p);
  p.ManualActive = 1;
  TranscriptSession s("\n\n");
  RunLayoutDisplay(p, s.Scr());  // RET: the fixed layout (the same one) comes back
  const float first = p.LScores.LayoutScore;
  RunLayoutDisplay(p, s.Scr());
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].rows, frames[1].rows);
  EXPECT_EQ(p.LScores.LayoutScore, first);
  EXPECT_EQ(p.LScores.AdjScoreSum, 15);
}

TEST(LayoutDisplay, RepliesInNormalMode) {
  struct Case { const char* reply; LayoutReply expected; };
  const Case cases[] = {{"A", LayoutReply::Analysis}, {"a", LayoutReply::Analysis}, {"E", LayoutReply::Exchange},
                        {"e", LayoutReply::Exchange}, {"S", LayoutReply::Save},       {"s", LayoutReply::Save},
                        {"T", LayoutReply::Clear},    {"t", LayoutReply::Clear},      {"", LayoutReply::Menu},
                        {"X", LayoutReply::Menu},     {"SA", LayoutReply::Menu}};
  for (const Case& c : cases) {
    Planner p;
    testing::SetWorkedExample(p);
    TranscriptSession s(std::string(c.reply) + "\n");
    EXPECT_EQ(ShowLayout(p, s.Scr()), c.expected) << '"' << c.reply << '"';
  }
}

TEST(LayoutDisplay, ReturnRestoresTheFixedLayoutAndTEmptiesIt) {
  for (const char* reply : {"\n", "T\n"}) {
    Planner p;
    testing::SetWorkedExampleProblem(p);
    PlaceDepartment(p, 3, 2, 1);
    SaveFixedLayout(p);
    p.ManualActive = 1;
    PlaceDepartment(p, 1, 5, 1);
    PlaceDepartment(p, 2, 5, 2);
    PlaceDepartment(p, 4, 8, 1);
    PlaceDepartment(p, 5, 9, 2);
    p.ReviewMode = 0;
    p.MenuReturnFlag = 1;
    TranscriptSession s(reply);
    RunLayoutDisplay(p, s.Scr());
    testing::ExpectLayoutInvariants(p, p.Current);
    if (reply[0] == 'T') {
      for (int d = 1; d <= 5; ++d) EXPECT_EQ(p.Current.DeptLoc[d], 0);
      EXPECT_EQ(p.Current.ZoneArea[2], 0);
      EXPECT_EQ(p.LScores.AdjScoreSum, 0);
      EXPECT_EQ(p.MenuReturnFlag, 0);
      EXPECT_EQ(p.Fixed.DeptLoc[3], 201);  // the hand placement stays for the next menu entry
    } else {
      EXPECT_EQ(p.Current.DeptLoc[3], 201);
      EXPECT_EQ(p.Current.DeptLoc[1], 0);
      EXPECT_EQ(p.Current.ZoneArea[5], 0);
    }
  }
}

TEST(LayoutDisplay, AnalysisAndExchangeShowTheLayoutAgainSaveStoresIt) {
  Planner p;
  testing::SetWorkedExample(p);
  TranscriptSession s("A\n\n\n\nE\n1,2\nS\n");
  RunLayoutDisplay(p, s.Scr());
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 7u);
  // The chain's three screens (centroids, adjacencies, distances), then the same picture; the
  // exchange is asked on row 24 of it.
  EXPECT_EQ(frames[1].rows[1], "       CENTROIDS");
  EXPECT_EQ(frames[2].rows[1], "                ADJACENCIES SATISFIED");
  EXPECT_EQ(frames[4].rows, frames[0].rows);
  EXPECT_EQ(frames[5].header, "=== frame 6 graphics at 24,55");
  EXPECT_EQ(frames[5].rows[24], "GIVE DEPT. NUMBERS FOR EXCHANGE, SEPARATED BY COMMA ?");
  // Departments 1 and 2 swapped sides of zone E: 2 now labelled at column 25, 1 at column 53,
  // and 1 now touches 5 as well as 3.
  EXPECT_EQ(CharAt(frames[6], 10, 25), '2');
  EXPECT_EQ(CharAt(frames[6], 10, 53), '1');
  EXPECT_EQ(frames[6].rows[4].substr(0, 6), "  1.00");
  ASSERT_EQ(p.SavedCount, 1);
  EXPECT_EQ(p.Saved[1].Place.DeptLoc[1], 502);
  EXPECT_EQ(p.Saved[1].Place.DeptLoc[2], 501);
  EXPECT_EQ(p.Saved[1].Place.ZoneLeft[5], 2);
  EXPECT_EQ(p.Saved[1].Place.ZoneArea[5], 230);
  // "S" then leaves like RET: the (empty) fixed layout is back.
  EXPECT_EQ(p.Current.DeptLoc[1], 0);
  EXPECT_EQ(p.LScores.AdjScoreSum, 25);  // reset before every showing
}

TEST(LayoutDisplay, ModesHandOverWithoutAsking) {
  struct Case { const char* name; float review, improve, table; LayoutReply expected; const char* header; };
  const Case cases[] = {{"review", 1, 0, 0, LayoutReply::Review, "LAYOUT  3"},
                        {"improvement", 0, 1, 0, LayoutReply::Improvement, "ITERATION  7"},
                        {"review of the table pass", 1, 0, 1, LayoutReply::Review, "LAYOUT  3"}};
  for (const Case& c : cases) {
    Planner p;
    testing::SetWorkedExample(p);
    p.ReviewMode = c.review;
    p.ImproveMode = c.improve;
    p.TableMode = c.table;
    p.ReviewEntry = 3;
    p.ImproveIteration = 7;
    TranscriptSession s("");
    EXPECT_EQ(ShowLayout(p, s.Scr()), c.expected) << c.name;
    EXPECT_EQ(s.Output(), "") << c.name;  // nothing asked
    EXPECT_EQ(s.Scr().RowText(1).substr(0, std::string(c.header).size()), c.header) << c.name;
    EXPECT_EQ(s.Scr().RowText(4).substr(0, 6), "  0.60") << c.name;
    EXPECT_EQ(p.Saved[3].SavedAdjScore, 0) << c.name << ": the display writes no score into the table";
  }
}

TEST(LayoutDisplay, LongNamesAreCutAtTheNextEntry) {
  Planner p;
  testing::SetWorkedExample(p);
  p.Prob.DeptName[1] = "ABCDEFGHIJKLMNOP";
  p.Prob.DeptName[5] = "LAST-OF-THE-LINE-IS-LONG";
  TranscriptSession s("\n");
  RunLayoutDisplay(p, s.Scr());
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].rows[20], " 1  ABCDEFGHIJ 2  D2          3  D3          4  D4          5  LAST-OF-THE-LINE-");
  EXPECT_EQ(frames[0].rows[21], "");
}

// The drawing pixel by pixel, on ten departments in building shape 2 (outline 450 x 102 from
// (100, 1)): band heights 63, 19, 20 rounded and band lines at rows 63 and 82 truncated. Each
// separator runs from its band's top down by its stated length: band 1 from row 1 to the first
// band line, band 2 from that line for its height less one (rows 63 to 81), band 3 from the second
// line for its full height (rows 82 to 102, one short of the outline's bottom side at 103).
TEST(LayoutDisplay, BandLinesAndSeparatorsPixelByPixel) {
  Planner p;
  testing::SetProblem(p, {200, 150, 120, 80, 75, 60, 45, 30, 20, 33.3f});
  Building& b = p.Bldg;
  b.LWShape = 2, b.LWRatio = 2, b.FramePixW = 450, b.FramePixH = 102, b.ZonePixW = 150, b.ZonePixH = 34;
  b.BuildingWidth = std::sqrt(p.Prob.TotalArea / b.LWRatio);
  b.BuildingLength = b.LWRatio * b.BuildingWidth;
  struct Placement { int dept, zone, side; };
  for (const Placement& pl : {Placement{1, 1, 1}, {10, 2, 1}, {3, 3, 1}, {2, 3, 2}, {4, 4, 1}, {5, 6, 2},
                              {6, 7, 1}, {7, 7, 2}, {8, 8, 1}, {9, 9, 2}})
    PlaceDepartment(p, pl.dept, pl.zone, pl.side);
  TranscriptSession s("");
  Screen& scr = s.Scr();
  scr.Cls();
  scr.SetGraphicsMode();
  p.LScores.AdjScoreSum = 0;
  DrawLayout(p, scr);
  const auto vertical = [&](int x, int y) { return (scr.PixelAt(x, y) & PixelVertical) != 0; };
  const auto horizontal = [&](int x, int y) { return (scr.PixelAt(x, y) & PixelHorizontal) != 0; };

  // Outline and band lines, each FramePixW + 1 points from column 100.
  for (int y : {1, 63, 82, 103}) {
    EXPECT_TRUE(horizontal(100, y)) << y;
    EXPECT_TRUE(horizontal(550, y)) << y;
    EXPECT_EQ(scr.PixelAt(551, y), 0) << y;
  }
  EXPECT_TRUE(vertical(100, 2) && vertical(100, 102) && vertical(550, 2) && vertical(550, 102));

  struct Separator { int x, top, bottom; };
  const Separator separators[] = {
      {278, 1, 63}, {307, 1, 63}, {414, 1, 63}, {548, 1, 63},  // band 1: departments 1, 10, 3, 2
      {332, 63, 81},                                            // band 2: department 4
      {274, 82, 102}, {404, 82, 102}, {491, 82, 102},           // band 3: departments 6, 7, 8
  };
  for (const Separator& sep : separators) {
    EXPECT_FALSE(vertical(sep.x, sep.top - 1)) << sep.x;
    EXPECT_TRUE(vertical(sep.x, sep.top)) << sep.x;
    EXPECT_TRUE(vertical(sep.x, sep.bottom)) << sep.x;
    EXPECT_FALSE(vertical(sep.x, sep.bottom + 1)) << sep.x;
  }
  // Band 2's last separator (department 5) and band 3's (department 9) share column 549, with
  // the outline's right side one column further.
  EXPECT_TRUE(vertical(549, 63) && vertical(549, 81) && vertical(549, 82) && vertical(549, 102));
  EXPECT_FALSE(vertical(549, 62));
  EXPECT_FALSE(vertical(549, 103));
}
}  // namespace
}  // namespace mesa
