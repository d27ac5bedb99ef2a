/*
 * Chooses one front end for the screen's input and output, then wraps it in optional layers and
 * hands ownership of the outermost to a new Screen.
 */
#include "screen/front_ends.h"

#include <iostream>
#include <unistd.h>

namespace mesa {
namespace {

class BeforeEachFrame : public FrontEnd {
 public:
  BeforeEachFrame(std::unique_ptr<FrontEnd> inner, std::function<void()> before)
      : inner_(std::move(inner)), before_(std::move(before)) {}
  std::string ReadLine(const Screen& screen, int frame) override {
    before_();
    return inner_->ReadLine(screen, frame);
  }
  void Pause(const Screen& screen, int idleCount) override {
    before_();
    inner_->Pause(screen, idleCount);
  }
  void ShowBeside(BesideKind what, std::string_view text) override { inner_->ShowBeside(what, text); }

 private:
  std::unique_ptr<FrontEnd> inner_;
  std::function<void()> before_;
};

}  // namespace

std::unique_ptr<Screen> OpenScreen(const ScreenOptions& options) {
  std::unique_ptr<FrontEnd> front;
  // A web port wins even at a terminal; if either stdin or stdout is redirected, the transcript is
  // used.
  if (options.webPort)
    front = MakeWebFrontEnd(*options.webPort, std::cerr);
  else if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO))
    front = MakeTerminalFrontEnd();
  else
    front = MakeTranscriptFrontEnd(std::cin, std::cout);
  if (options.pngDir) front = MakePngFrontEnd(std::move(front), *options.pngDir);
  // Wrapped last, so the callback runs before the PNG layer gets the call; an empty function adds
  // no layer, so before_ is callable.
  if (options.beforeEachFrame) front = std::make_unique<BeforeEachFrame>(std::move(front), options.beforeEachFrame);
  return std::make_unique<Screen>(std::move(front));
}

}  // namespace mesa
