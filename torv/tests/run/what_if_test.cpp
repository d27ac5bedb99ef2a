// --sweep, --sweep-csv, --design, --design-deck on the example plant: the report stays as it is,
// the outputs follow it, and a sweep or design file that does not fit is refused with exit 2
// before the report is written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../run_helper.h"

namespace torv_test {
namespace {

// Each test starts in its own temporary folder with copies of the example deck and design file, so
// commands can name them shortly and a test may write beside them without touching the examples.
class WhatIfTest : public TempRun {
 protected:
  // The base SetUp has to run first: it creates the folder that WriteFile puts both copies in.
  void SetUp() override {
    TempRun::SetUp();
    WriteFile("plant.deck", Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
    WriteFile("design.json", Slurp(TORV_EXAMPLES_DIR "/plant-design.json"));
  }
};

TEST_F(WhatIfTest, SweepLeavesTheReportAndFollowsTheEndOfRunMessage) {
  // N=2..12 gives 11 values and MILL two, so the sweep has 11 * 2 = 22 points.
  const RunResult r = Run("--sweep N=2..12 --sweep servers:MILL=3,4 --sweep-csv s.csv --json r.json plant.deck p.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ReadFile("p.rpt"), Slurp(TORV_EXAMPLES_DIR "/plant.rpt"));
  const std::vector<std::string> out = Lines(r.Out);
  // The end of run message, the sweep's title and at least one line for each of the 22 points: 2 +
  // 22 = 24.
  ASSERT_GE(out.size(), 24u);
  EXPECT_EQ(out[0], "Stop - Program terminated.");
  EXPECT_EQ(out[1], "Sweep: 22 points");
  const std::vector<std::string> csv = Lines(ReadFile("s.csv"));
  ASSERT_EQ(csv.size(), 23u);
  // The swept parameters lead the header in the order of the command line, the results follow, and
  // the utilizations close it with the transport station last.
  EXPECT_EQ(csv[0],
            "N,servers:MILL,production_rate_items_per_hour,time_in_system_min,bottleneck,utilization:LOAD,"
            "utilization:MILL,utilization:LATHE,utilization:DRILL,utilization:WASH,utilization:INSP,utilization:AGV");
  // The deck's own point (N = 10, MILL with its 3 servers) has the report's figures.
  const nlohmann::json doc = nlohmann::json::parse(ReadFile("r.json"));
  const nlohmann::json& points = doc["sweep"]["points"];
  // Stops the test if the count is wrong, because indexing a const JSON array past its end is
  // undefined.
  ASSERT_EQ(points.size(), 22u);
  // The last parameter on the command line varies fastest, so the index is (10 - 2) * 2 + 0 = 16.
  const nlohmann::json& own = points[16];  // N = 10 is the ninth N, 3 servers the first value
  EXPECT_EQ(own["values"]["N"], 10);
  EXPECT_EQ(own["values"]["servers:MILL"], 3);
  // Compared without a tolerance: the sweep must reach the very number that the run itself reports
  // for the same configuration.
  EXPECT_EQ(own["production_rate_items_per_hour"], doc["system"]["production_rate_items_per_hour"]);
  // The header takes row 0, so point 16 stands in row 17.
  EXPECT_EQ(csv[17].substr(0, 5), "10,3,");
  EXPECT_TRUE(own["rate_by_type_items_per_hour"].contains("HOUSE"));
  EXPECT_EQ(doc["sweep"]["parameters"], nlohmann::json::array({"N", "servers:MILL"}));
  // The bounds hold the rate at N.
  const nlohmann::json& b = doc["rate_bounds"][9];
  // The bounds start at n = 1, which puts n = 10 at index 9.
  EXPECT_EQ(b["n"], 10);
  const double rate = doc["system"]["production_rate_items_per_hour"];
  // The relative slack of 1e-6 on both sides keeps rounding from failing the test where a bound
  // meets the rate.
  EXPECT_LE(b["lower_items_per_hour"].get<double>(), rate * (1 + 1e-6));
  EXPECT_GE(b["upper_items_per_hour"].get<double>(), rate * (1 - 1e-6));
}

TEST_F(WhatIfTest, SweepsThatDoNotFitAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* args;
    const char* message;
  };
  // Each message is only a part of the expected error text. The cases cover malformed values,
  // ranges, names the deck lacks and options that depend on another. The size case is just over
  // its limit: 200 * 501 = 100200 points.
  const Case cases[] = {
      {"--sweep speed=1", "--sweep speed=1: unknown parameter 'speed'"},
      {"--sweep servers:MILL=0..3", "--sweep servers:MILL=0..3: servers below 1"},
      {"--sweep N=0..5", "outside 1..245"},
      {"--sweep mix:HOUSE=1.2", "outside 0..1"},
      {"--sweep N=1..", "'' is not a number"},
      {"--sweep N=1..200 --sweep vehicles=1..501", "more than 100000 points"},
      {"--sweep servers:SAW=1,2", "--sweep servers:SAW: no workstation 'SAW' (the deck has 6)"},
      {"--sweep mix:GEAR=0.5", "--sweep mix:GEAR: no product type 'GEAR' (the deck has 3)"},
      {"--sweep time:9=2", "no workstation '9'"},
      {"--sweep-csv s.csv", "--sweep-csv needs a --sweep"},
  };
  for (const Case& c : cases) {
    const RunResult r = Run(std::string(c.args) + " plant.deck p.rpt");
    EXPECT_EQ(r.Status, 2) << c.args;
    EXPECT_TRUE(Has(r.Err, c.message)) << c.args << ": " << r.Err;
    // The folder is shared by all cases and nothing clears it between them, so a report written by
    // one case would make the later ones fail here too.
    EXPECT_FALSE(Exists("p.rpt")) << c.args;
    EXPECT_FALSE(Exists("s.csv")) << c.args;
  }
}

TEST_F(WhatIfTest, DesignFindsTheCheapestAndItsDeckGivesItsRate) {
  const RunResult r = Run("--design design.json --design-deck best.deck --json r.json plant.deck p.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ReadFile("p.rpt"), Slurp(TORV_EXAMPLES_DIR "/plant.rpt"));
  EXPECT_TRUE(Has(r.Out, "proved cheapest")) << r.Out;
  // Held by value on purpose: the parsed document is a temporary, and a reference to its member
  // would dangle after this statement.
  const nlohmann::json design = nlohmann::json::parse(ReadFile("r.json"))["design"];
  ASSERT_EQ(design["found"], true);
  EXPECT_EQ(design["proved_cheapest"], true);
  // 9 is the target rate in the example design file.
  EXPECT_GE(design["production_rate_items_per_hour"].get<double>(), 9.0);
  EXPECT_FALSE(design["frontier"].empty());
  // The deck of the configuration: only N, vehicles and servers differ, and a standard run of it
  // gives the design's rate.
  const std::vector<std::string> before = Lines(Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
  const std::vector<std::string> after = Lines(ReadFile("best.deck"));
  // The loop below indexes both decks with one counter, so unequal lengths must stop the test
  // here.
  ASSERT_EQ(before.size(), after.size());
  for (size_t k = 0; k < before.size(); ++k) {
    // Indices 2 to 9 are the eight lines a design may change: the size line, the transport line
    // and the six workstations. All others must be kept character for character.
    if (k < 2 || k > 9) {
      EXPECT_EQ(before[k], after[k]) << "line " << k + 1;
    }
  }
  // N is right-aligned in the five columns from offset 5 of the size line, so 12 pallets would
  // read as three blanks and 12.
  EXPECT_EQ(after[2].substr(5, 5), std::string(5 - std::to_string(design["pallets"].get<int>()).size(), ' ') +
                                       std::to_string(design["pallets"].get<int>()));
  // The round trip shows that the written deck carries everything the design's rate depends on,
  // since the two rates must be equal without a tolerance.
  const RunResult again = Run("--json again.json best.deck best.rpt");
  ASSERT_EQ(again.Status, 0) << again.Err;
  EXPECT_EQ(nlohmann::json::parse(ReadFile("again.json"))["system"]["production_rate_items_per_hour"],
            design["production_rate_items_per_hour"]);
}

TEST_F(WhatIfTest, BadDesignFilesAreRefusedWithTheirPlace) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Apart from the range case, which checks only the limits, each message names the file and, if
  // it parses as JSON, the path of the offending key. A missing key is reported at the path where
  // it should stand.
  const Case cases[] = {
      {R"({"target_rate_items_per_hour": 9, "stations": {"MILL": {"server_cost": 1, "max_servers": 0}}})",
       "d.json: /stations/MILL/max_servers: must be a whole number from 1 to 99"},
      {R"({"target_rate_items_per_hour": 9, "stations": {"SAW": {"server_cost": 1, "max_servers": 2}}})",
       "d.json: /stations/SAW: no workstation of this name or number in the deck"},
      {R"({"target_rate_items_per_hour": 9, "pallets": {"cost": -3, "max": 20}})",
       "d.json: /pallets/cost: must be a cost of 0 or more"},
      {R"({"target_rate_items_per_hour": 0})", "d.json: /target_rate_items_per_hour: must be a positive number"},
      {R"({"target_rate_items_per_hour": 9, "colour": 1})", "d.json: /colour: unknown key"},
      {R"({"target_rate_items_per_hour": 9, "vehicles": {"cost": 1, "max": 3, "speed": 2}})",
       "d.json: /vehicles/speed: unknown key"},
      {R"({"target_rate_items_per_hour": 9, "pallets": {"cost": 1}})", "d.json: /pallets/max: is missing"},
      {R"({"target_rate_items_per_hour": 9, "pallets": {"cost": 1, "max": 246}})", "from 1 to 245"},
      {R"({"pallets": {"cost": 1, "max": 20}})", "d.json: /target_rate_items_per_hour: is missing"},
      {R"({"target_rate_items_per_hour": 9,)", "d.json: not a JSON document"},
  };
  for (const Case& c : cases) {
    WriteFile("d.json", c.json);
    const RunResult r = Run("--design d.json plant.deck p.rpt");
    EXPECT_EQ(r.Status, 2) << c.json;
    EXPECT_TRUE(Has(r.Err, c.message)) << c.json << ": " << r.Err;
    EXPECT_FALSE(Exists("p.rpt")) << c.json;
  }
  // A design file that cannot be read ends with status 1, unlike one that is read and refused,
  // which ends with 2. Neither leaves a report.
  const RunResult missing = Run("--design none.json plant.deck p.rpt");
  EXPECT_EQ(missing.Status, 1);
  EXPECT_TRUE(Has(missing.Err, "cannot read design file 'none.json'")) << missing.Err;
  EXPECT_FALSE(Exists("p.rpt"));
}

TEST_F(WhatIfTest, AnUnreachableTargetGivesTheHighestRateAndExitOne) {
  WriteFile("d.json", R"({"target_rate_items_per_hour": 50, "pallets": {"cost": 1, "max": 30},
                          "stations": {"DRILL": {"server_cost": 5, "max_servers": 2}}})");
  const RunResult r = Run("--design d.json --json r.json plant.deck p.rpt");
  // A failed search still writes its JSON: found is false and the highest rate takes the place of
  // a configuration.
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(Has(r.Err, "no configuration within the limits of d.json reaches")) << r.Err;
  EXPECT_TRUE(Has(r.Err, "the highest rate they allow is")) << r.Err;
  const nlohmann::json design = nlohmann::json::parse(ReadFile("r.json"))["design"];
  EXPECT_EQ(design["found"], false);
  EXPECT_GT(design["highest_rate_items_per_hour"].get<double>(), 7.7);
  // The rate is only bracketed, but it must stay below the target that it failed to reach.
  EXPECT_LT(design["highest_rate_items_per_hour"].get<double>(), 50.0);
}

// --plot gets the sweep's curves (one per value of the second parameter) and the design's
// frontier below the run's own picture, in one document.
TEST_F(WhatIfTest, PlotHoldsTheSweepCurvesAndTheFrontier) {
  const RunResult r = Run("--sweep N=2..14 --sweep servers:MILL=3,4,5 --design design.json --plot p.svg plant.deck p.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string svg = ReadFile("p.svg");
  // The closing tags do not add to this count, because their slash stands between the bracket and
  // the name.
  EXPECT_EQ(Count(svg, "<svg"), 4u);  // the document, the run's picture and two panels
  EXPECT_EQ(Count(svg, "</svg>"), 4u);
  EXPECT_TRUE(Has(svg, "<svg y=\"680\""));
  EXPECT_TRUE(Has(svg, "<svg y=\"1080\""));
  EXPECT_TRUE(Has(svg, ">Production rate against N</text>"));
  EXPECT_TRUE(Has(svg, ">servers:MILL 5</text>"));
  EXPECT_TRUE(Has(svg, "frontier of the design search"));
  EXPECT_TRUE(Has(svg, ">target 9.000</text>"));
  // Three curves of 13 points each in the sweep panel.
  const size_t panel = svg.find("Production rate against N");
  // The text is cut from the sweep panel's title to the frontier's heading, so polylines of the
  // run's own picture and of the frontier are not counted.
  EXPECT_EQ(Count(svg.substr(panel, svg.find("frontier of the design") - panel), "<polyline"), 3u);
}

// From a model document, sweeps and design files name the stations by their whole names.
TEST_F(WhatIfTest, ModelDocumentsNameStationsWhole) {
  WriteFile("plant.json", Slurp(TORV_EXAMPLES_DIR "/plant.json"));
  // With --model the plant comes from the document, so the report is the only file named without
  // an option.
  const RunResult r = Run("--model plant.json --sweep servers:MILL=3,4 --design design.json --json r.json p.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  const nlohmann::json doc = nlohmann::json::parse(ReadFile("r.json"));
  EXPECT_EQ(doc["design"]["found"], true);
  // Point 0 sets MILL to 3 servers and must give exactly the rate of the unswept run.
  EXPECT_EQ(doc["sweep"]["points"][0]["production_rate_items_per_hour"], doc["system"]["production_rate_items_per_hour"]);
}

}  // namespace
}  // namespace torv_test
