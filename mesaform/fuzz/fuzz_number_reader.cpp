// Fuzz target: the free-format number reader of the planner's answers, alone and behind the
// screen's questions. ParseNumber takes exactly the number syntax (sign, digits with a point,
// exponent, blanks around) and gives the float nearest the value, as strtof does; anything else,
// and values beyond the float range, give no value. Every line of the input is also typed as the
// answer to a number question, a two-number question and a text question: each question ends with
// a finite number or a text that a problem file can hold, with the screen's cursor on the grid.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "base/number_format.h"
#include "screen/screen.h"

using mesa_fuzz::Check;

namespace {

std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

bool OnlyNumberCharacters(std::string_view t) {
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) return false;
  return true;
}

void CheckParse(std::string_view text) {
  const std::optional<float> v = mesa::ParseNumber(text);
  const std::string body(TrimBlanks(text));
  char* end = nullptr;
  errno = 0;
  const float ref = std::strtof(body.c_str(), &end);
  const bool refWhole = !body.empty() && end == body.c_str() + body.size() && body.find('\0') == std::string::npos;
  if (v) {
    Check(std::isfinite(*v), "a number that is not finite");
    Check(OnlyNumberCharacters(body), "took a number with other characters: " + body);
    Check(refWhole, "took a text that strtof does not read whole: " + body);
    Check(*v == ref, "read " + body + " as " + mesa::PlainNumber(*v) + ", not " + mesa::PlainNumber(ref));
    // The number's own printed forms read back to the same value within their 7 digits.
    for (const std::string& shown : {mesa::PlainNumber(*v), mesa::FreeNumber(*v)}) {
      const std::optional<float> back = mesa::ParseNumber(shown);
      Check(back.has_value(), "the printed form \"" + shown + "\" does not read back");
      Check(std::fabs(*back - *v) <= 1e-6f * std::fabs(*v), "\"" + shown + "\" reads back as another value");
    }
    return;
  }
  // Refused: then it is not a finite number in range that strtof reads whole from these characters.
  if (refWhole && OnlyNumberCharacters(body) && errno != ERANGE && std::isfinite(ref) &&
      body.find_first_of("0123456789") != std::string::npos) {
    // strtof also takes "1e" as 1 (stopping before the "e"); refWhole rules that out, so this is a
    // number of the screen's syntax.
    Check(false, "refused the number " + body);
  }
}

// Types the lines of the input, one per answer; ends the question with InputEnded after the last.
class ScriptedKeyboard : public mesa::FrontEnd {
 public:
  explicit ScriptedKeyboard(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::string ReadLine(const mesa::Screen& scr, int) override {
    Check(scr.Row() >= 1 && scr.Row() <= mesa::TextRows && scr.Col() >= 1 && scr.Col() <= mesa::TextCols,
          "an answer read off the grid at " + std::to_string(scr.Row()) + "," + std::to_string(scr.Col()));
    if (next_ >= lines_.size()) throw mesa::InputEnded();
    return lines_[next_++];
  }
  void Pause(const mesa::Screen&, int) override {}

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

template <typename Ask>
void AskAll(const std::vector<std::string>& lines, Ask ask) {
  mesa::Screen scr(std::make_unique<ScriptedKeyboard>(lines));
  try {
    for (int q = 0; q < 64; ++q) {
      // Questions near the end of the row and of the scrolled rows, where echo and wrap meet.
      scr.Locate(q % 2 == 0 ? 24 : 5, q % 3 == 0 ? 75 : 5);
      ask(scr);
      Check(scr.Row() >= 1 && scr.Row() <= mesa::TextRows, "cursor off the grid after an answer");
    }
  } catch (const mesa::InputEnded&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckParse(text);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size() && lines.size() < 64;) {
    const std::size_t nl = text.find('\n', start);
    const std::size_t stop = nl == std::string_view::npos ? text.size() : nl;
    lines.emplace_back(text.substr(start, stop - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  for (const std::string& line : lines) CheckParse(line);

  AskAll(lines, [](mesa::Screen& scr) {
    const float v = scr.AskNumber("NUMBER");
    Check(std::isfinite(v), "AskNumber gave a value that is not finite");
  });
  AskAll(lines, [](mesa::Screen& scr) {
    const auto [a, b] = scr.AskTwoNumbers("ROW,COLUMN ");
    Check(std::isfinite(a) && std::isfinite(b), "AskTwoNumbers gave a value that is not finite");
  });
  AskAll(lines, [](mesa::Screen& scr) {
    const std::string t = scr.AskStoredText("NAME", true, false);
    Check(mesa::FitsTextItem(t), "AskText gave a text that no problem file can hold: " + t);
    Check(t == TrimBlanks(t), "AskText kept blanks around the text");
  });
  return 0;
}
