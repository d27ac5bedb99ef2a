// How the terminal shows the virtual screen in 80 x 25 character cells. On the drawing surface a
// printed character always keeps its cell; lines become box-drawing glyphs where they cross empty
// cells, an underline where they run along an edge of printed text, and give way to the text
// anywhere else. A pure function of the Screen's text grid (with which print wrote each cell) and
// pixels, tested without a terminal.
#pragma once

#include <array>
#include <cstdint>

#include "base/surface.h"

namespace mesa {

class Screen;

// Arms of a box-drawing glyph: the line runs from the cell's centre to that side.
inline constexpr std::uint8_t ArmLeft = 1;
inline constexpr std::uint8_t ArmRight = 2;
inline constexpr std::uint8_t ArmUp = 4;
inline constexpr std::uint8_t ArmDown = 8;

// The colour of printed text that touches the text of another print (full-width numbers side by
// side in a matrix, a line between them and no free cell for it): every second such print is
// shown in it, so that neighbouring figures never read as one and no figure is cut in two.
inline constexpr std::uint8_t AccentForeground = 14;

struct ShownCell {
  char ch = ' ';            // the printed character; ' ' for an empty cell or a box glyph
  std::uint8_t arms = 0;    // box glyph arms, only where ch is ' '
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool underline = false;   // a line runs along the cell's lower edge
  bool operator==(const ShownCell&) const = default;
};

using ShownCells = std::array<ShownCell, TextRows * TextCols>;

inline const ShownCell& ShownAt(const ShownCells& cells, int row, int col) {
  return cells[static_cast<std::size_t>((row - 1) * TextCols + (col - 1))];
}

// Fills `cells` with what the terminal shows for `screen`: in text mode the text grid in its
// colours; on the drawing surface the text white on black with the lines around it.
void MapScreenCells(const Screen& screen, ShownCells& cells);

// The Unicode box-drawing character for a set of arms (a half line for a single arm), ' ' for none.
char32_t BoxGlyph(std::uint8_t arms);

}  // namespace mesa
