// The terminal's cell mapping on small hand-drawn surfaces: box glyphs on empty cells, printed text
// kept whole under and beside lines, lines along text shown as underlines, a band thinner than a
// cell, a border moved off the digits it crosses, full-width numbers told apart.
#include "screen/cell_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "screen/front_ends.h"
#include "screen/screen.h"
#include "tests/screen/test_shown_cells.h"

namespace mesa {
namespace {

using testing::CellFaults;
using testing::ShownText;

class CellMap : public ::testing::Test {
 protected:
  CellMap() : scr_(MakeTranscriptFrontEnd(in_, out_)) {
    scr_.SetColors(7, 1, 4);
    scr_.Cls();
    scr_.SetGraphicsMode();
  }
  const ShownCells& Map() {
    MapScreenCells(scr_, cells_);
    return cells_;
  }
  // Row `row`, columns from..to, as the terminal shows them (see ShownText).
  std::string Shown(int row, int from, int to) {
    std::istringstream rows(ShownText(Map()));
    std::string line;
    for (int r = 1; r <= row; ++r) std::getline(rows, line);
    std::string out;
    // Each cell is one code point, possibly followed by combining marks (two bytes each).
    int col = 0;
    for (std::size_t i = 0; i < line.size();) {
      std::size_t len = 1;
      const unsigned char b = static_cast<unsigned char>(line[i]);
      if (b >= 0xE0) len = 3; else if (b >= 0xC0) len = 2;
      std::string cell = line.substr(i, len);
      i += len;
      // combining marks: U+0307 (CC 87) and U+0332 (CC B2)
      while (i + 1 < line.size() && static_cast<unsigned char>(line[i]) == 0xCC) {
        cell += line.substr(i, 2);
        i += 2;
      }
      ++col;
      if (col >= from && col <= to) out += cell;
    }
    return out;
  }
  bool Under(int row, int col) { return ShownAt(Map(), row, col).underline; }

  std::istringstream in_;
  std::ostringstream out_;
  Screen scr_;
  ShownCells cells_{};
};

TEST_F(CellMap, TextModeIsTheTextGridInItsColours) {
  scr_.SetTextMode();
  scr_.SetColors(14, 2);
  scr_.PrintAt(3, 5, "MENU", false);
  const ShownCells& cells = Map();
  EXPECT_EQ(ShownAt(cells, 3, 5), (ShownCell{'M', 0, 14, 2, false}));
  EXPECT_EQ(ShownAt(cells, 1, 1), (ShownCell{' ', 0, 7, 1, false}));
}

TEST_F(CellMap, BoxOnEmptyCellsHasCornersAndTees) {
  // Corners in the middle of cells (pixel 4), a divider down the middle.
  scr_.PenTo(12, 12);
  scr_.Draw("R32 D32 L32 U32");
  scr_.PenTo(28, 12);
  scr_.Draw("D32");
  EXPECT_EQ(Shown(2, 2, 6), "┌─┬─┐");
  EXPECT_EQ(Shown(3, 2, 6), "│ │ │");
  EXPECT_EQ(Shown(6, 2, 6), "└─┴─┘");
  EXPECT_EQ(CellFaults(scr_, Map()), "");
}

TEST_F(CellMap, LineThroughPrintedTextBecomesItsUnderline) {
  // Text first, then a line through the lower half of its row: the whole line keeps one height,
  // the blanks beside the text included.
  scr_.PrintAt(4, 5, "SCORE", false);
  scr_.PenTo(16, 29);
  scr_.Draw("R100");
  EXPECT_EQ(Shown(4, 2, 16), "  \u0332 \u0332S\u0332C\u0332O\u0332R\u0332E\u0332 \u0332 \u0332 \u0332 \u0332 \u0332 \u0332 ");
  for (int c = 3; c <= 15; ++c) EXPECT_FALSE(Under(3, c)) << "column " << c;
  EXPECT_EQ(CellFaults(scr_, Map()), "");
}

TEST_F(CellMap, LineStopsShortOfTextPrintedOverIt) {
  scr_.PenTo(0, 44);
  scr_.Draw("R100");
  scr_.PrintAt(6, 6, "8", false);  // erases the line in its own cell
  EXPECT_EQ(Shown(6, 4, 8), "─╴8╶─");
  EXPECT_EQ(CellFaults(scr_, Map()), "");
}

TEST_F(CellMap, BandThinnerThanACellKeepsBothLinesAndItsNumber) {
  // Two lines 5 pixels apart in text row 6, a vertical between them, the number printed after.
  scr_.PenTo(8, 41);
  scr_.Draw("R120");
  scr_.PenTo(8, 46);
  scr_.Draw("R120");
  scr_.PenTo(60, 41);
  scr_.Draw("D5");
  scr_.PrintAt(6, 10, " 7 ", false);
  // The upper line is the lower edge of row 5, the lower one that of row 6, carried under " 7 ".
  for (int c = 2; c <= 16; ++c) {
    EXPECT_TRUE(Under(5, c)) << "column " << c;
    EXPECT_TRUE(Under(6, c)) << "column " << c;
  }
  EXPECT_EQ(Shown(6, 8, 12), "│̲ ̲ ̲7̲ ̲");
  EXPECT_EQ(CellFaults(scr_, Map()), "");
}

TEST_F(CellMap, BorderOnTheEdgeOfDigitsMovesBesideThem) {
  // A border through the last pixel column of the digits' cells, as a matrix's right side.
  scr_.PrintAt(3, 2, "123", false);
  scr_.PrintAt(4, 2, "456", false);
  scr_.PenTo(31, 8);
  scr_.Draw("D31");
  EXPECT_EQ(Shown(3, 2, 5), "123│");
  EXPECT_EQ(Shown(4, 2, 5), "456│");
  EXPECT_EQ(CellFaults(scr_, Map()), "");
}

TEST_F(CellMap, FullWidthNumbersAcrossALineAreToldApart) {
  // Two figures printed side by side from column 2 and a line through the first digit of the
  // second one, with no free cell for it: wherever in that cell the line runs (a matrix's column
  // lines drift a pixel further into the figures' cells at every column), the second figure is
  // the one told apart, whole.
  struct Case {
    const char* left;
    const char* right;
    int linePixel;  // of the right figure's first cell
    const char* shown;
  };
  for (const Case& k : {Case{"456", "123", 1, "4561\u03072\u03073\u0307"},
                        Case{"456", "123", 5, "4561\u03072\u03073\u0307"},
                        Case{"517", "9183", 6, "5179\u03071\u03078\u03073\u0307"},
                        Case{"517", "9183", 7, "5179\u03071\u03078\u03073\u0307"}}) {
    SCOPED_TRACE(std::string(k.left) + k.right + " line at pixel " + std::to_string(k.linePixel));
    scr_.Cls();
    scr_.Locate(3, 2);
    scr_.PrintUsing("###", std::stof(k.left), false);
    scr_.PrintUsing(std::string(std::strlen(k.right), '#'), std::stof(k.right), false);
    const int firstOfRight = 2 + static_cast<int>(std::strlen(k.left));  // 1-based column
    scr_.PenTo(static_cast<float>(8 * (firstOfRight - 1) + k.linePixel), 8);
    scr_.Draw("D31");
    const ShownCells& cells = Map();
    EXPECT_EQ(Shown(3, 2, firstOfRight + static_cast<int>(std::strlen(k.right)) - 1), k.shown);
    EXPECT_EQ(ShownAt(cells, 3, firstOfRight).fg, AccentForeground);
    EXPECT_EQ(CellFaults(scr_, cells), "");
  }
}

TEST(BoxGlyph, EveryArmSetHasItsGlyph) {
  EXPECT_EQ(BoxGlyph(0), U' ');
  EXPECT_EQ(BoxGlyph(ArmLeft | ArmRight), U'─');
  EXPECT_EQ(BoxGlyph(ArmUp | ArmDown), U'│');
  EXPECT_EQ(BoxGlyph(ArmRight | ArmDown), U'┌');
  EXPECT_EQ(BoxGlyph(ArmLeft | ArmUp), U'┘');
  EXPECT_EQ(BoxGlyph(ArmLeft | ArmRight | ArmUp | ArmDown), U'┼');
  EXPECT_EQ(BoxGlyph(ArmLeft), U'╴');
  EXPECT_EQ(BoxGlyph(ArmDown), U'╷');
}

}  // namespace
}  // namespace mesa
