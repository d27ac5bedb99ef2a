// Golden reports of decks that switch on the section variants the example plant leaves out:
// headings without routing or workload lines and the one-page station table (with a station
// that has no work); a deck without product types, no input summary, station pages without
// their distribution, functions of n with dot lines before row 3, and a sensitivity page that
// ends after the third table; three items with a pure delay and the distributions. Every line,
// empty line and carriage-control column is compared. The expected reports were checked against
// a separate exact-rational computation of the network.
#include <gtest/gtest.h>

#include <string>

#include "tests/run_helper.h"

namespace torv_test {
namespace {

using ReportVariantTest = TempRun;

// The first line that differs, so that a failure shows where the layout moved.
std::string FirstDifference(const std::string& got, const std::string& want) {
  size_t line = 1;
  size_t start = 0;
  for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
    if (got[i] != want[i]) {
      const size_t gotEnd = got.find('\n', start);
      const size_t wantEnd = want.find('\n', start);
      return "line " + std::to_string(line) + ":\n  got  [" + got.substr(start, gotEnd - start) + "]\n  want [" +
             want.substr(start, wantEnd - start) + "]";
    }
    if (got[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  return "lengths " + std::to_string(got.size()) + " and " + std::to_string(want.size());
}

TEST_F(ReportVariantTest, EveryLineOfTheGoldenReports) {
  for (const char* name : {"echo_headings_station_table", "no_products_pages", "distribution_small_n"}) {
    const std::string golden = std::string(TORV_SOURCE_DIR "/tests/golden/") + name;
    WriteFile("in.deck", Slurp(golden + ".deck"));
    const RunResult r = Run("in.deck out.rpt");
    ASSERT_EQ(r.Status, 0) << name << ": " << r.Err;
    EXPECT_EQ(r.Out, "Stop - Program terminated.\n") << name;
    const std::string got = ReadFile("out.rpt");
    const std::string want = Slurp(golden + ".rpt");
    ASSERT_FALSE(want.empty()) << golden;
    EXPECT_TRUE(got == want) << name << ": " << FirstDifference(got, want);
  }
}

}  // namespace
}  // namespace torv_test
