// Terminal front end: the virtual screen in a full-screen ncurses session. Only cells that
// changed since the last refresh are sent; the drawing surface is shown cell by cell with
// box-drawing characters, and, where the terminal answered at the start that it knows the kitty
// graphics protocol, its picture is laid over those cells but for the row of the answer.
// Signals only set flags; they are acted on while input is awaited, which is the only time the
// planner waits.
#include <curses.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "screen/cell_map.h"
#include "screen/front_ends.h"
#include "screen/picture.h"
#include "screen/terminal_pixels.h"

namespace mesa {
namespace {

volatile std::sig_atomic_t pendingEndSignal = 0;   // SIGHUP or SIGTERM
volatile std::sig_atomic_t pendingInterrupt = 0;   // SIGINT sent from outside (Ctrl-C is a key)

extern "C" void OnEndSignal(int sig) { pendingEndSignal = sig; }
extern "C" void OnInterrupt(int) { pendingInterrupt = 1; }

// How often the input wait looks at the signal flags, in milliseconds.
constexpr int PollMillis = 100;

// How long the start waits for the terminal's answer to the pixel query, in milliseconds; a
// terminal that answers at all answers the device attributes at once.
constexpr int PixelQueryMillis = 300;
constexpr int PictureId = 1;

// Box glyphs by their arms where the terminal can show Unicode; otherwise the nearest line
// drawing character of the terminal's own set (a half line becomes a whole one).
const cchar_t* AcsGlyph(std::uint8_t arms) {
  switch (arms) {
    case ArmLeft | ArmRight: return WACS_HLINE;
    case ArmUp | ArmDown: return WACS_VLINE;
    case ArmRight | ArmDown: return WACS_ULCORNER;
    case ArmLeft | ArmDown: return WACS_URCORNER;
    case ArmRight | ArmUp: return WACS_LLCORNER;
    case ArmLeft | ArmUp: return WACS_LRCORNER;
    case ArmLeft | ArmRight | ArmDown: return WACS_TTEE;
    case ArmLeft | ArmRight | ArmUp: return WACS_BTEE;
    case ArmUp | ArmDown | ArmRight: return WACS_LTEE;
    case ArmUp | ArmDown | ArmLeft: return WACS_RTEE;
    case ArmLeft: case ArmRight: return WACS_HLINE;
    case ArmUp: case ArmDown: return WACS_VLINE;
    default: return WACS_PLUS;
  }
}

// The palette's colour numbers in curses order (blue is 1 there, 4 in curses).
constexpr std::array<short, 8> CursesColor = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TerminalFrontEnd;
TerminalFrontEnd* activeTerminal = nullptr;
extern "C" void RestoreTerminalAtExit();

class TerminalFrontEnd : public FrontEnd {
 public:
  TerminalFrontEnd() {
    std::setlocale(LC_CTYPE, "");  // only the character set: numbers stay locale-free
    std::string typed;
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
      const PixelAnswer answer = AskPixelSupport(STDIN_FILENO, STDOUT_FILENO, PixelQueryMillis);
      pixels_ = answer.kitty;
      typed = answer.typed;
    }
    term_ = newterm(nullptr, stdout, stdin);
    if (term_ == nullptr) throw SessionEnd("mesaform: cannot use this terminal (check TERM)", 2);
    active_ = true;
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    if (rows < TextRows || cols < TextCols) {
      Restore();
      throw TerminalTooSmall(rows, cols);
    }
    raw();  // Ctrl-C arrives as a key, asked about on row 25
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    wtimeout(stdscr, PollMillis);
    // Keys typed while the terminal was asked are read first, in the order typed.
    for (auto k = typed.rbegin(); k != typed.rend(); ++k) ungetch(static_cast<unsigned char>(*k));
    if (has_colors()) {
      start_color();
      colors_ = true;
    }
    unicode_ = MB_CUR_MAX > 1;
    InstallSignals();
    activeTerminal = this;
    static bool registered = false;
    if (!registered) registered = std::atexit(RestoreTerminalAtExit) == 0;
    Invalidate();
  }

  ~TerminalFrontEnd() override { Restore(); }

  void Restore() {
    if (!active_) return;
    active_ = false;
    if (pictureSent_) SendPixels(KittyDelete(PictureId, true));
    curs_set(1);
    endwin();
    if (term_ != nullptr) delscreen(term_);
    term_ = nullptr;
    if (signalsInstalled_) {
      sigaction(SIGHUP, &oldHup_, nullptr);
      sigaction(SIGTERM, &oldTerm_, nullptr);
      sigaction(SIGINT, &oldInt_, nullptr);
      signalsInstalled_ = false;
    }
    if (activeTerminal == this) activeTerminal = nullptr;
  }

  std::string ReadLine(const Screen& screen, int) override {
    const int row = screen.Row(), col = screen.Col();
    const int room = TextCols - col + 1;
    std::string line;
    Render(screen);
    pixelsCurrent_ = false;
    for (;;) {
      ShowTyped(screen, row, col, line);
      move(row - 1, col - 1 + static_cast<int>(line.size()) - (static_cast<int>(line.size()) == room ? 1 : 0));
      curs_set(screen.BlockCursor() ? 2 : 1);
      refresh();
      ShowPixels(screen, row);
      const int key = Key(screen);
      if (key == ERR) continue;
      if (key == KEY_RESIZE) {
        Resized(screen);
        continue;
      }
      if (key == '\r' || key == '\n' || key == KEY_ENTER) return line;
      if (key == KEY_BACKSPACE || key == 127 || key == 8) {
        if (!line.empty()) {
          line.pop_back();
          shadow_[Index(row, col + static_cast<int>(line.size()))] = Unknown;
          Render(screen);
        }
      } else if (key == 21) {  // Ctrl-U: take back the whole line
        for (std::size_t i = 0; i < line.size(); ++i) shadow_[Index(row, col + static_cast<int>(i))] = Unknown;
        line.clear();
        Render(screen);
      } else if (key == 3) {
        ConfirmEnd(screen);
      } else if (key == 4 && line.empty()) {
        throw InputEnded();
      } else if (key >= 32 && key < 127 && static_cast<int>(line.size()) < room) {
        line.push_back(static_cast<char>(key));
      }
    }
  }

  void Pause(const Screen& screen, int idleCount) override {
    Render(screen);
    PlaceCursor(screen);
    refresh();
    pixelsCurrent_ = false;
    ShowPixels(screen, 0);
    for (int left = idleCount / 2; left > 0; left -= PollMillis) {  // 1000 counts ~ 500 ms
      napms(std::min(left, PollMillis));
      CheckSignals(screen);
    }
  }

 private:
  static constexpr std::uint32_t Unknown = 0xffffffffu;

  static int Index(int row, int col) { return (row - 1) * TextCols + (col - 1); }

  void InstallSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: the input wait notices the flag at once
    sigaction(SIGHUP, &sa, &oldHup_);
    sigaction(SIGTERM, &sa, &oldTerm_);
    sa.sa_handler = OnInterrupt;
    sigaction(SIGINT, &sa, &oldInt_);
    signalsInstalled_ = true;
  }

  void CheckSignals(const Screen& screen) {
    if (pendingEndSignal != 0) {
      const int sig = pendingEndSignal;
      pendingEndSignal = 0;
      screen.RunRecoveryHook();
      throw Terminated(sig);
    }
    if (pendingInterrupt != 0) {
      pendingInterrupt = 0;
      ConfirmEnd(screen);
    }
  }

  // The next key, or ERR after a quiet poll interval; signals are acted on here.
  int Key(const Screen& screen) {
    const int key = getch();
    CheckSignals(screen);
    return key;
  }

  // Ctrl-C: asks on row 25; "Y" ends the session without saving, anything else goes on.
  void ConfirmEnd(const Screen& screen) {
    static constexpr char question[] = "END THE PLANNER WITHOUT SAVING (Y/N)? ";
    HidePixels();  // the question is text on row 25
    attrset(Attr(DefaultForeground, 4));
    mvhline(TextRows - 1, 0, ' ', TextCols);
    mvaddstr(TextRows - 1, 0, question);
    for (int c = 1; c <= TextCols; ++c) shadow_[Index(TextRows, c)] = Unknown;
    curs_set(1);
    refresh();
    for (;;) {
      const int key = Key(screen);
      if (key == ERR) continue;
      if (key == KEY_RESIZE) {
        Resized(screen);
        continue;
      }
      if (key == 'y' || key == 'Y') throw EndRequested();
      break;
    }
    Render(screen);
    pixelsCurrent_ = false;  // the picture goes back at the next refresh of an answer
  }

  void Resized(const Screen& screen) {
    for (;;) {
      int rows = 0, cols = 0;
      getmaxyx(stdscr, rows, cols);
      if (rows >= TextRows && cols >= TextCols) break;
      attrset(A_NORMAL);
      erase();
      mvaddnstr(0, 0, "TERMINAL TOO SMALL: THE PLANNER NEEDS 80 COLUMNS AND 25 ROWS", cols);
      refresh();
      int key;
      do key = Key(screen);
      while (key != KEY_RESIZE);
    }
    Invalidate();
    Render(screen);
  }

  void Invalidate() {
    shadow_.fill(Unknown);
    pixelsCurrent_ = false;
    placedRow_ = -1;  // a cleared terminal shows no picture
    borderShown_ = -1;
    clearok(stdscr, TRUE);
  }

  attr_t Attr(int fg, int bg) {
    if (!colors_) return (fg == 0 && bg != 0) ? A_REVERSE : A_NORMAL;
    attr_t extra = A_NORMAL;
    short cf = CursesColor[static_cast<std::size_t>(fg & 7)];
    short cb = CursesColor[static_cast<std::size_t>(bg & 7)];
    if (fg >= 8) {
      if (COLORS >= 16) cf = static_cast<short>(cf + 8);
      else extra = A_BOLD;
    }
    if (bg >= 8 && COLORS >= 16) cb = static_cast<short>(cb + 8);
    short& pair = pairs_[static_cast<std::size_t>(fg * 16 + bg)];
    if (pair == 0) {
      if (nextPair_ >= COLOR_PAIRS) return extra;
      pair = static_cast<short>(nextPair_++);
      init_pair(pair, cf, cb);
    }
    return COLOR_PAIR(pair) | extra;
  }

  // Sends the cells that differ from what the terminal shows.
  void Render(const Screen& screen) {
    MapScreenCells(screen, shown_);
    for (int r = 1; r <= TextRows; ++r) {
      for (int c = 1; c <= TextCols; ++c) {
        const ShownCell& cell = ShownAt(shown_, r, c);
        unsigned char ch = static_cast<unsigned char>(cell.ch);
        if (ch >= 127) ch = '?';
        const std::uint32_t key = static_cast<std::uint32_t>(ch) << 16 | static_cast<std::uint32_t>(cell.arms) << 12 |
                                  static_cast<std::uint32_t>(cell.underline) << 8 |
                                  static_cast<std::uint32_t>((cell.fg & 15) << 4 | (cell.bg & 15));
        std::uint32_t& shownKey = shadow_[Index(r, c)];
        if (shownKey == key) continue;
        shownKey = key;
        const attr_t attr = Attr(cell.fg, cell.bg) | (cell.underline ? A_UNDERLINE : A_NORMAL);
        attrset(attr);
        if (cell.arms != 0) {
          if (unicode_) {
            const wchar_t wide[2] = {static_cast<wchar_t>(BoxGlyph(cell.arms)), L'\0'};
            cchar_t glyph;
            setcchar(&glyph, wide, attr, 0, nullptr);
            mvadd_wch(r - 1, c - 1, &glyph);
          } else {
            mvadd_wch(r - 1, c - 1, AcsGlyph(cell.arms));
          }
        } else {
          // In the bottom-right corner curses reports that the cursor cannot advance; the
          // character is written all the same.
          mvaddch(r - 1, c - 1, static_cast<chtype>(ch));
        }
      }
    }
    if (borderShown_ != screen.Border()) {
      borderShown_ = screen.Border();
      attrset(Attr(borderShown_, borderShown_));
      for (int r = 0; r < LINES; ++r)
        for (int c = (r < TextRows ? TextCols : 0); c < COLS; ++c) mvaddch(r, c, ' ');
    }
  }

  void ShowTyped(const Screen& screen, int row, int col, const std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const int c = col + static_cast<int>(i);
      const Cell& cell = screen.At(row, c);
      const int fg = screen.GraphicsMode() ? 7 : cell.fg, bg = screen.GraphicsMode() ? 0 : cell.bg;
      attrset(Attr(fg, bg));
      mvaddch(row - 1, c - 1, static_cast<chtype>(static_cast<unsigned char>(line[i])));
      shadow_[Index(row, c)] = Unknown;  // the model does not hold the typed text yet
    }
  }

  // The picture of a drawing-surface frame over its cells, all rows but `answerRow` (0: all
  // rows), sent again only when it changed; a text frame takes it off. A picture that cannot be
  // painted (no font) ends the pixels, never the text.
  void ShowPixels(const Screen& screen, int answerRow) {
    if (!pixels_ || pixelsCurrent_) return;
    pixelsCurrent_ = true;
    if (!screen.GraphicsMode()) {
      HidePixels();
      return;
    }
    std::string out;
    try {
      std::vector<std::uint8_t> picture = PaintPicture(screen);
      if (!pictureSent_ || picture != picture_) {
        // A new picture replaces the old one whole: the old image and its placements go first.
        if (pictureSent_) out = KittyDelete(PictureId, true);
        out += KittyTransmitPng(EncodePicturePng(picture), PictureId);
        picture_ = std::move(picture);
        pictureSent_ = true;
        placedRow_ = -1;
      }
    } catch (const SessionEnd&) {
      HidePixels();
      pixels_ = false;
      return;
    }
    if (placedRow_ == answerRow && out.empty()) return;
    out += KittyDelete(PictureId, false);
    out += "\x1b" "7";  // the cursor is put back where curses left it
    if (answerRow > 1)
      out += "\x1b[1;1H" + KittyPlace(PictureId, 1, PictureWidth, 0, PictureRowOfTextRow(answerRow), answerRow - 1);
    if (answerRow < TextRows) {
      const int from = answerRow + 1, top = PictureRowOfTextRow(from);
      out += "\x1b[" + std::to_string(from) + ";1H" +
             KittyPlace(PictureId, 2, PictureWidth, top, PictureHeight - top, TextRows - answerRow);
    }
    out += "\x1b" "8";
    SendPixels(out);
    placedRow_ = answerRow;
  }

  void HidePixels() {
    if (placedRow_ < 0) return;
    SendPixels(KittyDelete(PictureId, false));
    placedRow_ = -1;
  }

  // Straight to the terminal, after what curses has sent.
  static void SendPixels(std::string_view bytes) {
    std::fflush(stdout);
    while (!bytes.empty()) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void PlaceCursor(const Screen& screen) {
    move(screen.Row() - 1, std::min(screen.Col(), TextCols) - 1);
    curs_set(screen.CursorVisible() ? (screen.BlockCursor() ? 2 : 1) : 0);
  }

  SCREEN* term_ = nullptr;
  bool active_ = false;
  bool colors_ = false;
  bool signalsInstalled_ = false;
  struct sigaction oldHup_ {}, oldTerm_ {}, oldInt_ {};
  std::array<std::uint32_t, TextRows * TextCols> shadow_{};
  ShownCells shown_{};
  bool unicode_ = false;
  std::array<short, 256> pairs_{};
  int nextPair_ = 1;
  int borderShown_ = -1;
  bool pixels_ = false;          // the terminal said it shows kitty pictures
  bool pictureSent_ = false;
  bool pixelsCurrent_ = false;   // the picture is up to date for the frame being shown
  int placedRow_ = -1;           // the answer row the picture leaves out, -1: none shown
  std::vector<std::uint8_t> picture_;

};

extern "C" void RestoreTerminalAtExit() {
  if (activeTerminal != nullptr) activeTerminal->Restore();
}

}  // namespace

std::unique_ptr<FrontEnd> MakeTerminalFrontEnd() { return std::make_unique<TerminalFrontEnd>(); }

}  // namespace mesa
