/*
 * Turns printing, asking and drawing into parallel grids: the cells, the print number of each
 * cell, the surface pixels and a summary of the line bits per cell. Scrolling, Cls and erasing an
 * answer treat them together, or characters and the lines around them would drift apart. A
 * question runs through PrintPrompt, ReadAnswer and EchoAnswer; a refused answer goes through
 * EraseAnswer and Message before the next read. Front ends get the Screen as const, so cursor,
 * echo and message change only here.
 */
#include "screen/screen.h"

#include <algorithm>
#include <cmath>

#include "base/number_format.h"

namespace mesa {
namespace {

// Pen coordinates are kept within this distance of the surface so that long chains of draw
// commands cannot overflow; nothing that far away is ever visible.
constexpr long PenLimit = 1000000;

long ClampPen(long v) { return std::clamp(v, -PenLimit, PenLimit); }

long RoundPixel(float v) {
  if (!std::isfinite(v)) return 0;
  return ClampPen(static_cast<long>(std::nearbyint(std::clamp(v, -1e7f, 1e7f))));
}

// A cell holds one byte and the front ends show ASCII: any other byte, from a file or typed, is
// a "?", so that no control or 8-bit byte reaches the terminal.
char Printable(char ch) { return IsShownAsIs(ch) ? ch : '?'; }

// The result is a view into `s`, so the caller's string must outlive it. Only spaces and tabs are
// trimmed; other control characters stay.
std::string_view TrimBlanks(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

Screen::Screen(std::unique_ptr<FrontEnd> frontEnd) : front_(std::move(frontEnd)) {}

Screen::~Screen() = default;

// --- Modes and colours --------------------------------------------------------------------------

void Screen::SetTextMode() {
  // In text mode there is nothing to clear, since the drawing calls reach Plot only in graphics
  // mode.
  if (graphics_) ClearSurface();
  graphics_ = false;
}

void Screen::SetGraphicsMode() { graphics_ = true; }

void Screen::SetColors(int fg, int bg, int border) {
  fg_ = static_cast<std::uint8_t>(std::clamp(fg, 0, 15));
  bg_ = static_cast<std::uint8_t>(std::clamp(bg, 0, 15));
  if (border >= 0) border_ = std::clamp(border, 0, 15);
}

void Screen::Cls() {
  cells_.fill(Cell{' ', fg_, bg_});
  printOf_.fill(0);
  ClearSurface();
  row_ = 1;
  col_ = 1;
  // The fill above wiped row 25 too, so the message is printed anew, now in the current colours.
  // Message puts the cursor back, which leaves it at (1, 1).
  if (messageShown_) Message(message_);
}

void Screen::ClearSurface() {
  pixels_.fill(0);
  cellBits_.fill(0);
}

// --- Cursor -------------------------------------------------------------------------------------

void Screen::Locate(int row, int col) {
  row_ = std::clamp(row, 1, TextRows);
  col_ = std::clamp(col, 1, TextCols);
}

void Screen::Locate(int row, int col, bool cursorVisible, bool blockCursor) {
  Locate(row, col);
  cursorVisible_ = cursorVisible;
  blockCursor_ = blockCursor;
}

// --- Printing -----------------------------------------------------------------------------------

void Screen::LineFeed() {
  col_ = 1;
  if (row_ < ScrollRows) {
    ++row_;
    return;
  }
  if (row_ > ScrollRows) return;  // row 25 never scrolls
  // Source and destination overlap; std::copy runs forwards, which is right because the
  // destination starts first. The freed row 24 takes the current colours.
  std::copy(cells_.begin() + TextCols, cells_.begin() + ScrollRows * TextCols, cells_.begin());
  std::fill(cells_.begin() + (ScrollRows - 1) * TextCols, cells_.begin() + ScrollRows * TextCols,
            Cell{' ', fg_, bg_});
  std::copy(printOf_.begin() + TextCols, printOf_.begin() + ScrollRows * TextCols, printOf_.begin());
  std::fill(printOf_.begin() + (ScrollRows - 1) * TextCols, printOf_.begin() + ScrollRows * TextCols, 0);
  // A text row of the surface is 8 * 640 = 5120 pixels, so the drawing moves by exactly one row of
  // characters.
  const int rowPixels = CellPixels * SurfaceWidth;
  std::copy(pixels_.begin() + rowPixels, pixels_.begin() + ScrollRows * rowPixels, pixels_.begin());
  std::fill(pixels_.begin() + (ScrollRows - 1) * rowPixels, pixels_.begin() + ScrollRows * rowPixels,
            0);
  std::copy(cellBits_.begin() + TextCols, cellBits_.begin() + ScrollRows * TextCols,
            cellBits_.begin());
  std::fill(cellBits_.begin() + (ScrollRows - 1) * TextCols,
            cellBits_.begin() + ScrollRows * TextCols, 0);
}

// The wrap waits for the next character. A text of exactly 80 characters leaves col_ at 81, and
// the line feed that ends it then moves down one row, not two.
void Screen::WrapIfPending() {
  if (col_ > TextCols) LineFeed();
}

void Screen::ClearCellPixels(int row, int col) {
  const int idx = (row - 1) * TextCols + (col - 1);
  // Zero bits mean that no pixel of the cell is set. This shortcut holds only while cellBits_
  // stays the OR of the cell's pixels.
  if (cellBits_[idx] == 0) return;
  cellBits_[idx] = 0;
  for (int y = 0; y < CellPixels; ++y) {
    auto* p = &pixels_[((row - 1) * CellPixels + y) * SurfaceWidth + (col - 1) * CellPixels];
    std::fill(p, p + CellPixels, 0);
  }
}

void Screen::PutChar(char ch) {
  // Must precede the index computations: column 81 would address the first cell of the next row,
  // and on row 25 it would run past the arrays.
  WrapIfPending();
  cells_[(row_ - 1) * TextCols + (col_ - 1)] = Cell{Printable(ch), fg_, bg_};
  printOf_[(row_ - 1) * TextCols + (col_ - 1)] = print_;
  // A character on the drawing surface covers its whole cell, lines included.
  if (graphics_) ClearCellPixels(row_, col_);
  ++col_;
}

void Screen::Print(std::string_view text, bool endLine) {
  // Numbers start at 1, as 0 marks cells that were cleared or not yet printed.
  ++print_;
  for (char ch : text) {
    if (ch == '\n')
      LineFeed();
    else
      PutChar(ch);
  }
  if (endLine) LineFeed();
}

void Screen::PrintAt(int row, int col, std::string_view text, bool endLine) {
  Locate(row, col);
  Print(text, endLine);
}

void Screen::PrintNumber(float value, bool endLine) {
  const std::string s = FreeNumber(value);
  // A number of 5 characters at column 76 ends in column 80 and stays; at column 77 it moves to
  // the next row. At column 1 a feed would gain no room, so a longer number just wraps.
  if (col_ > 1 && col_ + static_cast<int>(s.size()) - 1 > TextCols) LineFeed();
  Print(s, endLine);
}

void Screen::Tab(int col) {
  col = std::clamp(col, 1, TextCols);
  // From column 15, Tab(10) feeds a line and writes blanks into columns 1 to 9. The blanks
  // overwrite what stood there.
  if (col_ > col) LineFeed();
  ++print_;
  while (col_ < col) PutChar(' ');
}

void Screen::Blanks(int n) {
  n = std::clamp(n, 0, TextRows * TextCols);
  ++print_;
  for (int i = 0; i < n; ++i) PutChar(' ');
}

void Screen::PrintUsing(std::string_view format, float value, bool endLine) {
  Print(UsingNumber(format, value), endLine);
}

void Screen::PrintUsing(std::string_view format, std::string_view text, bool endLine) {
  Print(UsingText(format, text), endLine);
}

// --- Asking -------------------------------------------------------------------------------------

std::string Screen::ReadAnswer() {
  // A pending wrap is settled first, so that the answer position is a real column from 1 to 80;
  // EchoAnswer computes its room and its indices from it.
  WrapIfPending();
  answerRow_ = row_;
  answerCol_ = col_;
  // The count goes up only after the read, so a question broken off by an exception is not counted
  // as answered.
  std::string line = front_->ReadLine(*this, answers_ + 1);
  ++answers_;
  // Cleared after the read, so the user still sees the message while typing, and before the echo,
  // which would otherwise be wiped with it on row 25.
  ClearMessageIfShown();
  return line;
}

void Screen::EchoAnswer(const std::string& answer) {
  // What lies under the echo is kept, so that a refused answer can be taken off again.
  const int room = TextCols - answerCol_ + 1;
  // Only the echo is cut, not the answer: at column 78 there is room for 3 characters, while the
  // caller still evaluates the full text. The echo therefore cannot wrap or scroll.
  answerLen_ = std::min(room, static_cast<int>(answer.size()));
  std::copy_n(&cells_[(answerRow_ - 1) * TextCols + (answerCol_ - 1)], answerLen_,
              savedUnderAnswer_.begin());
  const int rowPixels = CellPixels * SurfaceWidth;
  // The pixels of the whole text row are kept, since those of a single cell lie in 8 separate
  // stretches, 640 apart.
  std::copy_n(&pixels_[(answerRow_ - 1) * rowPixels], rowPixels, savedPixelsUnderAnswer_.begin());
  std::copy_n(&cellBits_[(answerRow_ - 1) * TextCols], TextCols, savedBitsUnderAnswer_.begin());
  std::copy_n(&printOf_[(answerRow_ - 1) * TextCols + (answerCol_ - 1)], answerLen_,
              savedPrintsUnderAnswer_.begin());
  row_ = answerRow_;
  col_ = answerCol_;
  ++print_;
  for (int i = 0; i < answerLen_; ++i) PutChar(answer[static_cast<std::size_t>(i)]);
}

// Works only directly after EchoAnswer: everything goes back to absolute positions, so a line feed
// that scrolls in between would restore it to the wrong row.
void Screen::EraseAnswer() {
  std::copy_n(savedUnderAnswer_.begin(), answerLen_,
              &cells_[(answerRow_ - 1) * TextCols + (answerCol_ - 1)]);
  const int rowPixels = CellPixels * SurfaceWidth;
  std::copy_n(savedPixelsUnderAnswer_.begin(), rowPixels, &pixels_[(answerRow_ - 1) * rowPixels]);
  std::copy_n(savedBitsUnderAnswer_.begin(), TextCols, &cellBits_[(answerRow_ - 1) * TextCols]);
  std::copy_n(savedPrintsUnderAnswer_.begin(), answerLen_,
              &printOf_[(answerRow_ - 1) * TextCols + (answerCol_ - 1)]);
  row_ = answerRow_;
  col_ = answerCol_;
}

void Screen::ClearMessageIfShown() {
  if (!messageShown_) return;
  messageShown_ = false;
  std::fill(cells_.begin() + (TextRows - 1) * TextCols, cells_.end(), Cell{' ', fg_, bg_});
  std::fill(printOf_.begin() + (TextRows - 1) * TextCols, printOf_.end(), 0);
}

void Screen::PrintPrompt(std::string_view prompt, bool questionMark) {
  // One print: the question mark belongs to its prompt.
  std::string text(prompt);
  if (questionMark) text += "? ";
  Print(text, false);
}

std::string Screen::AskText(std::string_view prompt, bool questionMark, bool lineFeed) {
  PrintPrompt(prompt, questionMark);
  const std::string answer = ReadAnswer();
  EchoAnswer(answer);
  if (lineFeed) LineFeed();
  return std::string(TrimBlanks(answer));
}

std::string Screen::AskStoredText(std::string_view prompt, bool questionMark, bool lineFeed) {
  PrintPrompt(prompt, questionMark);
  std::string answer;
  for (;;) {
    answer = ReadAnswer();
    EchoAnswer(answer);
    // A text may end up in a problem file, whose text items cannot hold a double quote or a
    // line end; a carriage return can reach here inside a line read from a pipe.
    const bool quote = answer.find('"') != std::string::npos;
    if (!quote && answer.find_first_of("\r\n") == std::string::npos) break;
    // The prompt is not printed again. EraseAnswer returns the cursor to the start of the answer
    // and Message leaves it there, so the next read takes place at the same spot.
    EraseAnswer();
    Message(quote ? "NO DOUBLE QUOTES IN A TEXT, PLEASE - TYPE IT AGAIN"
                  : "NO LINE ENDS IN A TEXT, PLEASE - TYPE IT AGAIN");
  }
  if (lineFeed) LineFeed();
  return std::string(TrimBlanks(answer));
}

float Screen::AskNumber(std::string_view prompt, bool questionMark, bool lineFeed) {
  PrintPrompt(prompt, questionMark);
  float value = 0;
  for (;;) {
    const std::string answer = ReadAnswer();
    EchoAnswer(answer);
    if (TrimBlanks(answer).empty()) break;
    if (const auto v = ParseNumber(answer)) {
      value = *v;
      break;
    }
    EraseAnswer();
    Message("NOT A NUMBER - TYPE IT AGAIN");
  }
  if (lineFeed) LineFeed();
  return value;
}

std::pair<float, float> Screen::AskTwoNumbers(std::string_view prompt, bool questionMark,
                                              bool lineFeed) {
  PrintPrompt(prompt, questionMark);
  std::pair<float, float> result{0, 0};
  for (;;) {
    const std::string answer = ReadAnswer();
    EchoAnswer(answer);
    if (TrimBlanks(answer).empty()) break;
    const std::size_t comma = answer.find(',');
    // Exactly one comma is accepted: "3,5" is split at index 1, while "3" and "1,2,3" fall through
    // to the refusal below.
    if (comma != std::string::npos && answer.find(',', comma + 1) == std::string::npos) {
      const std::string_view all(answer);
      const std::string_view a = TrimBlanks(all.substr(0, comma));
      const std::string_view b = TrimBlanks(all.substr(comma + 1));
      // An empty side counts as 0, so ",5" gives (0, 5) and "," gives (0, 0).
      const auto va = a.empty() ? std::optional<float>(0.0f) : ParseNumber(a);
      const auto vb = b.empty() ? std::optional<float>(0.0f) : ParseNumber(b);
      if (va && vb) {
        result = {*va, *vb};
        break;
      }
    }
    EraseAnswer();
    Message("TYPE TWO NUMBERS SEPARATED BY A COMMA, LIKE 3,5");
  }
  if (lineFeed) LineFeed();
  return result;
}

void Screen::Message(std::string_view text) {
  // The temporary string is complete before the assignment, which matters because Cls passes
  // message_ itself as `text`.
  message_ = std::string(text.substr(0, TextCols));
  // PutChar writes at the cursor, so the cursor is borrowed and put back. Filling up to column 80
  // covers a longer earlier message and leaves col_ at 81, but no character follows that would
  // wrap.
  const int saveRow = row_, saveCol = col_;
  row_ = TextRows;
  col_ = 1;
  ++print_;
  for (char ch : message_) PutChar(ch);
  while (col_ <= TextCols) PutChar(' ');
  row_ = saveRow;
  col_ = saveCol;
  messageShown_ = true;
}

void Screen::Pause(int idleCount) { front_->Pause(*this, std::max(idleCount, 0)); }

// --- Drawing ------------------------------------------------------------------------------------

void Screen::Plot(long x, long y, std::uint8_t bits) {
  if (x < 0 || x >= SurfaceWidth || y < 0 || y >= SurfaceHeight) return;
  // The bits are ORed, so a pixel where lines cross keeps both directions. Pixel (100, 50) also
  // marks cell 6 * 80 + 12 = 492, which is row 7, column 13.
  pixels_[y * SurfaceWidth + x] |= bits;
  cellBits_[(y / CellPixels) * TextCols + x / CellPixels] |= bits;
}

void Screen::HLine(long x1, long x2, long y) {
  if (!graphics_ || y < 0 || y >= SurfaceHeight) return;
  if (x1 > x2) std::swap(x1, x2);
  // Clipping keeps the loop to at most 640 steps, however far away the pen is. A line wholly
  // outside, say 700 to 900, becomes 700 to 639 and draws nothing.
  x1 = std::max(x1, 0L);
  x2 = std::min(x2, static_cast<long>(SurfaceWidth - 1));
  for (long x = x1; x <= x2; ++x) Plot(x, y, PixelHorizontal);
}

void Screen::VLine(long x, long y1, long y2) {
  if (!graphics_ || x < 0 || x >= SurfaceWidth) return;
  if (y1 > y2) std::swap(y1, y2);
  y1 = std::max(y1, 0L);
  y2 = std::min(y2, static_cast<long>(SurfaceHeight - 1));
  for (long y = y1; y <= y2; ++y) Plot(x, y, PixelVertical);
}

void Screen::PenTo(float x, float y) {
  penX_ = RoundPixel(x);
  penY_ = RoundPixel(y);
}

void Screen::Draw(std::string_view commands, std::initializer_list<float> values) {
  const float* nextValue = values.begin();
  std::size_t i = 0;
  // A semicolon separates commands just as a blank does.
  auto skipBlanks = [&] {
    while (i < commands.size() && (commands[i] == ' ' || commands[i] == ';')) ++i;
  };
  for (;;) {
    skipBlanks();
    if (i == commands.size()) break;
    // Clearing bit 0x20 maps "r" (0x72) to "R" (0x52).
    const char letter = static_cast<char>(commands[i] & ~0x20);  // upper case
    if (letter != 'R' && letter != 'L' && letter != 'U' && letter != 'D')
      throw std::invalid_argument("draw: unknown command in \"" + std::string(commands) + "\"");
    ++i;
    skipBlanks();
    long n = 0;
    if (i < commands.size() && commands[i] == '=') {
      ++i;
      if (nextValue == values.end())
        throw std::invalid_argument("draw: no value for \"=\" in \"" + std::string(commands) + "\"");
      // A negative length is allowed here as in the digits below: the line then runs the opposite
      // way.
      n = RoundPixel(*nextValue++);
    } else {
      bool negative = false;
      if (i < commands.size() && (commands[i] == '-' || commands[i] == '+'))
        negative = commands[i++] == '-';
      const std::size_t start = i;
      while (i < commands.size() && commands[i] >= '0' && commands[i] <= '9') {
        // Capped at every digit, so that a long run of digits cannot overflow.
        n = std::min(n * 10 + (commands[i] - '0'), PenLimit);
        ++i;
      }
      if (i == start)
        throw std::invalid_argument("draw: missing length in \"" + std::string(commands) + "\"");
      if (negative) n = -n;
    }
    // Each line is drawn from the old pen position before the pen moves: "R10" from x = 0 sets the
    // 11 pixels 0 to 10 and leaves the pen on 10. In text mode HLine and VLine return at once, but
    // the pen still moves.
    switch (letter) {
      case 'R': HLine(penX_, penX_ + n, penY_); penX_ = ClampPen(penX_ + n); break;
      case 'L': HLine(penX_, penX_ - n, penY_); penX_ = ClampPen(penX_ - n); break;
      case 'D': VLine(penX_, penY_, penY_ + n); penY_ = ClampPen(penY_ + n); break;
      default:  VLine(penX_, penY_, penY_ - n); penY_ = ClampPen(penY_ - n); break;
    }
  }
  if (nextValue != values.end())
    throw std::invalid_argument("draw: more values than \"=\" in \"" + std::string(commands) + "\"");
}

void Screen::PSet(int x, int y) {
  penX_ = ClampPen(x);
  penY_ = ClampPen(y);
  // A single point has no direction, so it gets both bits and shows as "+" in a blank cell.
  if (graphics_) Plot(penX_, penY_, PixelHorizontal | PixelVertical);
}

void Screen::Line(int x1, int y1, int x2, int y2) {
  // Straight lines take the clipped paths. A slanted one is walked point by point, and Plot drops
  // the points off the surface.
  if (y1 == y2) {
    HLine(x1, x2, y1);
  } else if (x1 == x2) {
    VLine(x1, y1, y2);
  } else if (graphics_) {
    // Bresenham; a line that runs more across than down counts as horizontal.
    const long dx = std::labs(static_cast<long>(x2) - x1), dy = -std::labs(static_cast<long>(y2) - y1);
    const long sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    const std::uint8_t bits = dx >= -dy ? PixelHorizontal : PixelVertical;
    // dy is negative, so err starts at the difference of the two distances. From (0, 0) to (4, 2),
    // dx = 4, dy = -2 and err = 2, and the loop plots (0,0), (1,1), (2,1), (3,2), (4,2).
    long x = x1, y = y1, err = dx + dy;
    for (;;) {
      Plot(x, y, bits);
      if (x == x2 && y == y2) break;
      const long e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
  }
  penX_ = ClampPen(x2);
  penY_ = ClampPen(y2);
}

// --- Hooks and state ----------------------------------------------------------------------------

void Screen::RunRecoveryHook() const {
  // Without a hook nothing runs; calling an empty std::function would throw.
  if (recoveryHook_) recoveryHook_();
}

char Screen::ShownChar(int row, int col) const {
  const char ch = At(row, col).ch;
  // A printed character takes precedence over lines; they show only in blank cells and only in
  // graphics mode.
  if (ch != ' ' || !graphics_) return ch;
  // The bits are gathered over the whole cell, so a horizontal and a vertical line that do not
  // touch still give "+".
  switch (CellLineBits(row, col)) {
    case PixelHorizontal: return '-';
    case PixelVertical: return '|';
    case PixelHorizontal | PixelVertical: return '+';
    default: return ' ';
  }
}

std::string Screen::RowText(int row) const {
  std::string s(TextCols, ' ');
  for (int c = 1; c <= TextCols; ++c) s[static_cast<std::size_t>(c - 1)] = ShownChar(row, c);
  // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole string is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::uint8_t Screen::CellLineBits(int row, int col) const {
  return cellBits_[(row - 1) * TextCols + (col - 1)];
}

}  // namespace mesa
