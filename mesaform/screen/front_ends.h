// The front ends of the one virtual screen and the factory that main calls: the transcript on
// standard streams (standard input not a terminal), the full-screen ncurses terminal, the
// browser page served on a loopback port, and the optional PNG pictures of the drawing surface
// added to any of them.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

#include "screen/screen.h"

namespace mesa {

struct ScreenOptions {
  // --png DIR: a picture DIR/frame-K.png of every answer asked on the drawing surface.
  std::optional<std::filesystem::path> pngDir;
  // --web PORT: the browser front end on 127.0.0.1:PORT (0: a free port) in place of the
  // terminal or the transcript.
  std::optional<int> webPort;
  // Called before every answer is read and every pause is shown, so that whoever watches the
  // dialogue can bring what is shown beside the screen up to date (Screen::ShowBeside).
  std::function<void()> beforeEachFrame;
};

// Chooses the front end: the browser page when asked, else the terminal when standard input and output are terminals, the
// transcript otherwise; adds the pictures when asked. Throws TerminalTooSmall (status 2), or a
// SessionEnd naming the folder or font when the pictures cannot be set up.
std::unique_ptr<Screen> OpenScreen(const ScreenOptions& options);

// Transcript: before reading each answer it writes "=== frame K text at R,C" (or "graphics")
// and the 25 rows (Screen::RowText), flushes, and reads one line of `in` (a trailing carriage
// return is dropped); end of input throws InputEnded. A pause writes "=== pause text" (or
// "graphics") and the 25 rows. The streams must outlive the front end.
std::unique_ptr<FrontEnd> MakeTranscriptFrontEnd(std::istream& in, std::ostream& out);

// Full-screen terminal on standard input and output (ncurses). Restores the terminal when
// destroyed or when the program exits. Throws TerminalTooSmall when it has fewer than 25 rows
// or 80 columns. Ctrl-C asks on row 25 whether to end without saving (EndRequested); SIGHUP and
// SIGTERM run the screen's recovery hook and end the session with Terminated.
std::unique_ptr<FrontEnd> MakeTerminalFrontEnd();

// Browser: listens on 127.0.0.1:`port` (0: a free port the system chooses), writes
// "mesaform: open http://127.0.0.1:PORT/?token=TOKEN" on `notice` and serves the page, its
// script and one WebSocket to requests that carry the token (a fresh one per start, see
// web_protocol.h for what is refused). ReadLine shows the frame on the page and waits for the
// answer typed there; the first page to connect is the user's, later ones are refused with the
// reason shown. Closing that page is the end of input: the screen's recovery hook runs, then the
// session ends with status 3. SIGINT, SIGHUP and SIGTERM run the hook and end it with
// Terminated. Throws SessionEnd (status 2) when the port cannot be listened on.
std::unique_ptr<FrontEnd> MakeWebFrontEnd(int port, std::ostream& notice);

// Wraps `inner`: before an answer is read on the drawing surface it writes dir/frame-K.png,
// the 640 x 200 surface and its text at 1280 x 960 pixels (K as in the transcript). Throws a
// SessionEnd when the folder cannot be created or the font cannot be loaded.
std::unique_ptr<FrontEnd> MakePngFrontEnd(std::unique_ptr<FrontEnd> inner,
                                          const std::filesystem::path& dir);

// Writes the picture of `screen` to `file` (1280 x 960, 8-bit grey). Throws a SessionEnd naming
// the file and the system's reason when it cannot be written.
void WriteScreenPng(const Screen& screen, const std::filesystem::path& file);

}  // namespace mesa
