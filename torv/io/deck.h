// The run of the analyser: the two channels and the name buffer that names their files, the
// fixed-column records of the input deck with their three defaults and the checks that refuse a
// deck the model cannot hold, and the order of the phases from the title record to the last page.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace torv {

// Numeric fields of the deck. All-blank reads as 0; blanks inside the field are ignored.
// Only digits, a sign, a decimal point and an exponent (E or D) are accepted, and a value
// that overflows its type is not a number. Without a point the digits are the whole number.
std::optional<int32_t> ParseIntegerField(std::string_view field);
std::optional<double> ParseRealField(std::string_view field);
std::optional<float> ParseSingleField(std::string_view field);  // rounded once, to float

// Device names accepted in place of file names (any letter case).
enum class DeviceName { None, Console, Printer };
DeviceName ClassifyName(std::string_view name);

// The file names of the two channels, taken from the command line or asked on the console.
// Names are separated by blanks or commas; a comma ends a name.
class NameBuffer {
 public:
  // commandTail: the words after the program name, options removed, joined by single blanks.
  explicit NameBuffer(std::string commandTail) : commandTail_(std::move(commandTail)) {}
  // The next name for channel 5 (deck) or 6 (report); asks with "UNIT c? " when the buffer is
  // empty. Throws RunError when standard input ends at the prompt.
  std::string Next(int channel);

 private:
  std::optional<std::string> TakeName();

  std::string commandTail_;
  bool commandLineUsed_ = false;
  bool filled_ = false;
  std::string buffer_;
  size_t pos_ = 0;
};

// The command line longer than this is never used as the name buffer.
inline constexpr size_t MaxCommandTail = 80;

struct Model;

// The names the two channels were connected to, as taken from the name buffer (device names
// as given), so that later outputs can refuse to overwrite either file.
struct RunFiles {
  std::string Deck;
  std::string Report;
};

// Called once the report is complete and closed, with the model holding every figure of the run.
using RunFinished = std::function<void(const Model&, const RunFiles&)>;

// The whole run: channels, deck, workload model, network, every report section, then finished
// (when given). Throws RunError with a message naming what and where; lines written before stay
// written.
void RunAnalysis(const std::string& commandTail, const RunFinished& finished = {});

class ReportWriter;

// How far AnalyseDeckText goes: the deck read into the model with its workload model complete,
// or every section of the run.
enum class DeckStage { ReadOnly, WholeRun };

// A deck held in memory, read and analysed as a run on files would be, the report written to
// report (normally a memory writer; not closed). label names the deck in the diagnostics.
// Throws RunError as RunAnalysis does.
void AnalyseDeckText(std::string_view text, const std::string& label, DeckStage stage, Model& m,
                     ReportWriter& report);

}  // namespace torv
