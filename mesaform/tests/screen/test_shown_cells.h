// The terminal's cells as text for a test failure, and the checks that every drawing-surface frame
// must pass: printed text intact and untouched by lines, each print in one colour and touching
// prints told apart, and no line shown away from where it was drawn.
#pragma once

#include <string>

#include "screen/cell_map.h"
#include "screen/screen.h"

namespace mesa::testing {

inline void AppendUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// 25 rows as the terminal shows them: box glyphs, an underlined cell followed by a combining low
// line, text in the accent colour in brackets' stead marked by a combining dot above.
inline std::string ShownText(const ShownCells& cells) {
  std::string s;
  for (int r = 1; r <= TextRows; ++r) {
    for (int c = 1; c <= TextCols; ++c) {
      const ShownCell& cell = ShownAt(cells, r, c);
      AppendUtf8(s, cell.arms != 0 ? BoxGlyph(cell.arms) : static_cast<char32_t>(cell.ch));
      if (cell.fg == AccentForeground) AppendUtf8(s, U'\u0307');
      if (cell.underline) AppendUtf8(s, U'\u0332');
    }
    s += '\n';
  }
  return s;
}

// Line pixels of the cell (0-based row and column) with `bit`.
inline int LinePixelsInCell(const Screen& scr, int r, int c, std::uint8_t bit) {
  int n = 0;
  for (int y = r * CellPixels; y < (r + 1) * CellPixels; ++y)
    for (int x = c * CellPixels; x < (c + 1) * CellPixels; ++x) n += (scr.PixelAt(x, y) & bit) ? 1 : 0;
  return n;
}

// What is wrong with the terminal's picture of `scr`, "" when nothing is.
inline std::string CellFaults(const Screen& scr, const ShownCells& cells) {
  std::string faults;
  const auto fault = [&](int r, int c, const std::string& what) {
    faults += "row " + std::to_string(r) + " column " + std::to_string(c) + ": " + what + "\n";
  };
  for (int r = 1; r <= TextRows; ++r) {
    for (int c = 1; c <= TextCols; ++c) {
      const char ch = scr.At(r, c).ch;
      const ShownCell& shown = ShownAt(cells, r, c);
      if (ch != ' ') {
        if (shown.ch != ch) fault(r, c, std::string("printed '") + ch + "' shown as '" + shown.ch + "'");
        if (shown.arms != 0) fault(r, c, "a line drawn over printed text");
        continue;
      }
      if (shown.ch != ' ') fault(r, c, std::string("'") + shown.ch + "' shown where nothing was printed");
      // A line arm that runs up to printed text reads as part of it ("-8").
      if ((shown.arms & ArmLeft) && c > 1 && scr.At(r, c - 1).ch != ' ') fault(r, c, "a line runs into the text on its left");
      if ((shown.arms & ArmRight) && c < TextCols && scr.At(r, c + 1).ch != ' ')
        fault(r, c, "a line runs into the text on its right");
      if ((shown.arms & ArmUp) && r > 1 && scr.At(r - 1, c).ch != ' ') fault(r, c, "a line runs into the text above it");
      if ((shown.arms & ArmDown) && r < TextRows && scr.At(r + 1, c).ch != ' ')
        fault(r, c, "a line runs into the text below it");
      // A line is shown only next to where one was drawn (or carried under a short text).
      if (shown.arms != 0 || shown.underline) {
        bool near = false;
        for (int dr = -1; dr <= 1 && !near; ++dr)
          for (int dc = -4; dc <= 4 && !near; ++dc) {
            const int rr = r - 1 + dr, cc = c - 1 + dc;
            if (rr >= 0 && rr < TextRows && cc >= 0 && cc < TextCols)
              near = LinePixelsInCell(scr, rr, cc, PixelHorizontal | PixelVertical) > 0;
          }
        if (!near) fault(r, c, "a line shown where none was drawn");
      }
    }
  }
  // Side by side, what one print wrote is shown in one colour and what two prints wrote in two, so
  // that a figure is never cut in two and two figures never read as one ("517" "9183" as
  // "5179183"): the program's prints, not the lines near them, say where a figure ends.
  if (scr.GraphicsMode()) {
    for (int r = 1; r <= TextRows; ++r) {
      for (int c = 2; c <= TextCols; ++c) {
        if (scr.At(r, c).ch == ' ' || scr.At(r, c - 1).ch == ' ') continue;
        const bool onePrint = scr.PrintOf(r, c) == scr.PrintOf(r, c - 1);
        const bool oneColour = ShownAt(cells, r, c).fg == ShownAt(cells, r, c - 1).fg;
        if (onePrint && !oneColour) fault(r, c, "one printed text is shown in two colours from here");
        if (!onePrint && oneColour) fault(r, c, "the text printed here touches the text on its left in one colour");
      }
    }
  }
  return faults;
}

}  // namespace mesa::testing
