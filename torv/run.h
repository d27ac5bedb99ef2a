// One run of the analyser: the names of the two channels, the deck read and parsed, the network
// solved, every report section, then the outputs the options ask for after the report. Lines
// written to the report before a failure stay written.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torv {

struct Model;
class ReportWriter;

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

// The outputs after the report.
struct RunOptions {
  std::optional<std::string> Json;  // --json FILE
  std::optional<std::string> Plot;  // --plot FILE.svg
  bool Verify = false;              // --verify
};

// What became of them: every output is tried, and a failure to write one is kept here (the
// report already written stays as it is).
struct RunOutcome {
  std::vector<std::string> OutputFailures;
  bool VerifyFailed = false;
};

// RunAnalysis, then the outputs of options: the JSON document and the SVG plot written, the
// rate-reach lines and the checks of --verify on the console.
RunOutcome RunWithOutputs(const std::string& commandTail, const RunOptions& options);

// How far AnalyseDeckText goes: the deck read into the model with its workload model complete,
// or every section of the run.
enum class DeckStage { ReadOnly, WholeRun };

// A deck held in memory, read and analysed as a run on files would be, the report written to
// report (normally a memory writer; not closed). label names the deck in the diagnostics.
// Throws RunError as RunAnalysis does.
void AnalyseDeckText(std::string_view text, const std::string& label, DeckStage stage, Model& m,
                     ReportWriter& report);

}  // namespace torv
