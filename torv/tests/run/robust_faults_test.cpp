// Report channels that fail: a report file that cannot be created, one that cannot be written
// (/dev/full: the tests run as root, so an unwritable folder would prove nothing), the console
// full or closed. Each gives one line of diagnostic and a non-zero exit, never the end-of-run
// message after a failed write, and leaves the deck as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/run_helper.h"

namespace torv_test {
namespace {

const char* const Stop = "Stop - Program terminated.";

std::string SmallDeck() {
  return "Small test cell\n0031\n    2    3    1\nAGV      1       1.0\nM1       1\nM2       2\n"
         "P1       2        1.      10.\n    1       4.0\n    2       6.0\n";
}

// A deck whose report (about 300 kB) is far larger than any output buffer, so that a full device
// fails in the middle of the run and not only when the report is closed.
std::string LargeDeck() {
  std::string deck = "Forty stations, many product types\n0031\n   40  200   60\nAGV      2       0.1\n";
  char line[64];
  for (int j = 1; j <= 40; ++j) {
    std::snprintf(line, sizeof line, "W%-4d%5d\n", j, 1 + j % 4);
    deck += line;
  }
  for (int k = 1; k <= 60; ++k) {
    std::snprintf(line, sizeof line, "P%-4d%5d%10.4f%10.2f\n", k, 20, 1.0 / 60, 5.0 + k);
    deck += line;
    for (int o = 1; o <= 20; ++o) {
      std::snprintf(line, sizeof line, "%5d%10.3f\n", 1 + (k * 7 + o * 3) % 40, 1.0 + (k + o) % 9);
      deck += line;
    }
  }
  return deck;
}

class ReportFaultTest : public TempRun {
 protected:
  // Runs torv with standard output sent where `stdoutRedirect` says ("> /dev/full", ">&-", ...).
  RunResult RunRedirected(const std::string& args, const std::string& stdoutRedirect,
                          const std::string& input = "") const {
    WriteFile(".stdin", input);
    const std::string command = "cd '" + Path(".").string() + "' && '" TORV_BINARY "' " + args + " < .stdin " +
                                stdoutRedirect + " 2> .stderr";
    const int raw = std::system(command.c_str());
    RunResult r;
    r.Status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
    r.Err = ReadFile(".stderr");
    return r;
  }

  // One diagnostic line that starts "torv: " and holds `what`; a failure status.
  static void ExpectOneDiagnostic(const RunResult& r, const std::string& what, const std::string& label) {
    EXPECT_EQ(r.Status, 1) << label;
    EXPECT_EQ(r.Err.rfind("torv: ", 0), 0u) << label << ": " << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << label << ": " << r.Err;
    EXPECT_TRUE(Has(r.Err, what)) << label << ": " << r.Err;
  }
};

TEST_F(ReportFaultTest, ReportThatCannotBeCreated) {
  WriteFile("in.deck", SmallDeck());
  std::filesystem::create_directory(Path("sub"));
  struct Case {
    const char* report;
    const char* err;
  };
  const Case cases[] = {
      {"sub", "cannot open report file 'sub': Is a directory"},
      {"in.deck/out.rpt", "cannot open report file 'in.deck/out.rpt': Not a directory"},
      {"nodir/out.rpt", "cannot open report file 'nodir/out.rpt': No such file or directory"},
  };
  for (const Case& c : cases) {
    const RunResult r = Run(std::string("in.deck ") + c.report);
    ExpectOneDiagnostic(r, c.err, c.report);
    EXPECT_FALSE(Has(r.Out, Stop)) << c.report;
    EXPECT_EQ(ReadFile("in.deck"), SmallDeck()) << c.report;
  }
}

TEST_F(ReportFaultTest, ReportThatCannotBeWritten) {
  // The small report fails when it is flushed at the end, the large one while it is written.
  const std::string decks[] = {SmallDeck(), LargeDeck()};
  for (const std::string& deck : decks) {
    WriteFile("in.deck", deck);
    const RunResult r = Run("in.deck /dev/full");
    ExpectOneDiagnostic(r, "cannot write the report to /dev/full: No space left on device", deck.substr(0, 20));
    EXPECT_FALSE(Has(r.Out, Stop));
    EXPECT_EQ(ReadFile("in.deck"), deck);
  }
}

TEST_F(ReportFaultTest, ConsoleThatCannotBeWritten) {
  for (const std::string& deck : {SmallDeck(), LargeDeck()}) {
    WriteFile("in.deck", deck);
    const RunResult r = RunRedirected("in.deck CON", "> /dev/full");
    ExpectOneDiagnostic(r, "cannot write the report to the console: No space left on device", deck.substr(0, 20));
  }
  // The report is a file, but the end-of-run message cannot be written: still a failure, with
  // the report complete.
  WriteFile("in.deck", SmallDeck());
  const RunResult r = RunRedirected("in.deck out.rpt", "> /dev/full");
  EXPECT_NE(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "torv: cannot write to standard output: No space left on device\n");
  EXPECT_TRUE(Has(ReadFile("out.rpt"), "1sensitivity information"));
}

TEST_F(ReportFaultTest, HelpAndVersionThatCannotBeWrittenAreFailures) {
  for (const char* option : {"--help", "--version"}) {
    ExpectOneDiagnostic(RunRedirected(option, "> /dev/full"), "cannot write to standard output: No space left",
                        option);
    EXPECT_EQ(RunRedirected(option, "> /dev/null").Status, 0) << option;
  }
}

TEST_F(ReportFaultTest, ClosedStandardOutputIsRefusedBeforeAnythingIsOpened) {
  // Closed, the first file opened would take descriptor 1 and receive the console messages.
  WriteFile("in.deck", SmallDeck());
  const RunResult files = RunRedirected("in.deck out.rpt", ">&-");
  ExpectOneDiagnostic(files, "standard output is closed", "files");
  EXPECT_FALSE(Exists("out.rpt"));
  const RunResult fromConsole = RunRedirected("CON out.rpt", ">&-", SmallDeck());
  ExpectOneDiagnostic(fromConsole, "standard output is closed", "console deck");
  EXPECT_FALSE(Exists("out.rpt"));
  EXPECT_EQ(ReadFile("in.deck"), SmallDeck());
}

TEST_F(ReportFaultTest, SpoolerThatFailsWhileReading) {
  // The spooler takes some of the report and then fails: a write or its exit status says so.
  WriteFile("in.deck", LargeDeck());
  const RunResult r = Run("in.deck PRN", "", "TORV_PRINT_COMMAND='dd of=/dev/full status=none'");
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_FALSE(Has(r.Out, Stop));
  EXPECT_TRUE(Has(r.Err, "print spooler 'dd'")) << r.Err;
}

TEST_F(ReportFaultTest, LinesWithoutEndAreRefusedNotReadForever) {
  // A device that never ends a line, as the deck or as the console: refused at once.
  const RunResult device = Run("/dev/zero out.rpt");
  ExpectOneDiagnostic(device, "/dev/zero:1: title record: the line is longer than 4096 characters", "device");
  const RunResult console = Run("", std::string(5000, 'x') + "\n");
  ExpectOneDiagnostic(console, "the reply to the prompt for unit 5 is longer than 4096 characters", "console");
  // A long line is still a record: only its first 80 columns are read.
  WriteFile("in.deck", "Long title line" + std::string(3000, ' ') + "tail\n" + SmallDeck().substr(16));
  const RunResult longLine = Run("in.deck out.rpt");
  EXPECT_EQ(longLine.Status, 0) << longLine.Err;
}

}  // namespace
}  // namespace torv_test
