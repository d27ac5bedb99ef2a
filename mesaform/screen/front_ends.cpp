#include "screen/front_ends.h"

#include <iostream>
#include <unistd.h>

namespace mesa {

std::unique_ptr<Screen> OpenScreen(const ScreenOptions& options) {
  std::unique_ptr<FrontEnd> front;
  if (options.webPort)
    front = MakeWebFrontEnd(*options.webPort, std::cerr);
  else if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO))
    front = MakeTerminalFrontEnd();
  else
    front = MakeTranscriptFrontEnd(std::cin, std::cout);
  if (options.pngDir) front = MakePngFrontEnd(std::move(front), *options.pngDir);
  return std::make_unique<Screen>(std::move(front));
}

}  // namespace mesa
