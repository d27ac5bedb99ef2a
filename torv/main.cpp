// torv [OPTIONS] [DECK [REPORT]]: options are taken out first; the remaining words, joined by
// blanks, are the name buffer of the run. Exit 0 after a complete run, 1 after a diagnostic,
// 2 for an unknown option.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "deck.h"
#include "report.h"

namespace {

constexpr const char* Usage =
    "usage: torv [--help] [--version] [DECK [REPORT]]\n"
    "\n"
    "Analyses a flexible manufacturing system described by the fixed-column input deck DECK\n"
    "as a closed queueing network and writes the paged report to REPORT. Names are separated\n"
    "by blanks or commas; missing names are asked for on the console (UNIT 5 for the deck,\n"
    "UNIT 6 for the report). CON and USER name the console, PRN and LPT1 the printer (the\n"
    "report is piped to lp, or to the command in TORV_PRINT_COMMAND).\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 after a complete run, 1 after a diagnostic, 2 for a bad option.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.rfind("--", 0) == 0) {
      if (word == "--help") {
        std::fputs(Usage, stdout);
        return 0;
      }
      if (word == "--version") {
        std::puts("torv 1.0");
        return 0;
      }
      std::fprintf(stderr, "torv: unknown option '%s' (try --help)\n", word.c_str());
      return 2;
    }
    if (!tail.empty()) tail += ' ';
    tail += word;
  }
  try {
    torv::RunAnalysis(tail);
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "torv: %s\n", e.what());
    return 1;
  }
  std::puts("Stop - Program terminated.");
  return std::fflush(stdout) == 0 ? 0 : 1;
}
