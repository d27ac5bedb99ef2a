// mesaform: the interactive block-layout planner. Reads the options, hands over to LOGO when no
// launcher passed the start flag, opens the screen on the terminal or the transcript and runs the
// planner; a session that ends early is reported on stderr with its exit status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "batch/layout_svg.h"
#include "batch/optimize.h"
#include "batch/table_csv.h"
#include "core/evaluate.h"
#include "core/planner.h"
#include "core/problem_file.h"
#include "dialogue/startup.h"
#include "screen/front_ends.h"
#include "screen/handover.h"
#include "screen/screen.h"
#include "files/text_file.h"

namespace {

constexpr const char* Version = "1.0";
constexpr const char* RecoveryFile = "mesaform-recovery.txt";

constexpr const char* Usage =
    "usage: mesaform [--png DIR] [--svg DIR] [--web PORT] [--help] [--version]\n"
    "       mesaform --table PROBLEM [--svg DIR]\n"
    "       mesaform --optimize PROBLEM --out FILE [--objective adjacency|rscore|reldist|movement|all]\n"
    "                [--seconds S] [--evaluations N] [--seed N] [--start K] [--keep D,D,...]\n"
    "\n"
    "Interactive block-layout planner on an 80 x 25 screen.\n"
    "  --png DIR        also write DIR/frame-K.png for every answer asked on the drawing surface\n"
    "  --svg DIR        also write DIR/layout-K.svg, a drawing in building units of every layout\n"
    "                   shown (K counts the layouts shown, from 1)\n"
    "  --web PORT       run the planner in a browser page served on 127.0.0.1:PORT (0: a free\n"
    "                   port); the address to open, with its token, is written on stderr\n"
    "  --table PROBLEM  without the dialogue: score the saved layouts of the problem file PROBLEM\n"
    "                   as the table of saved layouts does and print that table as CSV\n"
    "  --optimize PROBLEM  without the dialogue: search for the layouts of the problem's departments\n"
    "                   that score best on the objective (default adjacency) and write the problem\n"
    "                   with them added after its saved layouts to FILE (which may be PROBLEM)\n"
    "  --seconds S      end the search after S seconds (default 2)\n"
    "  --evaluations N  end it after N layouts evaluated instead: the same seed then gives the same file\n"
    "  --seed N         the seed of the search's random numbers (default 1)\n"
    "  --start K        start from saved layout K\n"
    "  --keep D,D,...   departments (numbers or names) that keep their places of saved layout K\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "On a terminal the planner runs full-screen. When standard input is not a terminal it writes\n"
    "each screen as a transcript frame on standard output and reads one answer per line.\n";

// The recovery file holds the problem when a session ends with changes that were not saved (a
// hang-up, a termination, selection 9); otherwise an earlier recovery file is left alone. It is
// written through the atomic writer, so that it is never left half written.
enum class Recovery { NotNeeded, Written, Failed };

Recovery WriteRecoveryFile(const mesa::Planner& p, std::string& reason) {
  if (!mesa::HasUnsavedChanges(p)) return Recovery::NotNeeded;
  std::string text;
  if (const mesa::Status st = mesa::FormatProblemFile(p, text); !st.Ok) {
    reason = st.Message;
    return Recovery::Failed;
  }
  if (const mesa::Status st = mesa::ReplaceTextFile(RecoveryFile, text); !st.Ok) {
    reason = st.Reason;
    return Recovery::Failed;
  }
  return Recovery::Written;
}

// The recovery file's place, named so that the user can find it from anywhere.
std::string RecoveryPath() {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(RecoveryFile, ec);
  return ec ? std::string(RecoveryFile) : full.string();
}

// --help and --version: their text is all they do, so a standard output that cannot take it (a
// full disk, /dev/full) is reported and is a failure.
int StandardOutputStatus() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "mesaform: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

// Says on stderr, once the screen is given back, where the changes not saved were kept, or why
// they could not be; false in that case.
bool ReportRecovery(Recovery recovery, const std::string& reason) {
  const std::string where = mesa::DiagnosticText(RecoveryPath());
  if (recovery == Recovery::Written) {
    std::fprintf(stderr,
                 "mesaform: the problem had changes that were not saved; they are kept in %s (a problem "
                 "file: read it at the disk start-up)\n",
                 where.c_str());
  } else if (recovery == Recovery::Failed) {
    std::fprintf(stderr, "mesaform: the problem had changes that were not saved, and %s could not be written: %s\n",
                 where.c_str(), mesa::DiagnosticText(reason).c_str());
    return false;
  }
  return true;
}

// The table of saved layouts as selection 11 would show it now, as CSV; empty when there are
// none. Scored on a copy, so that the dialogue's current layout and geometry stay as they are.
std::string SavedTableNow(const mesa::Planner& p) {
  if (p.SavedCount < 1) return {};
  auto copy = std::make_unique<mesa::Planner>(p);
  copy->OnLayoutShown = nullptr;
  mesa::ScoreSavedLayouts(*copy);
  return mesa::FormatSavedLayoutCsv(*copy);
}

// The port of --web: a whole number 0..65535 (0 lets the system choose a free one).
std::optional<int> PortNumber(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int port = std::stoi(text);
  if (port > 65535) return std::nullopt;
  return port;
}

}  // namespace

int main(int argc, char** argv) {
  mesa::ScreenOptions options;
  std::optional<std::string> svgDir;
  std::optional<std::string> tableFile;
  std::optional<std::string> optimizeFile;
  std::optional<std::string> outFile;
  std::optional<std::string> objective;
  mesa::OptimizeOptions optimize;
  bool optimizeOption = false;  // an option that only --optimize takes
  // The folder or file name after an option; false (with the message) when it is missing.
  const auto takeValue = [&](int& i, const char* option, const char* what, std::optional<std::string>& into) {
    if (i + 1 >= argc) {
      std::fprintf(stderr, "mesaform: %s needs %s\n", option, what);
      return false;
    }
    into = argv[++i];
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(Usage, stdout);
      return StandardOutputStatus();
    }
    if (arg == "--version") {
      std::printf("mesaform %s\n", Version);
      return StandardOutputStatus();
    }
    if (arg == "--png") {
      if (i + 1 >= argc) {
        std::fputs("mesaform: --png needs a folder name\n", stderr);
        return 2;
      }
      options.pngDir = argv[++i];
      continue;
    }
    if (arg == "--svg") {
      if (!takeValue(i, "--svg", "a folder name", svgDir)) return 2;
      continue;
    }
    if (arg == "--web") {
      std::optional<std::string> port;
      if (!takeValue(i, "--web", "a port number", port)) return 2;
      options.webPort = PortNumber(*port);
      if (!options.webPort) {
        std::fprintf(stderr, "mesaform: --web needs a port number from 0 to 65535, not \"%s\"\n", port->c_str());
        return 2;
      }
      continue;
    }
    if (arg == "--table") {
      if (!takeValue(i, "--table", "a problem file name", tableFile)) return 2;
      continue;
    }
    if (arg == "--optimize") {
      if (!takeValue(i, "--optimize", "a problem file name", optimizeFile)) return 2;
      continue;
    }
    // The options of --optimize, each with its value; RunOptimize checks the values.
    const struct {
      const char* Name;
      const char* What;
      std::optional<std::string>* Into;
    } searchOptions[] = {
        {"--out", "a file name", &outFile},
        {"--objective", "adjacency, rscore, reldist, movement or all", &objective},
        {"--seconds", "a number of seconds", &optimize.Seconds},
        {"--evaluations", "a number of layouts", &optimize.Evaluations},
        {"--seed", "a number", &optimize.Seed},
        {"--start", "a saved layout number", &optimize.Start},
        {"--keep", "a list of departments", &optimize.Keep},
    };
    bool taken = false;
    for (const auto& option : searchOptions) {
      if (arg != option.Name) continue;
      if (!takeValue(i, option.Name, option.What, *option.Into)) return 2;
      optimizeOption = taken = true;
    }
    if (taken) continue;
    std::fprintf(stderr, "mesaform: unknown argument \"%s\" (try --help)\n", arg.c_str());
    return 2;
  }

  if (optimizeOption && !optimizeFile) {
    std::fputs("mesaform: --out, --objective, --seconds, --evaluations, --seed, --start and --keep go with "
               "--optimize\n", stderr);
    return 2;
  }
  if (optimizeFile) {
    if (tableFile || options.pngDir || svgDir) {
      std::fputs("mesaform: --optimize takes none of --table, --png and --svg\n", stderr);
      return 2;
    }
    if (!outFile) {
      std::fputs("mesaform: --optimize needs --out FILE, the problem file to write\n", stderr);
      return 2;
    }
    optimize.ProblemFile = *optimizeFile;
    optimize.OutFile = *outFile;
    if (objective) optimize.Objective = *objective;
    try {
      return mesa::RunOptimize(optimize, std::cout, std::cerr);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "mesaform: %s\n", e.what());
      return 1;
    }
  }

  if (tableFile) {
    // A batch run: no start flag, no hand-over, nothing asked, so no pictures of answers.
    if (options.pngDir || options.webPort) {
      std::fprintf(stderr, "mesaform: %s does not apply to --table, which asks nothing\n",
                   options.pngDir ? "--png" : "--web");
      return 2;
    }
    try {
      std::optional<mesa::LayoutSvgWriter> svg;
      if (svgDir) svg.emplace(*svgDir);
      return mesa::PrintSavedLayoutCsv(*tableFile, std::cout, std::cerr, svg ? &*svg : nullptr);
    } catch (const mesa::SessionEnd& end) {
      std::fprintf(stderr, "%s\n", mesa::DiagnosticText(end.what()).c_str());
      return end.ExitStatus();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "mesaform: %s\n", mesa::DiagnosticText(e.what()).c_str());
      return 1;
    }
  }

  mesa::HandOverUnlessStarted();

  Recovery ended = Recovery::NotNeeded;
  std::string endReason;
  int status = 0;
  try {
    auto planner = std::make_unique<mesa::Planner>();
    mesa::ResetPlanner(*planner);
    std::optional<mesa::LayoutSvgWriter> svg;
    if (svgDir) svg.emplace(*svgDir);
    // Beside the browser's screen: the table of saved layouts, whenever it has changed.
    mesa::Screen* shown = nullptr;
    std::string tableShown;
    if (options.webPort)
      options.beforeEachFrame = [&p = *planner, &shown, &tableShown] {
        std::string table = SavedTableNow(p);
        if (table == tableShown || shown == nullptr) return;
        tableShown = std::move(table);
        shown->ShowBeside(mesa::BesideKind::SavedTableCsv, tableShown);
      };
    std::unique_ptr<mesa::Screen> screen = mesa::OpenScreen(options);
    shown = screen.get();
    // A hang-up, a termination or a closed page: what is kept is said once the session is over.
    screen->SetRecoveryHook([&p = *planner, &ended, &endReason] { ended = WriteRecoveryFile(p, endReason); });
    // The drawing of every layout shown: to the --svg folder, and beside the screen for the
    // front ends that have room for it.
    if (svg || options.webPort)
      planner->OnLayoutShown = [&svg, &scr = *screen, beside = options.webPort.has_value()](const mesa::Planner& p) {
        if (svg) svg->Write(p, std::cerr);
        if (beside) scr.ShowBeside(mesa::BesideKind::LayoutSvg, mesa::FormatLayoutSvg(p));
      };
    mesa::RunPlanner(*planner, *screen);
    // Selection 9 stops at once; changes not saved go to the recovery file first, and are
    // reported once the screen is given back to the terminal.
    std::string reason;
    const Recovery recovery = WriteRecoveryFile(*planner, reason);
    screen.reset();
    return ReportRecovery(recovery, reason) ? 0 : 1;
  } catch (const mesa::SessionEnd& end) {
    if (std::strlen(end.what()) > 0) std::fprintf(stderr, "%s\n", mesa::DiagnosticText(end.what()).c_str());
    status = end.ExitStatus();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mesaform: %s\n", mesa::DiagnosticText(e.what()).c_str());
    status = 1;
  }
  ReportRecovery(ended, endReason);
  return status;
}
