// One run of the analyser: the names of the two channels, the deck read and parsed, the network
// solved, every report section, then the outputs the options ask for after the report. Lines
// written to the report before a failure stay written.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/sweep.h"
#include "io/model_input.h"

namespace torv {

struct Model;
class ReportWriter;

// The names the two channels were connected to, as taken from the name buffer (device names
// as given), so that later outputs can refuse to overwrite either file; and what was read.
struct RunFiles {
  std::string Deck;  // the deck, or the model document read in its place
  std::string Report;
  std::string DeckText;  // the deck as read (none from a model document)
  ModelInput Read;       // the records of the deck or the document, as --write-model writes them
};

// An option that does not fit the deck (a sweep or a design file naming what it does not have):
// the run stops before its report is put in place, and main exits with status 2.
class OptionRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Called once the deck is read, before the report is complete: may throw OptionRefused.
using DeckChecked = std::function<void(const Model&)>;

// Called once the report is complete and closed, with the model holding every figure of the run.
using RunFinished = std::function<void(const Model&, const RunFiles&)>;

// The whole run: channels, deck, workload model, network, every report section, then finished
// (when given). Throws RunError with a message naming what and where; lines written before stay
// written. With modelFile the model is read from that model document in place of the deck, and
// the names of commandTail are the report's: the document is read and checked, and the model
// built from it, before the report's name is taken, so a refused document leaves no report.
void RunAnalysis(const std::string& commandTail, const RunFinished& finished = {}, const DeckChecked& checked = {},
                 const std::optional<std::string>& modelFile = std::nullopt);

// The outputs after the report.
struct RunOptions {
  std::optional<std::string> Json;  // --json FILE
  std::optional<std::string> Plot;  // --plot FILE.svg
  bool Verify = false;              // --verify
  std::vector<SweepAxis> Sweeps;       // --sweep PARAM=VALUES, read and checked as text
  std::optional<std::string> SweepCsv;  // --sweep-csv FILE
  std::optional<std::string> Design;    // --design FILE.json
  double DesignSeconds = 10.0;          // --seconds S
  std::optional<std::string> DesignDeck;  // --design-deck FILE
  std::optional<std::string> Model;       // --model FILE.json, read in place of the deck
  std::optional<std::string> WriteModel;  // --write-model FILE.json
};

// What became of them: every output is tried, and a failure to write one is kept here (the
// report already written stays as it is).
struct RunOutcome {
  std::vector<std::string> OutputFailures;
  bool VerifyFailed = false;
  std::string AfterStop;       // the sweep table and the design, for after the end-of-run message
  std::string DesignNotFound;  // why no configuration reaches the target (exit 1), or empty
};

// RunAnalysis, then the outputs of options: the model document, the JSON document and the SVG
// plot written, the rate-reach lines and the checks of --verify on the console.
RunOutcome RunWithOutputs(const std::string& commandTail, const RunOptions& options);

// How far AnalyseDeckText goes: the deck read into the model with its workload model complete,
// or every section of the run.
enum class DeckStage { ReadOnly, WholeRun };

// A deck held in memory, read and analysed as a run on files would be, the report written to
// report (normally a memory writer; not closed), what the deck gives in read when given. label
// names the deck in the diagnostics. Throws RunError as RunAnalysis does.
void AnalyseDeckText(std::string_view text, const std::string& label, DeckStage stage, Model& m,
                     ReportWriter& report, ModelInput* read = nullptr);

}  // namespace torv
