// --plot: the SVG has one marker per n = 1..N+5 on each curve carrying the figures of the report's
// table, the asymptotic rate and the bottleneck of the report marked; the console names the
// smallest n reaching 90 % and 95 % of the asymptotic rate, consistent with the exported curve.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "io/plot.h"
#include "io/report.h"
#include "tests/run_helper.h"

namespace torv_test {
namespace {

using nlohmann::json;

using PlotTest = TempRun;

TEST_F(PlotTest, CurvesAndMarksOfTheExamplePlantMatchTheReport) {
  WriteFile("plant.deck", Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
  const RunResult r = Run("--plot plant.svg plant.deck plant.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ReadFile("plant.rpt"), Slurp(TORV_EXAMPLES_DIR "/plant.rpt"));
  const std::string svg = ReadFile("plant.svg");
  const std::string report = ReadFile("plant.rpt");
  ASSERT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");

  // N = 10: markers and polyline points for n = 1..15 on both curves.
  EXPECT_EQ(Count(svg, "<circle class=\"rate\""), 15u);
  EXPECT_EQ(Count(svg, "<circle class=\"time\""), 15u);
  for (const char* cls : {"rate", "time"}) {
    const std::regex line(std::string("<polyline class=\"") + cls + "\"[^>]* points=\"([^\"]*)\"");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, line)) << cls;
    EXPECT_EQ(Count(m[1].str(), ","), 15u) << cls;
  }

  // Each marker's figures, edited as the report edits them, are the report's row for that n
  // (rows 1 and 5..15 are printed).
  const std::regex rateTitle("<title>n = ([0-9]+): ([0-9.]+) items per hour</title>");
  const std::regex timeTitle("<title>n = ([0-9]+): ([0-9.]+) minutes</title>");
  std::vector<double> rate(16, -1), time(16, -1);
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rateTitle); it != std::sregex_iterator(); ++it)
    rate[std::stoul((*it)[1])] = std::stod((*it)[2]);
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), timeTitle); it != std::sregex_iterator(); ++it)
    time[std::stoul((*it)[1])] = std::stod((*it)[2]);
  EXPECT_TRUE(HasLine(report, torv::Line().B(16).T("1").B(8).F(rate[1], 8, 3).B(14).F(time[1], 9, 3).Text()));
  for (int n = 5; n <= 15; ++n)
    EXPECT_TRUE(HasLine(report, torv::Line().B(14).I(n, 3).B(8).F(rate[n], 8, 3).B(14).F(time[n], 9, 3).Text()))
        << "n = " << n;

  // The asymptote and the bottleneck carry the report's "inf" row and bottleneck line.
  EXPECT_TRUE(HasLine(report, "              inf           9.917                  inf"));
  EXPECT_EQ(Count(svg, ">asymptotic rate 9.917 items per hour</text>"), 1u);
  EXPECT_TRUE(HasLine(report, "               the bottleneck station is  4"));
  EXPECT_EQ(Count(svg, ">bottleneck: station 4 DRILL ("), 1u);
  EXPECT_EQ(Count(svg, "<line class=\"asymptote\""), 1u);
  // Axes labelled with their units; the deck's N marked on both panels.
  EXPECT_EQ(Count(svg, ">production rate (items per hour)</text>"), 1u);
  EXPECT_EQ(Count(svg, ">average time in system (minutes)</text>"), 1u);
  EXPECT_EQ(Count(svg, ">number of items in system, n</text>"), 2u);
  EXPECT_EQ(Count(svg, ">N = 10</text>"), 2u);

  // The console: neither share is reached by n = 15 (8.893 < 8.926); the wider solve names the n
  // that does (checked against a run with N = 21 below), then Stop.
  EXPECT_EQ(r.Out,
            "90 % of the asymptotic production rate (8.926 of 9.917 items per hour): reached with n = 16 items, "
            "beyond the 1..15 of the report\n"
            "95 % of the asymptotic production rate (9.421 of 9.917 items per hour): reached with n = 21 items, "
            "beyond the 1..15 of the report\n"
            "Stop - Program terminated.\n");
}

TEST_F(PlotTest, SmallestItemsReachingAShare) {
  struct Case {
    std::vector<float> rates;  // n = 1..
    float limit;
    int32_t percent;
    int32_t expected;
  };
  const Case cases[] = {
      {{5, 8, 9, 9.5f}, 10, 90, 3},     // exactly 90 % counts as reached
      {{5, 8, 9, 9.5f}, 10, 95, 4},
      {{5, 8, 8.99f, 9.4f}, 10, 95, 0},  // none of 1..N+5
      {{10, 10, 10}, 10, 95, 1},        // a single-server line runs at its limit from n = 1
  };
  for (const Case& c : cases) {
    torv::RunFigures f;
    f.CurveLength = static_cast<int32_t>(c.rates.size());
    for (size_t i = 0; i < c.rates.size(); ++i) f.Curve[i + 1].Rate = c.rates[i];
    f.LimitProductionRate = c.limit;
    EXPECT_EQ(torv::SmallestItemsReaching(f, c.percent), c.expected) << c.percent << " % of " << c.limit;
  }
}

// The console's n against the curve exported with it: the rate at n reaches the share, at n - 1 not.
void ExpectReachConsistent(const std::string& out, const json& d, int percent) {
  const json& rows = d["functions_of_n"]["rows"];
  const double target = percent / 100.0 * d["functions_of_n"]["limit_production_rate_items_per_hour"].get<float>();
  const std::regex reached(std::to_string(percent) + " % of the asymptotic production rate \\([^)]*\\): reached with n = ([0-9]+) items\n");
  std::smatch m;
  if (std::regex_search(out, m, reached)) {
    const size_t n = std::stoul(m[1]);
    ASSERT_GE(n, 1u);
    EXPECT_GE(rows[n - 1]["production_rate_items_per_hour"].get<float>(), target);
    if (n > 1) {
      EXPECT_LT(rows[n - 2]["production_rate_items_per_hour"].get<float>(), target);
    }
    return;
  }
  EXPECT_NE(out.find(std::to_string(percent) + " % of the asymptotic production rate"), std::string::npos) << out;
  for (const json& r : rows) EXPECT_LT(r["production_rate_items_per_hour"].get<float>(), target);
}

TEST_F(PlotTest, ConsoleSharesAgreeWithTheExportedCurve) {
  // A two-machine cell and a line whose one single server sets the rate from the first item.
  const std::vector<std::string> decks = {
      "Small cell\n0031\n    2    3    1\nAGV      1       1.0\nM1       1\nM2       2\n"
      "P1       2        1.      10.\n    1       4.0\n    2       6.0\n",
      "Single server\n0000\n    1    4    0\nAGV      1       0.0       1.0\nM1       1       1.0      10.0\n",
      "Twelve items\n0000\n    2   12    0\nAGV      2       1.0       1.0\nM1       1        .5       2.0\n"
      "M2       3        .5       3.0\n",
  };
  int reachedCount = 0;
  for (const std::string& deck : decks) {
    WriteFile("in.deck", deck);
    const RunResult r = Run("--plot in.svg --json in.json in.deck in.rpt");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const json d = json::parse(ReadFile("in.json"));
    ExpectReachConsistent(r.Out, d, 90);
    ExpectReachConsistent(r.Out, d, 95);
    reachedCount += static_cast<int>(Count(r.Out, "reached with n ="));
  }
  EXPECT_GE(reachedCount, 3);  // the cases above take both branches
  EXPECT_EQ(Count(ReadFile("in.svg"), "<circle class=\"rate\""), 17u);
}

TEST_F(PlotTest, SharesBeyondTheReportsRangeAreFoundInAWiderSolve) {
  // The example plant (N = 10) reaches neither share by n = 15: the console names the n of a
  // wider solve. A run of the same plant with N = 21 must show that n as the first row reaching it.
  const std::string plant = ReadFile(std::string(TORV_EXAMPLES_DIR) + "/plant.deck");
  WriteFile("in.deck", plant);
  const RunResult r = Run("--plot in.svg in.deck in.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::string wide = plant;
  const size_t at = wide.find("    6   10    3");
  ASSERT_NE(at, std::string::npos);
  wide.replace(at, 15, "    6   21    3");
  WriteFile("wide.deck", wide);
  ASSERT_EQ(Run("--json wide.json wide.deck wide.rpt").Status, 0);
  const json d = json::parse(ReadFile("wide.json"));
  const json& rows = d["functions_of_n"]["rows"];
  const float limit = d["functions_of_n"]["limit_production_rate_items_per_hour"].get<float>();
  for (int percent : {90, 95}) {
    const std::regex line(std::to_string(percent) +
                          " % of the asymptotic production rate \\([^)]*\\): reached with n = ([0-9]+) items, "
                          "beyond the 1\\.\\.15 of the report\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.Out, m, line)) << r.Out;
    const size_t n = std::stoul(m[1]);
    ASSERT_GT(n, 15u);
    ASSERT_LE(n, 26u);
    const double target = percent / 100.0 * limit;
    EXPECT_GE(rows[n - 1]["production_rate_items_per_hour"].get<float>(), target) << percent;
    EXPECT_LT(rows[n - 2]["production_rate_items_per_hour"].get<float>(), target) << percent;
  }
}

TEST_F(PlotTest, AnUnwritablePlotLeavesTheReportAndTheOtherOutputs) {
  WriteFile("plant.deck", Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
  const RunResult r = Run("--plot no/folder/p.svg --json p.json plant.deck plant.rpt");
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "torv: cannot write SVG plot 'no/folder/p.svg': No such file or directory\n");
  EXPECT_EQ(r.Out.find("Stop"), std::string::npos);
  EXPECT_EQ(ReadFile("plant.rpt"), Slurp(TORV_EXAMPLES_DIR "/plant.rpt"));
  EXPECT_NO_THROW(json::parse(ReadFile("p.json")));
}

TEST_F(PlotTest, StandardOutputIsWrittenThroughItsChannel) {
  // Replacing the file behind /dev/stdout would lose the lines printed after the picture.
  WriteFile("plant.deck", Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
  const RunResult r = Run("--plot /dev/stdout plant.deck plant.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out.rfind("<?xml", 0), 0u);
  EXPECT_NE(r.Out.find("</svg>\n90 % of the asymptotic"), std::string::npos);
  EXPECT_EQ(r.Out.substr(r.Out.size() - 27), "Stop - Program terminated.\n");
}

TEST_F(PlotTest, RatesBeyondSinglePrecisionAreLeftOutNotDrawnAsNaN) {
  // 1e-40 minutes per operation: every rate overflows a float (the report prints asterisks).
  WriteFile("in.deck", "Tiny\n0000\n    1    3    0\nAGV      1       0.0       1.0\nM1       1       1.0     1e-40\n");
  const RunResult r = Run("--plot in.svg in.deck in.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Count(r.Out, "% of the asymptotic production rate: not known, the rate is beyond single precision\n"), 2u);
  const std::string svg = ReadFile("in.svg");
  EXPECT_EQ(Count(svg, "nan"), 0u);
  EXPECT_EQ(Count(svg, "inf"), 0u);
  EXPECT_EQ(Count(svg, "<circle class=\"rate\""), 0u);
  EXPECT_EQ(Count(svg, "<circle class=\"time\""), 8u);  // the times are tiny, not beyond range
}

TEST_F(PlotTest, TitleTextIsEscaped) {
  WriteFile("in.deck", "A <b> & \"c\" \x01\xff\n0000\n    1    2    0\nAGV      1       1.0       2.0\n"
                       "M1       1        .5       4.0\n");
  const RunResult r = Run("--plot in.svg in.deck in.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Count(ReadFile("in.svg"), ">A &lt;b&gt; &amp; &quot;c&quot; ?</text>"), 1u);
}

}  // namespace
}  // namespace torv_test
