#include "run.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include <chrono>

#include "core/bounds.h"
#include "core/design.h"
#include "core/length_increment.h"
#include "core/model.h"
#include "core/network.h"
#include "core/results.h"
#include "core/sensitivity.h"
#include "core/verify.h"
#include "core/zeroed_workspace.h"
#include "io/channels.h"
#include "io/deck.h"
#include "io/json.h"
#include "io/model_json.h"
#include "io/names.h"
#include "io/output_file.h"
#include "io/plot.h"
#include "io/report.h"
#include "io/run_error.h"
#include "io/what_if.h"

namespace torv {

namespace {

// Every section after the product phase, from the input data summary to the sensitivity pages.
void AnalyseModel(const std::string& label, Model& m, ReportWriter& report) {
  if (m.InputSummaryFlag != 1) WriteInputSummary(report, m);

  SolveModelNetwork(m);
  if (m.Network.Status != SolveStatus::Ok)
    throw RunError(label +
                   ": the station workloads span too wide a range for the network to be solved "
                   "(normalisation constants beyond double precision)");
  ComputeSystemMeasures(m);
  WriteSystemMeasures(report, m);

  if (m.StationDetailLevel >= 2) {
    FunctionsOfN f;
    ComputeFunctionsOfN(m, f);
    WriteFunctionsOfN(report, m, f);
  }
  if (m.StationDetailLevel == 1) WriteStationTable(report, m);

  if (m.StationDetailLevel >= 2 || m.SensitivityFlag != 0) {
    const ZeroedWorkspace<RunFigures> figures;
    CollectStationMeasures(m, *figures);
    if (m.StationDetailLevel >= 2) {
      for (int32_t k = 0; k < figures->StationCount; ++k) {
        const StationFigures& s = figures->Stations[static_cast<size_t>(k)];
        WriteStationPage(report, m, s.Station, s.Measures);
      }
    }
  }
  if (m.SensitivityFlag != 0) {
    const auto tables = std::make_unique<SensitivityTables>();
    ComputeSensitivity(m, *tables);
    WriteSensitivity(report, m, *tables);
  }
}

// Fractions read from a deck (.3, .3, .4) add up to 1 within a few units of the last place.
constexpr double FractionSumTolerance = 1e-9;

// A mix whose fractions do not add up to 1 is analysed as given, and said so on standard error.
void WarnAboutTheMix(const Model& m) {
  if (m.ProductTypeCount == 0) return;
  const double sum = ProductionFractionSum(m);
  if (std::fabs(sum - 1.0) <= FractionSumTolerance) return;
  std::fflush(stdout);
  std::fprintf(stderr,
               "torv: warning: the desired fractions of production add up to %.6g, not 1; they are used as "
               "given, so the rates of the product types do not add up to the production rate\n",
               sum);
}

// The model document of --model: read and checked whole, and the model built from it once into a
// scratch model, so that everything it could be refused for comes before the report is opened.
// Returns the title as the banner prints it.
std::string ReadModelDocument(const std::string& name, DeckInput& input, ModelInput& read) {
  input = ReadInputFile(name, "model document");
  if (input.Cut)
    throw RunError(name + ": the document is larger than " + std::to_string(MaxModelDocumentBytes >> 20) + " MB");
  read = ReadModelJson(input.Text, input.Label);
  const auto scratch = std::make_unique<Model>();
  ReportWriter unused;
  BuildModel(read, *scratch, unused, DocumentPlaces(input.Label, read));
  return scratch->DeckTitle;
}

}  // namespace

void RunAnalysis(const std::string& commandTail, const RunFinished& finished,
                 const DeckChecked& checked, const std::optional<std::string>& modelFile) {
  // With standard output closed, the first file opened would take its descriptor and receive the
  // console's prompts and messages; and the run could not say that it ended.
  if (fcntl(STDOUT_FILENO, F_GETFD) == -1)
    throw RunError("standard output is closed: the console messages of the run cannot be written");
  NameBuffer names(commandTail);
  const std::unique_ptr<Model> model = std::make_unique<Model>();
  Model& m = *model;

  RunFiles files;
  DeckInput input;
  std::unique_ptr<DeckText> deck;  // none when the model comes from a document
  std::string title;
  if (modelFile) {
    files.Deck = *modelFile;
    title = ReadModelDocument(*modelFile, input, files.Read);
  } else {
    files.Deck = names.Next(5);
    input = OpenDeck(files.Deck);
    deck = std::make_unique<DeckText>(input.Text, input.Label, input.Cut);
    ReadTitleRecord(*deck, m, files.Read);
    title = m.DeckTitle;
  }

  ReportWriter report;
  files.Report = names.Next(6);
  OpenReport(files.Report, input, report);
  std::string rest;
  try {
    WriteBanner(report, title);
    if (deck) {
      if (input.Console) {
        bool cut = false;
        rest = ReadRestOfConsoleDeck(cut);
        deck->Continue(rest, cut);
      }
      ReadDeckBody(*deck, m, report, files.Read);
      // The deck is read: its text moves to the run's files rather than being copied.
      deck.reset();
      files.DeckText = std::move(input.Text);
      files.DeckText += rest;
    } else {
      BuildModel(files.Read, m, report, DocumentPlaces(input.Label, files.Read));
    }
    // A refused option leaves the report unfinished: it is given up, never put in place.
    if (checked) checked(m);
    WarnAboutTheMix(m);
    AnalyseModel(input.Label, m, report);
  } catch (const RunError& e) {
    // A run refused after the report was begun keeps the lines written so far; a report file
    // says so, since it could be taken for a whole report. A report that could not be written is
    // given up, and the old file stays as it was.
    if (report.Device() != ReportDevice::File || report.Failed()) throw;
    try {
      report.Close();
    } catch (const RunError& closing) {
      throw RunError(std::string(e.what()) + "; " + closing.what());
    }
    throw RunError(std::string(e.what()) + "; " + files.Report + " holds only the lines written before this error");
  }
  report.Close();
  if (finished) finished(m, files);
}

namespace {

// Writes one output file, keeping a failure instead of ending the run, so that every output is tried.
template <typename Text>
void WriteOutput(const std::optional<std::string>& path, const char* what, Text text, std::vector<std::string>& taken,
                 RunOutcome& outcome) {
  if (!path) return;
  try {
    WriteOutputFile(*path, what, text(), taken);
    taken.push_back(*path);
  } catch (const std::exception& e) {
    outcome.OutputFailures.push_back(e.what());
  }
}

}  // namespace

namespace {

// The bounds on the rate for n = 1..N+5, items per hour.
nlohmann::ordered_json BoundsJson(const Model& m) {
  RateBounds b;
  ComputeRateBounds(m.Network, m.Network.MaxN, b);
  const double perHour = m.StationAt(m.TransportStation()).VisitFrequency * 60.0;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int32_t n = 1; n <= b.MaxN; ++n)
    list.push_back({{"n", n},
                    {"lower_items_per_hour", b.Lower[static_cast<size_t>(n)] * perHour},
                    {"upper_items_per_hour", b.Upper[static_cast<size_t>(n)] * perHour}});
  return list;
}

std::string ReadDesignText(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw RunError("cannot read design file '" + path + "': " + std::strerror(errno));
  std::string text;
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    text.append(buffer, n);
    if (text.size() > (1u << 24)) {
      std::fclose(f);
      throw RunError("design file '" + path + "' is larger than 16 MB");
    }
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw RunError("cannot read design file '" + path + "'");
  return text;
}

}  // namespace

RunOutcome RunWithOutputs(const std::string& commandTail, const RunOptions& options) {
  RunOutcome outcome;
  const bool whatIf = !options.Sweeps.empty() || options.Design;
  if (!options.Json && !options.Plot && !options.Verify && !options.WriteModel && !whatIf) {
    RunAnalysis(commandTail, {}, {}, options.Model);
    return outcome;
  }
  // The design file is read before anything is written, and checked against the deck once it is read.
  const std::string designText = options.Design ? ReadDesignText(*options.Design) : std::string();
  std::vector<SweepAxis> sweeps = options.Sweeps;
  DesignProblem problem;
  const DeckChecked checked = [&](const Model& m) {
    if (std::string reason = ResolveSweepAxes(m, sweeps); !reason.empty()) throw OptionRefused("--sweep " + reason);
    if (options.Design) {
      if (std::string reason = ReadDesignFile(designText, *options.Design, m, problem); !reason.empty())
        throw OptionRefused(reason);
    }
  };
  RunAnalysis(
      commandTail,
      [&](const Model& m, const RunFiles& files) {
        const auto figures = std::make_unique<RunFigures>();
        CollectRunFigures(m, *figures);
        std::vector<std::string> taken = {files.Deck, files.Report};
        WriteOutput(options.WriteModel, "model document",
                    [&] { return ModelJsonText(files.Read, *options.WriteModel); }, taken, outcome);
        std::vector<SweepPoint> points;
        if (!sweeps.empty()) {
          RunSweep(m, sweeps, points);
          outcome.AfterStop += SweepTable(m, sweeps, points);
          WriteOutput(options.SweepCsv, "sweep CSV file", [&] { return SweepCsv(m, sweeps, points); }, taken, outcome);
        }
        DesignResult design;
        if (options.Design) {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.DesignSeconds);
          SearchDesign(m, problem, [&] { return std::chrono::steady_clock::now() >= deadline; }, design);
          outcome.AfterStop += DesignText(m, problem, design);
          if (design.Found) {
            WriteOutput(options.DesignDeck, "design deck", [&] { return DesignDeck(files.DeckText, m, design.Best); },
                        taken, outcome);
          } else {
            char rate[32];
            std::snprintf(rate, sizeof rate, "%.4f", static_cast<double>(design.HighestRate));
            outcome.DesignNotFound = "no configuration within the limits of " + *options.Design + " reaches " +
                                     std::to_string(problem.TargetRate) + " items per hour; the highest rate they allow is " +
                                     rate;
          }
        }
        WriteOutput(
            options.Json, "JSON file",
            [&] {
              nlohmann::ordered_json doc = BuildRunJson(m, *figures);
              doc["rate_bounds"] = BoundsJson(m);
              if (!sweeps.empty()) doc["sweep"] = SweepJson(m, sweeps, points);
              if (options.Design) doc["design"] = DesignJson(m, problem, design);
              // As RunJsonText: bytes of the deck that are not UTF-8 become U+FFFD.
              return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
            },
            taken, outcome);
        if (options.Plot) {
          WriteOutput(
              options.Plot, "SVG plot",
              [&] {
                std::vector<std::string> panels;
                if (!sweeps.empty()) panels.push_back(SweepPlotSvg(sweeps, points));
                if (options.Design && design.Found) panels.push_back(DesignPlotSvg(problem, design));
                return StackedSvg(PlotSvg(m, *figures), RunPlotHeight, panels);
              },
              taken, outcome);
          for (int32_t percent : {90, 95}) std::puts(RateReachLine(m, *figures, percent).c_str());
        }
        if (options.Verify) {
          const VerifyReport report = VerifyRun(m, *figures);
          for (const VerifyCheck& c : report.Checks) std::puts(VerifyLine(c).c_str());
          outcome.VerifyFailed = !report.Passed();
        }
      },
      checked, options.Model);
  return outcome;
}

void AnalyseDeckText(std::string_view text, const std::string& label, DeckStage stage, Model& m,
                     ReportWriter& report, ModelInput* read) {
  DeckText deck(text, label);
  ModelInput records;
  ModelInput& into = read != nullptr ? *read : records;
  ReadTitleRecord(deck, m, into);
  WriteBanner(report, m.DeckTitle);
  ReadDeckBody(deck, m, report, into);
  if (stage == DeckStage::WholeRun) AnalyseModel(label, m, report);
}

}  // namespace torv
