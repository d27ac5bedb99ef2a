// The virtual screen driven through the transcript front end with scripted answers: printing,
// wrapping and scrolling, tabs, asking and refusing, messages, drawing, and the transcript text.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "screen/front_ends.h"
#include "screen/screen.h"

namespace mesa {
namespace {

// A screen whose answers come from `answers`, one per line, and whose frames go to `out`.
struct Scripted {
  // With no answers given, the first question would end the session, so the default suits tests
  // that only print or draw.
  explicit Scripted(const std::string& answers = "")
      : in(answers), scr(MakeTranscriptFrontEnd(in, out)) {}
  // Members are built in the order declared here: both streams must exist before scr, whose front
  // end is made from them, and they outlive it.
  std::istringstream in;
  std::ostringstream out;
  Screen scr;
};

// rows[0] is a filler, so that an index is the screen's own row number.
struct Frame {
  std::string header;
  std::vector<std::string> rows;  // rows[1..25]
};

// Splits by counting, not by looking for "===": each header takes the next TextRows lines. Pauses
// are kept as well, so frames[k] is answer frame k + 1 only in a transcript without pauses.
std::vector<Frame> Frames(const std::string& transcript) {
  std::vector<Frame> frames;
  std::istringstream s(transcript);
  std::string line;
  while (std::getline(s, line)) {
    Frame f{line, {""}};
    // The row count is tested before the line is read; the other way round, the next frame's
    // header would be swallowed.
    for (int r = 1; r <= TextRows && std::getline(s, line); ++r) f.rows.push_back(line);
    frames.push_back(f);
  }
  return frames;
}

// The 25 rows of a transcript frame: the given rows, every other row empty.
std::string Rows(const std::map<int, std::string>& rows) {
  std::string s;
  for (int r = 1; r <= TextRows; ++r) {
    const auto it = rows.find(r);
    s += (it == rows.end() ? "" : it->second) + "\n";
  }
  return s;
}

// Pads with col - 1 blanks, so col must be at least 1. Put behind other text, it pads from where
// that text ends rather than from the left edge.
std::string At(int col, const std::string& text) { return std::string(col - 1, ' ') + text; }

// A pixel shared by two lines counts once, which is why the expected totals below take corners
// off.
int LitPixels(const Screen& scr) {
  int n = 0;
  for (int y = 0; y < SurfaceHeight; ++y)
    for (int x = 0; x < SurfaceWidth; ++x) n += scr.PixelAt(x, y) != 0;
  return n;
}

// --- Printing -----------------------------------------------------------------------------------

TEST(ScreenPrint, WrapsPastColumn80AndScrollsRows1To24Only) {
  Scripted t;
  Screen& scr = t.scr;
  scr.PrintAt(1, 1, "TOP");
  scr.PrintAt(2, 1, "SECOND");
  scr.Message("BOTTOM");
  // A to F fill columns 75 to 80 of row 24. G needs a new row, so rows 1 to 24 move up by one: TOP
  // is lost, SECOND reaches row 1 and GH starts the emptied row 24. The message on row 25 stays
  // put.
  scr.PrintAt(24, 75, "ABCDEFGH", false);
  EXPECT_EQ(scr.RowText(1), "SECOND");
  EXPECT_EQ(scr.RowText(23), At(75, "ABCDEF"));
  EXPECT_EQ(scr.RowText(24), "GH");
  EXPECT_EQ(scr.RowText(25), "BOTTOM");
  EXPECT_EQ(scr.Row(), 24);
  EXPECT_EQ(scr.Col(), 3);
}

TEST(ScreenPrint, FullRowThenLineEndMovesOneRowOnly) {
  Scripted t;
  Screen& scr = t.scr;
  // After 80 characters the wrap is still pending, so the line end uses it up and goes from row 5
  // to row 6, not to row 7.
  scr.PrintAt(5, 1, std::string(80, 'x'));
  EXPECT_EQ(scr.Row(), 6);
  EXPECT_EQ(scr.Col(), 1);
  scr.PrintAt(7, 1, std::string(80, 'y'), false);
  EXPECT_EQ(scr.Col(), 81);  // the next character wraps
  scr.Print("z");
  EXPECT_EQ(scr.RowText(8), "z");
  // Blanking row 24 to its end without a line end must not scroll.
  scr.PrintAt(24, 1, std::string(80, ' '), false);
  // Had the blanks scrolled the screen, the x's would now be on row 4.
  EXPECT_EQ(scr.RowText(5), std::string(80, 'x'));
}

TEST(ScreenPrint, LineFeedOnRow25StaysOnRow25) {
  Scripted t;
  t.scr.PrintAt(1, 1, "KEEP");
  t.scr.PrintAt(25, 1, "NOTE");
  EXPECT_EQ(t.scr.Row(), 25);
  EXPECT_EQ(t.scr.Col(), 1);
  EXPECT_EQ(t.scr.RowText(1), "KEEP");
}

TEST(ScreenPrint, TabBlanksUpToTheColumnOrGoesToTheNextLine) {
  struct Case {
    int from, tab, row, col;
  };
  // Each case starts on row 3. A tab to a column already passed goes to that column on the next
  // row, as 12 to 10 does. Columns below 1 count as 1, so a tab of 0 stays put from column 1 but
  // moves down from column 5; 99 is cut to 80.
  const Case cases[] = {{5, 10, 3, 10}, {10, 10, 3, 10}, {12, 10, 4, 10}, {1, 0, 3, 1},
                        {5, 0, 4, 1},   {1, -3, 3, 1},   {1, 99, 3, 80}};
  for (const auto& c : cases) {
    Scripted t;
    t.scr.Locate(3, c.from);
    t.scr.Tab(c.tab);
    EXPECT_EQ(t.scr.Row(), c.row) << c.from << " tab " << c.tab;
    EXPECT_EQ(t.scr.Col(), c.col) << c.from << " tab " << c.tab;
  }
  Scripted t;
  t.scr.PrintAt(3, 1, std::string(10, 'x'));
  t.scr.Locate(3, 1);
  t.scr.Tab(5);
  EXPECT_EQ(t.scr.RowText(3), "    xxxxxx");  // the tab writes blanks
}

TEST(ScreenPrint, ChartHeadingsPrintedRightToLeftKeepEveryDigit) {
  Scripted t;
  Screen& scr = t.scr;
  scr.Locate(2, 1);
  for (int j = 11; j >= 2; --j) {
    // The tab blanks everything from column 1 to its target, so going from right to left spares
    // the headings already printed. For j = 10 it stops at column 53; the number's leading blank
    // takes that column and the digits take 54 and 55.
    scr.Tab(3 * j + 23);
    scr.PrintNumber(static_cast<float>(j), false);
    scr.Locate(2, 1);
  }
  const std::string row = scr.RowText(2);
  EXPECT_EQ(row.substr(53, 2), "10");  // columns 54 and 55
  EXPECT_EQ(row.substr(56, 2), "11");  // columns 57 and 58
  EXPECT_EQ(row[29], '2');             // column 30
  EXPECT_EQ(row.size(), 58u);
}

TEST(ScreenPrint, DepartmentListFiveToALineByTabs) {
  Scripted t;
  Screen& scr = t.scr;
  scr.Locate(20, 1);
  for (int i = 1; i <= 7; ++i) {
    scr.PrintNumber(static_cast<float>(i), false);
    scr.Print(" D" + std::to_string(i), false);
    // Entries start at columns 15, 30, 45 and 60. After the fifth, 15 * (5 % 5) is 0, which counts
    // as column 1 and so starts the next row.
    scr.Tab(15 * (i % 5));
  }
  EXPECT_EQ(scr.RowText(20), " 1  D1" + At(9, " 2  D2") + At(10, " 3  D3") + At(10, " 4  D4") +
                                 At(10, " 5  D5"));
  EXPECT_EQ(scr.RowText(21), " 6  D6" + At(9, " 7  D7"));
}

TEST(ScreenPrint, NumberThatDoesNotFitStartsOnTheNextRow) {
  Scripted t;
  t.scr.Locate(1, 78);
  // Three columns are left from 78, too few for the leading blank and five digits. The number
  // moves down whole instead of being split.
  t.scr.PrintNumber(12345.0f, false);
  EXPECT_EQ(t.scr.RowText(1), "");
  EXPECT_EQ(t.scr.RowText(2), " 12345");
}

TEST(ScreenPrint, FieldsAtTheCursor) {
  Scripted t;
  t.scr.PrintAt(22, 45, "LENGTH ", false);
  // The field is ten wide, so 42.69 gets five blanks before it, besides the one that ends the
  // label.
  t.scr.PrintUsing("#######.##", 42.6907f);
  t.scr.PrintAt(3, 20, "", false);
  // The two backslashes and the 11 blanks between them make a field 13 wide: OFFICE is followed by
  // seven blanks, then 400 stands at the right of its eight places.
  t.scr.PrintUsing("\\           \\", "OFFICE", false);
  t.scr.PrintUsing("########", 400.0f);
  EXPECT_EQ(t.scr.RowText(22), At(45, "LENGTH      42.69"));
  EXPECT_EQ(t.scr.RowText(3), At(20, "OFFICE            400"));
}

// Which print wrote each cell: the cells of one print share it, two prints side by side differ.
TEST(ScreenPrint, CellsKnowWhichPrintWroteThem) {
  Scripted t("xy\n5\n");
  Screen& scr = t.scr;
  scr.Locate(2, 1);
  // Fields of three and four places, both filled, leave no blank between the figures; only the
  // print numbers tell where one ends.
  scr.PrintUsing("###", 517.0f, false);
  scr.PrintUsing("####", 9183.0f, false);
  EXPECT_EQ(scr.RowText(2), "5179183");
  EXPECT_EQ(scr.PrintOf(2, 1), scr.PrintOf(2, 3));
  EXPECT_EQ(scr.PrintOf(2, 4), scr.PrintOf(2, 7));
  EXPECT_NE(scr.PrintOf(2, 3), scr.PrintOf(2, 4));
  // A print over part of another takes its cells only.
  scr.PrintAt(2, 6, "AB", false);
  EXPECT_EQ(scr.PrintOf(2, 5), scr.PrintOf(2, 4));
  EXPECT_NE(scr.PrintOf(2, 6), scr.PrintOf(2, 5));
  EXPECT_EQ(scr.PrintOf(2, 6), scr.PrintOf(2, 7));
  // A prompt and its question mark are one print, the answer echoed behind them another; a
  // refused answer gives back the prints under it.
  scr.PrintAt(5, 1, "  .  .  .", false);
  const std::uint32_t dots = scr.PrintOf(5, 3);
  scr.Locate(5, 3);
  // The prompt takes columns 3 and 4 and a blank follows, so "xy" is echoed over columns 6 and 7
  // and taken back before 5 is typed there. The dot in column 9 is not touched and keeps its
  // print.
  EXPECT_EQ(scr.AskNumber("N", true, false), 5.0f);
  EXPECT_EQ(scr.RowText(5), "  N? 5  .");
  EXPECT_EQ(scr.PrintOf(5, 3), scr.PrintOf(5, 4));
  EXPECT_NE(scr.PrintOf(5, 6), scr.PrintOf(5, 4));
  EXPECT_EQ(scr.PrintOf(5, 9), dots);
  // Scrolling moves them with the text; Cls forgets them.
  const std::uint32_t figure = scr.PrintOf(2, 4);
  // The line end on row 24 scrolls, so what was on row 2 is now looked up on row 1.
  scr.PrintAt(24, 1, "X");
  EXPECT_EQ(scr.PrintOf(1, 4), figure);
  EXPECT_EQ(scr.PrintOf(1, 1), scr.PrintOf(1, 3));
  scr.Cls();
  EXPECT_EQ(scr.PrintOf(1, 4), scr.PrintOf(1, 3));
}

// --- Asking -------------------------------------------------------------------------------------

TEST(ScreenAsk, NonNumbersAreRefusedAtTheSamePlaceWithAMessage) {
  // Besides plain text, "nan", a value beyond the range of a float and a hexadecimal number are
  // refused. That makes five frames: four refusals and the accepted 7.
  Scripted t("abc\nnan\n1e99\n0x1F\n7\n");
  t.scr.Locate(22, 10);
  EXPECT_EQ(t.scr.AskNumber("MAKE SELECTION "), 7.0f);
  const auto frames = Frames(t.out.str());
  ASSERT_EQ(frames.size(), 5u);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    // The prompt fills columns 10 to 24, the question mark is in 25 and a blank in 26, so each try
    // is typed at column 27.
    EXPECT_EQ(frames[k].header, "=== frame " + std::to_string(k + 1) + " text at 22,27");
    EXPECT_EQ(frames[k].rows[22], At(10, "MAKE SELECTION ?")) << "typed text erased";
    // The first question has no refusal before it; each later frame carries the message about the
    // answer before.
    EXPECT_EQ(frames[k].rows[25].empty(), k == 0);
  }
  EXPECT_EQ(t.scr.RowText(22), At(10, "MAKE SELECTION ? 7"));
  EXPECT_EQ(t.scr.RowText(25), "") << "the message goes once an answer is read";
  EXPECT_EQ(t.scr.Row(), 23);
  EXPECT_EQ(t.scr.Col(), 1);
}

TEST(ScreenAsk, RefusedAnswerGivesBackWhatWasUnderIt) {
  Scripted t("xy\n5\n");
  t.scr.PrintAt(3, 1, "  .  .  .", false);
  t.scr.Locate(3, 6, true, true);
  EXPECT_EQ(t.scr.AskNumber("", false, false), 5.0f);
  const auto frames = Frames(t.out.str());
  ASSERT_EQ(frames.size(), 2u);
  // "xy" had covered the dot in column 6 and the blank after it; the second frame shows both back
  // in place before the next answer is read.
  EXPECT_EQ(frames[1].rows[3], "  .  .  .");
  EXPECT_EQ(t.scr.RowText(3), "  .  5  .");
  EXPECT_EQ(t.scr.Col(), 7);  // no line feed: the cursor stays behind the answer
}

TEST(ScreenAsk, EmptyAnswersGiveZeroOrEmptyText) {
  // The third line holds blanks only and counts as empty too. An empty line also answers a
  // question for two numbers, though it has no comma.
  Scripted t("\n\n   \n\n");
  EXPECT_EQ(t.scr.AskNumber("A"), 0.0f);
  EXPECT_EQ(t.scr.AskText("B"), "");
  EXPECT_EQ(t.scr.AskNumber("C"), 0.0f);
  EXPECT_EQ(t.scr.AskTwoNumbers("D"), std::make_pair(0.0f, 0.0f));
  EXPECT_EQ(t.scr.AnswersRead(), 4);
}

TEST(ScreenAsk, TwoNumbersAreTypedWithAComma) {
  Scripted t(" 3 , 5 \n3,\n3\n1,2,3\na,b\n4,-6\n");
  EXPECT_EQ(t.scr.AskTwoNumbers("COORDINATES OF CHANGED CODE "), std::make_pair(3.0f, 5.0f));
  // With the comma typed, an empty second part is 0; a lone "3" without a comma is refused.
  EXPECT_EQ(t.scr.AskTwoNumbers("X"), std::make_pair(3.0f, 0.0f));
  EXPECT_EQ(t.scr.AskTwoNumbers("Y"), std::make_pair(4.0f, -6.0f));
  EXPECT_EQ(t.scr.AnswersRead(), 6);  // "3", "1,2,3" and "a,b" were asked again
}

TEST(ScreenAsk, TextIsEchoedWhereTypedAndTrimmed) {
  Scripted t("  OFFICE \nA\"B\nAB\nY\"\n");
  t.scr.Locate(5, 10);
  EXPECT_EQ(t.scr.AskText("NAME", true, false), "OFFICE");
  EXPECT_EQ(t.scr.RowText(5), At(10, "NAME?   OFFICE"));
  EXPECT_EQ(t.scr.Row(), 5);
  // The echo keeps the blanks that the returned text loses: the answer starts at column 16, OFFICE
  // stands in 18 to 23 and the trailing blank in 24.
  EXPECT_EQ(t.scr.Col(), 25);
  t.scr.Locate(6, 1);
  EXPECT_EQ(t.scr.AskStoredText(""), "AB");  // a double quote cannot be stored: asked again
  EXPECT_EQ(t.scr.AnswersRead(), 3);
  EXPECT_EQ(t.scr.AskText(""), "Y\"");  // a text that is not kept takes any character
  EXPECT_EQ(t.scr.AnswersRead(), 4);
}

TEST(ScreenAsk, MessageStaysUntilTheNextAnswerAndSurvivesCls) {
  Scripted t("x\ny\n");
  t.scr.Message("DEPARTMENT COUNT MUST BE 1 TO 18");
  t.scr.Cls();
  t.scr.AskText("Q");
  t.scr.AskText("R");
  const auto frames = Frames(t.out.str());
  ASSERT_EQ(frames.size(), 2u);
  // A frame is written before its answer is read, so the first one still shows the message;
  // reading "x" then clears it.
  EXPECT_EQ(frames[0].rows[25], "DEPARTMENT COUNT MUST BE 1 TO 18");
  EXPECT_EQ(frames[1].rows[25], "");
}

TEST(ScreenAsk, BytesOfAFileOrAnAnswerReachNoFrameRaw) {
  // A refusal that quotes an answer or a file: control bytes, DEL and 8-bit bytes are "?", on
  // row 25 and wherever else they are printed.
  Scripted t("x\n");
  t.scr.Message("NOT A NUMBER: \"4\x1B[2J\xC3\x89\x7F\"");
  t.scr.PrintAt(3, 1, "NAME \x9B\xFF");
  t.scr.AskText("Q");
  const auto frames = Frames(t.out.str());
  ASSERT_EQ(frames.size(), 1u);
  // Bytes are replaced one for one, so a two-byte UTF-8 letter gives two question marks. What
  // follows the escape byte is printable and stays as plain text.
  EXPECT_EQ(frames[0].rows[25], "NOT A NUMBER: \"4?[2J???\"");
  EXPECT_EQ(frames[0].rows[3], "NAME ??");
}

TEST(ScreenAsk, EndOfInputEndsTheSession) {
  Scripted t("1\n");
  EXPECT_EQ(t.scr.AskNumber("A"), 1.0f);
  // Caught by hand, not with EXPECT_THROW, because the message and the exit status of the
  // exception are checked as well.
  try {
    t.scr.AskNumber("B");
    FAIL() << "no InputEnded";
  } catch (const InputEnded& e) {
    EXPECT_STREQ(e.what(), "mesaform: input ended");
    EXPECT_EQ(e.ExitStatus(), 3);
  }
}

TEST(ScreenAsk, LastLineWithoutLineEndAndCarriageReturnsAreAnswers) {
  // The carriage return before the line end is not part of the answer, and the end of input closes
  // the last line as a line end would.
  Scripted t("K\r\n12");
  EXPECT_EQ(t.scr.AskText("A"), "K");
  EXPECT_EQ(t.scr.AskNumber("B"), 12.0f);
}

// --- Drawing ------------------------------------------------------------------------------------

TEST(ScreenDraw, CommandStrings) {
  struct Case {
    float x, y;
    const char* commands;
    std::vector<float> values;
    int endX, endY, lit;
  };
  // lit counts distinct pixels. R90 lights 91 and D30 lights 31, so the first outline has 2 * (91
  // + 31) - 4 = 240, its four corners being shared. "r10 d 5" gives 11 + 6 - 1 = 16, and shows
  // that lower case and blanks are accepted. A negative length runs the other way.
  const Case cases[] = {
      {50, 20, "R90 D30 L90 U30", {}, 50, 20, 2 * (91 + 31) - 4},
      {400, 58, "R95 D50 L95 U 50", {}, 400, 58, 2 * (96 + 51) - 4},
      {589, 152, "R26 U26 L26 D26", {}, 589, 152, 4 * 26},
      {100, 1, "R= D= L= U=", {450, 150, 450, 150}, 100, 1, 2 * (451 + 151) - 4},
      {0, 0, "r10 d 5", {}, 10, 5, 16},
      {630, 195, "R20 D20", {}, 650, 215, 10},  // clipped at the right edge; the D is off
      {-10, 5, "R20", {}, 10, 5, 11},           // starts off the surface
      {0, 0, "R=", {2.5f}, 2, 0, 3},            // values round half to even
      {0, 0, "R=", {3.5f}, 4, 0, 5},
      {10, 10, "R-5", {}, 5, 10, 6},
      {5, 5, "R0", {}, 5, 5, 1},                // a line holds both end points
  };
  for (const auto& c : cases) {
    Scripted t;
    t.scr.SetGraphicsMode();
    t.scr.PenTo(c.x, c.y);
    // Each "=" in a command takes one value. A case with a number of values other than 0, 1 or 4
    // would end up in the call without values, so a new size needs its own branch.
    if (c.values.size() == 1)
      t.scr.Draw(c.commands, {c.values[0]});
    else if (c.values.size() == 4)
      t.scr.Draw(c.commands, {c.values[0], c.values[1], c.values[2], c.values[3]});
    else
      t.scr.Draw(c.commands);
    // The pen is not held at the edge: from 630,195 it ends at 650,215 although drawing stops at
    // column 639.
    EXPECT_EQ(t.scr.PenX(), c.endX) << c.commands;
    EXPECT_EQ(t.scr.PenY(), c.endY) << c.commands;
    EXPECT_EQ(LitPixels(t.scr), c.lit) << c.commands;
  }
}

TEST(ScreenDraw, RectangleHasBothCornersAndNothingInside) {
  Scripted t;
  t.scr.SetGraphicsMode();
  t.scr.PenTo(50, 20);
  t.scr.Draw("R90 D30 L90 U30");
  for (auto [x, y] : {std::pair{50, 20}, {140, 20}, {140, 50}, {50, 50}, {95, 20}, {140, 35}})
    EXPECT_NE(t.scr.PixelAt(x, y), 0) << x << "," << y;
  // One pixel inside two opposite corners, one to the right of the outline and one below it.
  for (auto [x, y] : {std::pair{51, 21}, {139, 49}, {141, 20}, {50, 51}})
    EXPECT_EQ(t.scr.PixelAt(x, y), 0) << x << "," << y;
}

// In order: an unknown letter, a missing length, "=" signs without values, and a value that no "="
// takes.
TEST(ScreenDraw, MalformedCommandsAreRefused) {
  Scripted t;
  t.scr.SetGraphicsMode();
  EXPECT_THROW(t.scr.Draw("X5"), std::invalid_argument);
  EXPECT_THROW(t.scr.Draw("R"), std::invalid_argument);
  EXPECT_THROW(t.scr.Draw("R= D="), std::invalid_argument);
  EXPECT_THROW(t.scr.Draw("R5", {1.0f}), std::invalid_argument);
}

TEST(ScreenDraw, TextModeDrawsNothingAndLeavingGraphicsDiscardsTheDrawing) {
  Scripted t;
  t.scr.Draw("R10");
  EXPECT_EQ(LitPixels(t.scr), 0);
  // The pen moves in text mode too, though no pixel is lit.
  EXPECT_EQ(t.scr.PenX(), 10);
  t.scr.SetGraphicsMode();
  t.scr.Draw("R10");
  EXPECT_EQ(LitPixels(t.scr), 11);
  t.scr.SetTextMode();
  EXPECT_EQ(LitPixels(t.scr), 0);
}

TEST(ScreenDraw, TextCoversItsCellAndScrollingMovesTheDrawing) {
  Scripted t;
  Screen& scr = t.scr;
  scr.SetGraphicsMode();
  // Row 24 covers pixel rows 184 to 191; the line runs at 187 and lights the full width of 640
  // pixels.
  scr.PenTo(0, 8 * 23 + 3);  // across text row 24
  scr.Draw("R639");
  EXPECT_EQ(scr.RowText(24), std::string(80, '-'));
  scr.PrintAt(24, 1, "X");  // the line end on row 24 scrolls
  EXPECT_EQ(scr.RowText(23), "X" + std::string(79, '-'));
  EXPECT_EQ(scr.RowText(24), "");
  // Scrolling lifts the drawing by one cell, from pixel row 187 to 179. The X had blanked pixels 0
  // to 7 of the line, so the line begins again at pixel 8.
  EXPECT_EQ(scr.PixelAt(3, 8 * 22 + 3), 0) << "covered by the X";
  EXPECT_NE(scr.PixelAt(8, 8 * 22 + 3), 0);
}

TEST(ScreenDraw, CellsShowWhichWayLinesCrossThem) {
  Scripted t;
  Screen& scr = t.scr;
  scr.SetGraphicsMode();
  scr.PenTo(8, 8);
  // The square runs from pixel 8 to 31, so its sides lie on the outer edges of the cells they
  // cross. A cell crossed both ways shows "+", and the middle cell at row 3, column 3 holds no
  // line.
  scr.Draw("R23 D23 L23 U23");  // cells: columns 2..4, rows 2..4
  EXPECT_EQ(scr.RowText(2), " +-+");
  EXPECT_EQ(scr.RowText(3), " | |");
  EXPECT_EQ(scr.RowText(4), " +-+");
  EXPECT_EQ(scr.CellLineBits(2, 2), PixelHorizontal | PixelVertical);
  EXPECT_EQ(scr.CellLineBits(3, 4), PixelVertical);
  EXPECT_EQ(scr.CellLineBits(4, 3), PixelHorizontal);
  EXPECT_EQ(scr.CellLineBits(3, 3), 0);
}

// --- Transcript ---------------------------------------------------------------------------------

TEST(Transcript, FramesAndPausesExactly) {
  Scripted t("\nS\n");
  Screen& scr = t.scr;
  scr.SetColors(7, 1, 4);
  scr.Cls();
  scr.PrintAt(9, 35, "MESAFORM");
  // A pause is written like a frame but gets no number, so the question after it is still frame 1.
  scr.Pause(1000);
  scr.Locate(20, 50);
  // Without the question mark the answer follows the prompt directly: 19 characters from column 50
  // put the cursor at 69.
  EXPECT_EQ(scr.AskText("RETURN KEY TO CONT.", false), "");
  scr.Cls();
  scr.SetGraphicsMode();
  scr.PenTo(8, 8);
  scr.Draw("R23 D23 L23 U23");
  scr.PrintAt(6, 1, "LAYOUT SCORE");
  scr.Locate(7, 1);
  EXPECT_EQ(scr.AskText("", true, false), "S");
  scr.Pause(2000);

  // Compared byte for byte, so a change to a header, to the trimming of rows or to the order of
  // writing shows here. The typed "S" is missing from frame 2, which is written before the answer
  // is read, and appears in the pause after it.
  const std::string expected =
      "=== pause text\n" + Rows({{9, At(35, "MESAFORM")}}) +
      "=== frame 1 text at 20,69\n" +
      Rows({{9, At(35, "MESAFORM")}, {20, At(50, "RETURN KEY TO CONT.")}}) +
      "=== frame 2 graphics at 7,3\n" +
      Rows({{2, " +-+"}, {3, " | |"}, {4, " +-+"}, {6, "LAYOUT SCORE"}, {7, "?"}}) +
      "=== pause graphics\n" +
      Rows({{2, " +-+"}, {3, " | |"}, {4, " +-+"}, {6, "LAYOUT SCORE"}, {7, "? S"}});
  EXPECT_EQ(t.out.str(), expected);
}

TEST(Transcript, FrameThatCannotBeWrittenEndsTheSession) {
  std::istringstream in("answer\n");
  // A stream without a buffer is in a failed state from the start.
  std::ostream broken(nullptr);  // every write fails
  Screen scr(MakeTranscriptFrontEnd(in, broken));
  // The failed write must be noticed before the answer is read, or the line would be gone from the
  // input when it is looked for below.
  EXPECT_THROW(scr.AskText("A"), SessionEnd);
  std::string left;
  EXPECT_TRUE(std::getline(in, left)) << "no answer was read unseen";
}

}  // namespace
}  // namespace mesa
