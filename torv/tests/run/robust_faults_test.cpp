// Report channels that fail: a report file that cannot be created, one that cannot be written
// (/dev/full: the tests run as root, so an unwritable folder would prove nothing), the console
// full or closed. Each gives one line of diagnostic and a non-zero exit, never the end-of-run
// message after a failed write, and leaves the deck as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

// The names in the test's folder other than the helper's own files: no temporary file may stay.
std::vector<std::string> FolderNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != ".stdin" && name != ".stdout" && name != ".stderr") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ReportFaultTest, AReportFileThatFailsLeavesTheOldOneWhole) {
  // A file size limit makes the writes of the large report fail with EFBIG part way; the signal
  // it would raise is ignored, so the write itself reports the failure.
  const std::string limit = "ulimit -f 64; trap '' XFSZ;";
  WriteFile("in.deck", LargeDeck());
  WriteFile("old.rpt", "the old report\n");
  const RunResult replaced = Run("in.deck old.rpt", "", limit);
  // The diagnostic is the last line (the deck's 60 fractions of .0167 add up to 1.002, and the
  // mix warning may come before it).
  EXPECT_EQ(replaced.Status, 1);
  EXPECT_TRUE(("\n" + replaced.Err).ends_with("\ntorv: cannot write the report to old.rpt: File too large\n"))
      << replaced.Err;
  EXPECT_EQ(ReadFile("old.rpt"), "the old report\n");
  // A new report name is not left behind as a part of a report.
  const RunResult fresh = Run("in.deck new.rpt", "", limit);
  EXPECT_EQ(fresh.Status, 1);
  EXPECT_TRUE(("\n" + fresh.Err).ends_with("\ntorv: cannot write the report to new.rpt: File too large\n"))
      << fresh.Err;
  EXPECT_EQ(FolderNames(Path(".")), (std::vector<std::string>{"in.deck", "old.rpt"}));
  // Without the limit the same report replaces the old one.
  const RunResult whole = Run("in.deck old.rpt");
  EXPECT_EQ(whole.Status, 0) << whole.Err;
  EXPECT_TRUE(Has(ReadFile("old.rpt"), "1sensitivity information"));
  EXPECT_EQ(FolderNames(Path(".")), (std::vector<std::string>{"in.deck", "old.rpt"}));
}

TEST_F(ReportFaultTest, AReportReplacedThroughALinkKeepsTheLinkAndTheMode) {
  WriteFile("in.deck", SmallDeck());
  WriteFile("target.rpt", "old\n");
  std::filesystem::permissions(Path("target.rpt"), std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::group_read);
  std::filesystem::create_symlink("target.rpt", Path("link.rpt"));
  const RunResult r = Run("in.deck link.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.rpt")));
  EXPECT_TRUE(Has(ReadFile("target.rpt"), "system performance measures"));
  EXPECT_EQ(std::filesystem::status(Path("target.rpt")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
}

TEST_F(ReportFaultTest, ARefusedDeckLeavesTheLinesWrittenAndSaysSo) {
  // The size record is refused after the banner has been written.
  std::string deck = SmallDeck();
  deck.replace(deck.find("    2    3    1"), 15, "    2    x    1");
  WriteFile("in.deck", deck);
  WriteFile("out.rpt", "the old report\n");
  const RunResult r = Run("in.deck out.rpt");
  ExpectOneDiagnostic(r, "in.deck:3: size record", "refused");
  EXPECT_EQ(r.Err,
            "torv: in.deck:3: size record, columns 6-10: \"    x\" is not a whole number; out.rpt holds only the "
            "lines written before this error\n");
  const std::string report = ReadFile("out.rpt");
  EXPECT_TRUE(Has(report, "t o r v")) << report;
  EXPECT_TRUE(Has(report, "Small test cell")) << report;
  EXPECT_FALSE(Has(report, "old report"));
  EXPECT_EQ(FolderNames(Path(".")), (std::vector<std::string>{"in.deck", "out.rpt"}));
  // On the console the lines are there to see: the diagnostic stays as it is.
  const RunResult console = Run("in.deck con");
  ExpectOneDiagnostic(console, "is not a whole number", "console");
  EXPECT_FALSE(Has(console.Err, "holds only"));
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
