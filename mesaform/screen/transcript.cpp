// Transcript front end: the screen as plain text frames on a stream, answers read line by line,
// so that a script or a test can drive the planner through a pipe.
#include <istream>
#include <ostream>
#include <string>

#include "screen/front_ends.h"

namespace mesa {
namespace {

class TranscriptFrontEnd : public FrontEnd {
 public:
  TranscriptFrontEnd(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  std::string ReadLine(const Screen& screen, int frame) override {
    text_.clear();
    text_ += "=== frame ";
    text_ += std::to_string(frame);
    text_ += screen.GraphicsMode() ? " graphics at " : " text at ";
    text_ += std::to_string(screen.Row());
    text_ += ',';
    text_ += std::to_string(screen.Col());
    text_ += '\n';
    AppendRows(screen);
    Send();
    std::string line;
    if (!std::getline(in_, line)) throw InputEnded();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

  void Pause(const Screen& screen, int) override {
    text_.assign(screen.GraphicsMode() ? "=== pause graphics\n" : "=== pause text\n");
    AppendRows(screen);
    Send();
  }

 private:
  // A driver that cannot see the frames must not have answers read on its behalf.
  void Send() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    out_.flush();
    if (!out_) throw SessionEnd("mesaform: cannot write the transcript", 1);
  }

  void AppendRows(const Screen& screen) {
    for (int r = 1; r <= TextRows; ++r) {
      text_ += screen.RowText(r);
      text_ += '\n';
    }
  }

  std::istream& in_;
  std::ostream& out_;
  std::string text_;  // one frame, written at once
};

}  // namespace

std::unique_ptr<FrontEnd> MakeTranscriptFrontEnd(std::istream& in, std::ostream& out) {
  return std::make_unique<TranscriptFrontEnd>(in, out);
}

}  // namespace mesa
