// The planner's one virtual screen: the 80 x 25 text grid with its colours and cursor, the
// 640 x 200 drawing surface with the pen, formatted printing and the line input that every
// dialogue uses. What the user sees and types goes through a FrontEnd (terminal, transcript,
// pictures); the dialogues only ever talk to a Screen.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "base/session_end.h"
#include "base/surface.h"

namespace mesa {

// Colour numbers of the 16-colour palette: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 white, 8..15 their bright forms.
inline constexpr int DefaultForeground = 7;
inline constexpr int DefaultBackground = 1;
inline constexpr int DefaultBorder = 4;

// One text cell. `ch` is a printable byte; control bytes are stored as '?'.
struct Cell {
  char ch = ' ';
  std::uint8_t fg = DefaultForeground;
  std::uint8_t bg = DefaultBackground;
  bool operator==(const Cell&) const = default;
};

// Bits of a surface pixel: how the line that set it ran. A cell's transcript and terminal
// character follows from the bits of its 64 pixels ("-", "|", "+").
inline constexpr std::uint8_t PixelHorizontal = 1;
inline constexpr std::uint8_t PixelVertical = 2;

// Standard input ended before the program did: "mesaform: input ended", exit status 3.
class InputEnded : public SessionEnd {
 public:
  InputEnded() : SessionEnd("mesaform: input ended", 3) {}
};

// The user confirmed, after Ctrl-C, that the planner is to end without saving (status 130).
class EndRequested : public SessionEnd {
 public:
  EndRequested() : SessionEnd("mesaform: ended without saving", 130) {}
};

// A hang-up or termination signal arrived; the recovery hook has already run. Status 128 + signal.
class Terminated : public SessionEnd {
 public:
  explicit Terminated(int signal)
      : SessionEnd("mesaform: ended by signal " + std::to_string(signal), 128 + signal) {}
};

// The terminal is smaller than 80 x 25 at start (status 2).
class TerminalTooSmall : public SessionEnd {
 public:
  TerminalTooSmall(int rows, int cols)
      : SessionEnd("mesaform: the terminal has " + std::to_string(rows) + " rows and " +
                       std::to_string(cols) + " columns; the planner needs at least 25 rows and 80 columns",
                   2) {}
};

class Screen;

// What a front end may show beside the screen: the drawing of the layout last shown (an SVG
// document) and the table of saved layouts (CSV with a header line). The screen layer carries
// them as text it never reads; whoever shows a layout pushes them.
enum class BesideKind { LayoutSvg, SavedTableCsv };

// How the virtual screen meets the user. A front end shows the Screen's state and reads lines;
// it never changes the Screen (the Screen echoes the answer itself).
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Shows `screen` and reads one line typed at its cursor. `frame` counts the answers asked
  // during the run, from 1. The line is returned without its line end.
  // Throws InputEnded when input ends, EndRequested or Terminated (terminal only).
  virtual std::string ReadLine(const Screen& screen, int frame) = 0;
  // Shows `screen` for a pause of `idleCount` idle counts (1000 ~ half a second), reading nothing.
  virtual void Pause(const Screen& screen, int idleCount) = 0;
  // Shows `text` beside the screen until the next text of the same kind; front ends without
  // room for it ignore it.
  virtual void ShowBeside(BesideKind, std::string_view) {}
};

class Screen {
 public:
  explicit Screen(std::unique_ptr<FrontEnd> frontEnd);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // --- Modes and colours -------------------------------------------------------------------
  // Text mode shows only the text grid; leaving graphics mode discards what was drawn.
  // Neither call clears the text.
  void SetTextMode();
  void SetGraphicsMode();
  bool GraphicsMode() const { return graphics_; }
  // Colours for the text printed from now on and for Cls; border < 0 keeps the border.
  void SetColors(int fg, int bg, int border = -1);
  int Border() const { return border_; }
  // Clears all 25 rows and the drawing surface and puts the cursor at (1, 1). A message shown
  // by Message() and not yet answered stays on row 25.
  void Cls();

  // --- Cursor -------------------------------------------------------------------------------
  // Positions are clamped to rows 1..25 and columns 1..80.
  void Locate(int row, int col);
  void Locate(int row, int col, bool cursorVisible, bool blockCursor = false);
  int Row() const { return row_; }
  // 1..80, or 81 right after a print into column 80: the next character then wraps.
  int Col() const { return col_; }
  bool CursorVisible() const { return cursorVisible_; }
  bool BlockCursor() const { return blockCursor_; }

  // --- Printing at the cursor ---------------------------------------------------------------
  // Text passing column 80 wraps to the next row; a line feed on row 24 scrolls rows 1..24 up
  // by one (the drawing too) and leaves row 25 alone; a line feed on row 25 returns to its
  // column 1. A '\n' in the text is a line feed. endLine = false continues on the same line.
  // On the drawing surface a printed character covers its whole cell, lines in it included.
  void Print(std::string_view text, bool endLine = true);
  // Locate(row, col), then Print(text, endLine).
  void PrintAt(int row, int col, std::string_view text, bool endLine = true);
  // The free number format (" 5 ", "-.25 ", " 1.234568E+07 "); a number that does not fit on
  // the rest of the row starts on the next one.
  void PrintNumber(float value, bool endLine = true);
  // Blanks up to column col - 1 (cursor at col), or to col of the next line when the cursor is
  // already past it; col < 1 counts as 1, col > 80 as 80.
  void Tab(int col);
  // n blanks at the cursor (continues the line).
  void Blanks(int n);
  // "#" formats ("###", "##.##", "#######.##" ...): rounded half away from zero to the shown
  // decimals, right-aligned, as wide as the format; too wide gives "%" and the number.
  void PrintUsing(std::string_view format, float value, bool endLine = true);
  // "\  \" formats: the text left-aligned, cut or padded to the width of the format.
  void PrintUsing(std::string_view format, std::string_view text, bool endLine = true);

  // --- Asking ---------------------------------------------------------------------------------
  // Prints the prompt, then "? " unless questionMark is false, reads one line at the cursor
  // (echoed where it was typed, up to the end of the row), then a line feed unless lineFeed is
  // false. An empty answer is "" or 0.
  // A text answer comes back without leading and trailing blanks.
  std::string AskText(std::string_view prompt, bool questionMark = true, bool lineFeed = true);
  // AskText for a text that the problem keeps and the files write (names, codes, product
  // identifiers): one holding a double quote or a carriage return, which no problem file can
  // hold, is refused like a bad number.
  std::string AskStoredText(std::string_view prompt, bool questionMark = true, bool lineFeed = true);
  // A number answer is digits with an optional sign, point and exponent ("12", "-.5", "1E3");
  // anything else (also "nan", "inf", hex, beyond the float range) is refused: the typed text is
  // erased, a short message goes to row 25 and the answer is read again at the same place.
  float AskNumber(std::string_view prompt, bool questionMark = true, bool lineFeed = true);
  // Two numbers typed as "3,5"; an empty answer gives (0, 0), one empty side gives 0 for it.
  // One number without a comma, or more than two, is refused like a non-number.
  std::pair<float, float> AskTwoNumbers(std::string_view prompt, bool questionMark = true,
                                        bool lineFeed = true);
  // A short message on row 25 (cut to 80 columns); it stays until the next answer has been read.
  void Message(std::string_view text);
  // Shows the screen without reading; 1000 idle counts are about half a second on the terminal.
  void Pause(int idleCount);

  // --- Drawing (graphics mode only: in text mode the pen moves but nothing is drawn; pixels
  // outside the surface are never drawn) -----------------------------------------------------
  // Pen position in surface pixels, (0, 0) top left, rounded to the nearest pixel. The pen may
  // stand outside the surface; only what lies on it is drawn.
  void PenTo(float x, float y);
  int PenX() const { return static_cast<int>(penX_); }
  int PenY() const { return static_cast<int>(penY_); }
  // Draw commands: "R90 D30 L90 U30" draws 90 pixels right, 30 down ... from the pen; a line
  // includes both its end points and the pen ends on the last one. "R=", "D=", "L=", "U=" take
  // their length from `values`, one value per "=" in order (rounded to the nearest pixel):
  //   scr.Draw("R= D= L= U=", {w, h, w, h});
  // Blanks between commands and between a letter and its number are ignored ("U 50"); letters
  // may be lower case. REQUIRES: a well-formed command string with as many values as "=";
  // otherwise std::invalid_argument.
  void Draw(std::string_view commands, std::initializer_list<float> values = {});
  // One pixel; and a straight line between two points (both ends included), pen left at the end.
  void PSet(int x, int y);
  void Line(int x1, int y1, int x2, int y2);

  // --- Hooks ------------------------------------------------------------------------------------
  // Called by the terminal front end on a hang-up or termination signal, before the session
  // ends with Terminated: main sets it to write the recovery file.
  void SetRecoveryHook(std::function<void()> hook) { recoveryHook_ = std::move(hook); }
  void RunRecoveryHook() const;
  // Hands `text` to the front end to show beside the screen (FrontEnd::ShowBeside).
  void ShowBeside(BesideKind what, std::string_view text) { front_->ShowBeside(what, text); }
  // --- State, for front ends and tests ----------------------------------------------------------
  const Cell& At(int row, int col) const { return cells_[(row - 1) * TextCols + (col - 1)]; }
  // Which print wrote the cell: the cells that one print, one echoed answer or one message wrote
  // share the number, so that a front end can tell two figures printed side by side from one.
  std::uint32_t PrintOf(int row, int col) const { return printOf_[(row - 1) * TextCols + (col - 1)]; }
  std::uint8_t PixelAt(int x, int y) const { return pixels_[y * SurfaceWidth + x]; }
  // What a cell shows in the transcript: its text, or on the drawing surface "-", "|" or "+"
  // where lines cross a blank cell.
  char ShownChar(int row, int col) const;
  // Row 1..25 as the transcript shows it, trailing blanks removed.
  std::string RowText(int row) const;
  // Line bits (PixelHorizontal | PixelVertical) of the cell's pixels.
  std::uint8_t CellLineBits(int row, int col) const;
  // Number of answers read so far (the transcript's frame number of the last one).
  int AnswersRead() const { return answers_; }
  // The front end itself, for benchmarks that show a frame without asking.
  FrontEnd& Front() { return *front_; }

 private:
  void PutChar(char ch);
  void LineFeed();
  void WrapIfPending();
  void Plot(long x, long y, std::uint8_t bits);
  void HLine(long x1, long x2, long y);
  void VLine(long x, long y1, long y2);
  void ClearSurface();
  void ClearCellPixels(int row, int col);
  void PrintPrompt(std::string_view prompt, bool questionMark);
  std::string ReadAnswer();
  void EchoAnswer(const std::string& answer);
  void EraseAnswer();
  void ClearMessageIfShown();

  std::unique_ptr<FrontEnd> front_;
  std::array<Cell, TextRows * TextCols> cells_{};
  std::array<std::uint8_t, SurfaceWidth * SurfaceHeight> pixels_{};
  std::array<std::uint8_t, TextRows * TextCols> cellBits_{};  // OR of each cell's pixels
  std::array<Cell, TextCols> savedUnderAnswer_{};
  std::array<std::uint32_t, TextRows * TextCols> printOf_{};  // see PrintOf
  std::array<std::uint32_t, TextCols> savedPrintsUnderAnswer_{};
  std::uint32_t print_ = 0;  // the number of the print under way
  std::array<std::uint8_t, CellPixels * SurfaceWidth> savedPixelsUnderAnswer_{};
  std::array<std::uint8_t, TextCols> savedBitsUnderAnswer_{};
  int answerRow_ = 1, answerCol_ = 1, answerLen_ = 0;
  int row_ = 1, col_ = 1;
  bool cursorVisible_ = false, blockCursor_ = false;
  bool graphics_ = false;
  std::uint8_t fg_ = DefaultForeground, bg_ = DefaultBackground;
  int border_ = DefaultBorder;
  long penX_ = 0, penY_ = 0;
  bool messageShown_ = false;
  std::string message_;
  int answers_ = 0;
  std::function<void()> recoveryHook_;
};

}  // namespace mesa
