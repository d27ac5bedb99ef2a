// torv [OPTIONS] [DECK [REPORT]]: options are taken out first; the remaining words, joined by
// blanks, are the name buffer of the run (the report's alone with --model, which reads the model
// in place of the deck). After the report, --write-model, --json and --plot write their files
// and --verify checks the figures. Exit 0 after a complete run, 1 after a diagnostic (an output
// that cannot be written included), 2 for a bad option, 3 when a figure fails its check.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/verify.h"
#include "run.h"

namespace {

constexpr const char* Usage =
    "usage: torv [--help] [--version] [--json FILE] [--plot FILE.svg] [--verify]\n"
    "            [--sweep PARAM=VALUES]... [--sweep-csv FILE]\n"
    "            [--design FILE.json [--seconds S] [--design-deck FILE]]\n"
    "            [--write-model FILE.json] [DECK [REPORT]]\n"
    "       torv [OPTIONS] --model FILE.json [REPORT]\n"
    "\n"
    "Analyses a flexible manufacturing system described by the fixed-column input deck DECK\n"
    "as a closed queueing network and writes the paged report to REPORT. Names are separated\n"
    "by blanks or commas; missing names are asked for on the console (UNIT 5 for the deck,\n"
    "UNIT 6 for the report). CON and USER name the console, PRN and LPT1 the printer (the\n"
    "report is piped to lp, or to the command in TORV_PRINT_COMMAND).\n"
    "\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "  --json FILE    also write every figure of the run to FILE as one JSON document\n"
    "  --plot FILE    also draw the production rate and the time in system for n = 1..N+5 as\n"
    "                 SVG in FILE, and print how many items reach 90 % and 95 % of the\n"
    "                 asymptotic rate\n"
    "  --verify       check the figures against a second computation and identities of the\n"
    "                 network; one line per check\n"
      "  --sweep PARAM=VALUES\n"
    "                 solve the deck's network at every value: PARAM is N, vehicles,\n"
    "                 servers:STATION, time:STATION (minutes per operation without product\n"
    "                 types, else a factor on the station's routing times) or mix:TYPE;\n"
    "                 VALUES is a,b,c or a..b (whole steps) or a..b/k (k points). Several\n"
    "                 sweeps make a grid, the first varying slowest; the table follows the\n"
    "                 end-of-run message\n"
    "  --sweep-csv FILE  also write the sweep's points to FILE as CSV\n"
    "  --design FILE  the cheapest servers, vehicles and pallets (as FILE names them, with\n"
    "                 costs and limits) whose production rate reaches FILE's target\n"
    "  --seconds S    stop the design search after S seconds (default 10) with the best found\n"
    "  --design-deck FILE  write the deck of the configuration found to FILE\n"
    "  --model FILE   read the model from the JSON model document FILE in place of a deck;\n"
    "                 the names are then the report's alone\n"
    "  --write-model FILE\n"
    "                 also write the model read (deck or document) to FILE as a JSON model\n"
    "                 document; read back with --model it gives the same report\n"
    "  (--json=FILE and the like work as well)\n"
    "\n"
    "Exit status: 0 after a complete run, 1 after a diagnostic (or a design target that\n"
    "nothing within the limits reaches), 2 for a bad option (a sweep or design file that\n"
    "does not fit the deck included), 3 when a figure fails its check.\n";

// --help and --version: their text is the whole of what they do, so a standard output that cannot
// take it (a full disk, /dev/full) is a failure.
int PrintAndStop(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "torv: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "torv: %s (try --help)\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tail;
  torv::RunOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.rfind("--", 0) != 0) {
      if (!tail.empty()) tail += ' ';
      tail += word;
      continue;
    }
    if (word == "--help") return PrintAndStop(Usage);
    if (word == "--version") return PrintAndStop("torv 1.0\n");
    if (word == "--verify") {
      options.Verify = true;
      continue;
    }
    // --json FILE, --json=FILE; the same for the other options with a value. The value is the
    // next word unless that is itself an option.
    const size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    std::optional<std::string> sweep, seconds;
    std::optional<std::string>* target = name == "--json"          ? &options.Json
                                         : name == "--plot"        ? &options.Plot
                                         : name == "--sweep-csv"   ? &options.SweepCsv
                                         : name == "--design"      ? &options.Design
                                         : name == "--design-deck" ? &options.DesignDeck
                                         : name == "--model"       ? &options.Model
                                         : name == "--write-model" ? &options.WriteModel
                                         : name == "--sweep"       ? &sweep
                                         : name == "--seconds"     ? &seconds
                                                                   : nullptr;
    if (target == nullptr) {
      std::fprintf(stderr, "torv: unknown option '%s' (try --help)\n", word.c_str());
      return 2;
    }
    std::string file;
    if (eq != std::string::npos) {
      file = word.substr(eq + 1);
    } else if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
      file = argv[++i];
    }
    if (file.empty()) return UsageError(name + (name == "--sweep" || name == "--seconds" ? " needs a value" : " needs a file name"));
    if (name == "--sweep") {
      // Refused as text before the run begins; the names are checked once the deck is read.
      torv::SweepAxis axis;
      if (std::string reason = torv::ParseSweepAxis(file, axis); !reason.empty())
        return UsageError("--sweep " + file + ": " + reason);
      options.Sweeps.push_back(std::move(axis));
      continue;
    }
    if (name == "--seconds") {
      char* end = nullptr;
      const double s = std::strtod(file.c_str(), &end);
      if (*end != '\0' || !(s > 0) || !std::isfinite(s) || s > 1e6)
        return UsageError("--seconds " + file + ": not a number of seconds above 0");
      options.DesignSeconds = s;
      continue;
    }
    if (*target) return UsageError(name + " is given twice");
    *target = file;
  }
  if (std::string reason = torv::CheckSweepGrid(options.Sweeps); !reason.empty()) return UsageError("--sweep: " + reason);
  if (options.SweepCsv && options.Sweeps.empty()) return UsageError("--sweep-csv needs a --sweep");
  if (options.DesignDeck && !options.Design) return UsageError("--design-deck needs a --design");
  // The deck of the configuration is the deck read with its counts changed: a document has none.
  if (options.DesignDeck && options.Model)
    return UsageError("--design-deck writes the deck read with the configuration found; with --model there is no deck");
  if (options.Json && options.Plot && *options.Json == *options.Plot)
    return UsageError("--json and --plot name the same file '" + *options.Json + "'");
  {
    // No two outputs in one file, nor an output in the model document read.
    const std::optional<std::string>* outputs[] = {&options.Json,       &options.Plot,  &options.SweepCsv,
                                                   &options.DesignDeck, &options.Model, &options.WriteModel};
    for (size_t a = 0; a < std::size(outputs); ++a)
      for (size_t b = 0; b < a; ++b)
        if (*outputs[a] && *outputs[b] && **outputs[a] == **outputs[b])
          return UsageError("two outputs name the same file '" + **outputs[a] + "'");
  }

  torv::RunOutcome outcome;
  try {
    outcome = torv::RunWithOutputs(tail, options);
  } catch (const torv::OptionRefused& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "torv: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "torv: %s\n", e.what());
    return 1;
  }
  if (!outcome.OutputFailures.empty()) {
    std::fflush(stdout);
    for (const std::string& f : outcome.OutputFailures) std::fprintf(stderr, "torv: %s\n", f.c_str());
    return 1;
  }
  if (outcome.VerifyFailed) {
    std::fflush(stdout);
    std::fprintf(stderr, "torv: a figure of the run fails its check by more than %.0e\n", torv::VerifyTolerance);
    return 3;
  }
  std::puts("Stop - Program terminated.");
  std::fputs(outcome.AfterStop.c_str(), stdout);
  if (!outcome.DesignNotFound.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "torv: %s\n", outcome.DesignNotFound.c_str());
    return 1;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "torv: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
