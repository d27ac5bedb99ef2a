#include "screen/cell_map.h"

#include <algorithm>

#include "screen/screen.h"

namespace mesa {
namespace {

constexpr int CellCount = TextRows * TextCols;
constexpr int LastPixel = CellPixels - 1;
// The longest piece of printed text that an edge line is carried under (" 18 " and a little).
constexpr int MaxBridgedCells = 6;

int Index(int r, int c) { return r * TextCols + c; }  // 0-based row and column

// What the passes below work out, cell by cell (0-based row * 80 + column).
struct CellPlan {
  std::array<bool, CellCount> text{};             // a printed character other than a blank
  std::array<std::uint8_t, CellCount> hRows{};    // bit p: horizontal line pixels on the cell's pixel row p
  std::array<std::uint8_t, CellCount> arms{};
  std::array<bool, CellCount> under{};
  std::array<bool, CellCount> underFromBelow{};  // the line lies in the upper half of the row below
};

// Whether the cells (0-based row, columns c and c + 1) were written by different prints: where one
// figure ends and the next begins.
bool PrintsMeet(const Screen& s, int r, int c) { return s.PrintOf(r + 1, c + 1) != s.PrintOf(r + 1, c + 2); }

// The arms of a line along its direction in one cell, from pixel `from` to pixel `to` of the
// line (surface coordinates) and the cell's first pixel `start`: towards the first side where the
// line comes in through it, towards the second where it goes on through it; a line that starts and
// ends inside the cell is shown whole when it is at least half a cell long, otherwise not at all.
std::uint8_t RunArms(int from, int to, int start, std::uint8_t first, std::uint8_t second) {
  std::uint8_t arms = 0;
  if (from < start) arms |= first;
  if (to > start + LastPixel) arms |= second;
  const int a = std::max(from, start) - start, b = std::min(to, start + LastPixel) - start;
  if (arms == 0 && b - a >= CellPixels / 2 - 1) arms = first | second;
  return arms;
}

// Calls f(first, last) for every run of pixels holding `bit` along one pixel row or column,
// `pixel(i)` giving its i-th pixel.
template <typename P, typename F>
void ForEachRun(int length, std::uint8_t bit, P pixel, F f) {
  for (int i = 0; i < length;) {
    if (!(pixel(i) & bit)) {
      ++i;
      continue;
    }
    const int first = i;
    while (i < length && (pixel(i) & bit)) ++i;
    f(first, i - 1);
  }
}

template <typename F>
void ForEachRowRun(const Screen& s, int y, std::uint8_t bit, F f) {
  ForEachRun(SurfaceWidth, bit, [&](int x) { return s.PixelAt(x, y); }, f);
}

template <typename F>
void ForEachColumnRun(const Screen& s, int x, std::uint8_t bit, F f) {
  ForEachRun(SurfaceHeight, bit, [&](int y) { return s.PixelAt(x, y); }, f);
}

// A line that stops a pixel or two short of a line across its way (a separator drawn up to the
// pixel above a band line) meets it: the gap is too small to be seen on the surface.
constexpr int MeetingGap = 2;

int ExtendToMeet(const Screen& s, int from, int step, int limit, std::uint8_t acrossBit, bool alongX, int at) {
  for (int k = 1; k <= MeetingGap; ++k) {
    const int v = from + step * k;
    if (v < 0 || v >= limit) break;
    if (s.PixelAt(alongX ? v : at, alongX ? at : v) & acrossBit) return v;
  }
  return from;
}

void FindText(const Screen& s, CellPlan& plan) {
  for (int r = 0; r < TextRows; ++r)
    for (int c = 0; c < TextCols; ++c) plan.text[Index(r, c)] = s.At(r + 1, c + 1).ch != ' ';
  for (int y = 0; y < SurfaceHeight; ++y)
    ForEachRowRun(s, y, PixelHorizontal, [&](int x1, int x2) {
      for (int c = x1 / CellPixels; c <= x2 / CellPixels; ++c)
        plan.hRows[Index(y / CellPixels, c)] |= static_cast<std::uint8_t>(1u << (y % CellPixels));
    });
}

// Lines of one family (a grid's rows: the same ends, the same height in their cells) are shown
// alike, so that a row of a grid without text is not drawn at another height than its neighbours.
struct LineFamilies {
  struct Key {
    int x1, x2, p;
    bool operator==(const Key&) const = default;
  };
  std::array<Key, 64> keys{};
  int count = 0;
  void Add(Key k) {
    if (Has(k)) return;
    if (count < static_cast<int>(keys.size())) keys[static_cast<std::size_t>(count++)] = k;
  }
  bool Has(Key k) const { return std::find(keys.begin(), keys.begin() + count, k) != keys.begin() + count; }
};

bool RunsAlongText(const CellPlan& plan, int r, int p, int c1, int c2) {
  const std::uint8_t ownBit = static_cast<std::uint8_t>(1u << p);
  for (int c = c1; c <= c2; ++c)
    if (plan.text[Index(r, c)] || (plan.hRows[Index(r, c)] & ~ownBit) != 0) return true;
  return false;
}

// A horizontal line through empty cells is a row of box glyphs. One that runs through printed text,
// or shares its cell row with another line (a band thinner than a cell), is shown as the underline
// of the row whose lower edge it is nearest, all along its length, so that the whole line keeps one
// height and two lines in one row stay two; the other lines of its family follow it.
void PlaceHorizontalLines(const Screen& s, CellPlan& plan) {
  LineFamilies edgeFamilies;
  for (int y = 0; y < SurfaceHeight; ++y)
    ForEachRowRun(s, y, PixelHorizontal, [&](int x1, int x2) {
      const int r = y / CellPixels, p = y % CellPixels;
      x1 = ExtendToMeet(s, x1, -1, SurfaceWidth, PixelVertical, true, y);
      x2 = ExtendToMeet(s, x2, 1, SurfaceWidth, PixelVertical, true, y);
      if (RunsAlongText(plan, r, p, x1 / CellPixels, x2 / CellPixels)) edgeFamilies.Add({x1, x2, p});
    });
  for (int y = 0; y < SurfaceHeight; ++y) {
    const int r = y / CellPixels, p = y % CellPixels;
    ForEachRowRun(s, y, PixelHorizontal, [&](int x1, int x2) {
      x1 = ExtendToMeet(s, x1, -1, SurfaceWidth, PixelVertical, true, y);
      x2 = ExtendToMeet(s, x2, 1, SurfaceWidth, PixelVertical, true, y);
      const bool edge = edgeFamilies.Has({x1, x2, p});
      const int underRow = (p >= CellPixels / 2 || r == 0) ? r : r - 1;
      for (int c = x1 / CellPixels; c <= x2 / CellPixels; ++c) {
        const std::uint8_t arms = RunArms(x1, x2, c * CellPixels, ArmLeft, ArmRight);
        if (arms == 0) continue;
        if (edge) {
          plan.under[Index(underRow, c)] = true;
          plan.underFromBelow[Index(underRow, c)] = underRow != r;
        } else {
          plan.arms[Index(r, c)] |= arms;
        }
      }
    });
  }
}

int TextCellsInColumn(const CellPlan& plan, int c, int r1, int r2) {
  int n = 0;
  for (int r = r1; r <= r2; ++r) n += plan.text[Index(r, c)] ? 1 : 0;
  return n;
}

// A vertical line is a column of box glyphs. Where at least half of its cells hold printed text it
// moves, as a whole, into the next column on the side of the cell it runs nearer to, when fewer of
// that column's cells hold text (a border just right of the last digits). A cell that still holds
// text keeps it: the line steps into the free cell beside it where there is one, and gives way to
// the text where there is none (the text on either side is told apart by colour, see
// MapScreenCells).
void PlaceVerticalLines(const Screen& s, CellPlan& plan) {
  for (int x = 0; x < SurfaceWidth; ++x) {
    const int c = x / CellPixels;
    const bool nearLeft = x % CellPixels < CellPixels / 2;
    ForEachColumnRun(s, x, PixelVertical, [&](int y1, int y2) {
      y1 = ExtendToMeet(s, y1, -1, SurfaceHeight, PixelHorizontal, false, x);
      y2 = ExtendToMeet(s, y2, 1, SurfaceHeight, PixelHorizontal, false, x);
      const int r1 = y1 / CellPixels, r2 = y2 / CellPixels;
      int col = c;
      const int here = TextCellsInColumn(plan, c, r1, r2);
      const int next = nearLeft ? c - 1 : c + 1;
      if (2 * here >= r2 - r1 + 1 && next >= 0 && next < TextCols && TextCellsInColumn(plan, next, r1, r2) < here)
        col = next;
      // Lines that met the vertical in its own column follow it to the new one.
      const std::uint8_t towards = nearLeft ? ArmRight : ArmLeft, away = nearLeft ? ArmLeft : ArmRight;
      for (int r = r1; r <= r2 && col != c; ++r) {
        std::uint8_t& old = plan.arms[Index(r, c)];
        if ((old & towards) && !(old & away) && !plan.text[Index(r, c)]) {
          old |= away;
          plan.arms[Index(r, col)] |= towards;
        }
      }
      // Where the line meets text, the side of the crossed cell it belongs to: the side where the
      // prints it crosses meet more often (a column of figures, each printed on its own, begins
      // at its line however far the line has drifted into the cell), else the side where the
      // pieces of text end more often, else the side it runs nearer to.
      int leftMeets = 0, rightMeets = 0, starts = 0, ends = 0;
      for (int r = r1; r <= r2; ++r) {
        if (!plan.text[Index(r, col)]) continue;
        const bool left = col > 0 && PrintsMeet(s, r, col - 1), right = col + 1 < TextCols && PrintsMeet(s, r, col);
        leftMeets += left && !right ? 1 : 0;
        rightMeets += right && !left ? 1 : 0;
        starts += (col == 0 || !plan.text[Index(r, col - 1)]) ? 1 : 0;
        ends += (col + 1 == TextCols || !plan.text[Index(r, col + 1)]) ? 1 : 0;
      }
      const bool nearRight = col != c ? col < c : !nearLeft;
      const bool rightSide =
          leftMeets != rightMeets ? rightMeets > leftMeets : (ends != starts ? ends > starts : nearRight);
      // A free cell on that side takes the line in a row where its own cell holds text, else one
      // on the other side (a row of figures printed a column off the others).
      const int aside = col != c ? c : (rightSide ? col + 1 : col - 1);
      const int otherSide = 2 * col - aside;
      const auto freeCell = [&](int r, int k) { return k >= 0 && k < TextCols && !plan.text[Index(r, k)]; };
      for (int r = r1; r <= r2; ++r) {
        const std::uint8_t arms = RunArms(y1, y2, r * CellPixels, ArmUp, ArmDown);
        if (arms == 0) continue;
        if (!plan.text[Index(r, col)]) {
          plan.arms[Index(r, col)] |= arms;
        } else if (freeCell(r, aside)) {
          plan.arms[Index(r, aside)] |= arms;
        } else if (freeCell(r, otherSide)) {
          plan.arms[Index(r, otherSide)] |= arms;
        }
      }
    });
  }
}

// A cell whose lower edge is a line: a vertical line only starting there is not shown above it,
// one ending there meets it in a full bar.
void FitVerticalsToUnderlines(CellPlan& plan) {
  for (int i = 0; i < CellCount; ++i) {
    if (!plan.under[i]) continue;
    std::uint8_t& arms = plan.arms[i];
    if (arms & ArmUp)
      arms |= ArmDown;
    else
      arms &= static_cast<std::uint8_t>(~ArmDown);
  }
}

// Lines that meet between two cells join there, also where one of them was moved off a text cell.
void JoinNeighbours(CellPlan& plan) {
  for (int r = 0; r < TextRows; ++r) {
    for (int c = 0; c < TextCols; ++c) {
      std::uint8_t& here = plan.arms[Index(r, c)];
      if (c + 1 < TextCols) {
        std::uint8_t& right = plan.arms[Index(r, c + 1)];
        if ((here & ArmRight) && right != 0 && !(right & ArmLeft)) right |= ArmLeft;
        if ((right & ArmLeft) && here != 0 && !(here & ArmRight)) here |= ArmRight;
      }
      if (r + 1 < TextRows && !plan.under[Index(r, c)]) {
        std::uint8_t& below = plan.arms[Index(r + 1, c)];
        if ((here & ArmDown) && below != 0 && !(below & ArmUp)) below |= ArmUp;
        if ((below & ArmUp) && here != 0 && !(here & ArmDown)) here |= ArmDown;
      }
    }
  }
}

// A line that runs up to printed text stops half a cell short of it, so that "-8" never reads
// as one figure.
void StopShortOfText(CellPlan& plan) {
  for (int r = 0; r < TextRows; ++r) {
    for (int c = 0; c < TextCols; ++c) {
      std::uint8_t& arms = plan.arms[Index(r, c)];
      if (arms == 0) continue;
      if (c > 0 && plan.text[Index(r, c - 1)]) arms &= static_cast<std::uint8_t>(~ArmLeft);
      if (c + 1 < TextCols && plan.text[Index(r, c + 1)]) arms &= static_cast<std::uint8_t>(~ArmRight);
      if (r > 0 && plan.text[Index(r - 1, c)]) arms &= static_cast<std::uint8_t>(~ArmUp);
      if (r + 1 < TextRows && plan.text[Index(r + 1, c)]) arms &= static_cast<std::uint8_t>(~ArmDown);
    }
  }
}

// Printed text erases the line under it on the drawing surface; an edge line that stops on both
// sides of a short piece of text (a department's number in a band thinner than a cell) is carried
// on under it.
void BridgeUnderlines(CellPlan& plan) {
  for (int r = 0; r < TextRows; ++r) {
    int last = -1;  // the last underlined column
    for (int c = 0; c < TextCols; ++c) {
      if (!plan.under[Index(r, c)]) continue;
      const int gap = c - last - 1;
      const bool fromBelow = plan.underFromBelow[Index(r, c)];
      if (last >= 0 && gap > 0 && gap <= MaxBridgedCells && plan.underFromBelow[Index(r, last)] == fromBelow) {
        const int lineRow = fromBelow ? r + 1 : r;  // where the line was drawn, and the text erased it
        bool textOnly = true, anyText = false;
        for (int k = last + 1; k < c; ++k) {
          const int i = Index(lineRow, k);
          anyText = anyText || plan.text[i];
          textOnly = textOnly && (plan.text[i] || (plan.arms[i] == 0 && plan.hRows[i] == 0)) &&
                     plan.arms[Index(r, k)] == 0;
        }
        if (textOnly && anyText)
          for (int k = last + 1; k < c; ++k) {
            plan.under[Index(r, k)] = true;
            plan.underFromBelow[Index(r, k)] = fromBelow;
          }
      }
      last = c;
    }
  }
}

}  // namespace

char32_t BoxGlyph(std::uint8_t arms) {
  static constexpr char32_t Glyphs[16] = {
      U' ',      U'\u2574', U'\u2576', U'\u2500',  // -, L, R, LR
      U'\u2575', U'\u2518', U'\u2514', U'\u2534',  // U, UL, UR, ULR
      U'\u2577', U'\u2510', U'\u250C', U'\u252C',  // D, DL, DR, DLR
      U'\u2502', U'\u2524', U'\u251C', U'\u253C',  // UD, UDL, UDR, UDLR
  };
  return Glyphs[arms & 15];
}

void MapScreenCells(const Screen& s, ShownCells& cells) {
  if (!s.GraphicsMode()) {
    for (int r = 1; r <= TextRows; ++r)
      for (int c = 1; c <= TextCols; ++c) {
        const Cell& cell = s.At(r, c);
        cells[static_cast<std::size_t>(Index(r - 1, c - 1))] = ShownCell{cell.ch, 0, cell.fg, cell.bg, false};
      }
    return;
  }
  CellPlan plan;
  FindText(s, plan);
  PlaceHorizontalLines(s, plan);
  PlaceVerticalLines(s, plan);
  FitVerticalsToUnderlines(plan);
  JoinNeighbours(plan);
  StopShortOfText(plan);
  BridgeUnderlines(plan);
  // The drawing surface has two colours, white on black, whatever the text colours; where the text
  // of one print touches the text of another (figures side by side in a matrix, with a line
  // between them and no free cell for it) every second one is shown in the accent colour.
  for (int r = 0; r < TextRows; ++r) {
    bool accent = false;
    for (int c = 0; c < TextCols; ++c) {
      const int i = Index(r, c);
      ShownCell& out = cells[static_cast<std::size_t>(i)];
      out = ShownCell{};
      out.underline = plan.under[i];
      if (plan.text[i]) {
        if (c > 0 && plan.text[i - 1] && PrintsMeet(s, r, c - 1)) accent = !accent;
        out.ch = s.At(r + 1, c + 1).ch;
        out.fg = accent ? AccentForeground : 7;
      } else {
        accent = false;
        out.arms = plan.arms[i];
      }
    }
  }
}

}  // namespace mesa
