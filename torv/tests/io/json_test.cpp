// --json: the document holds the figures the report prints (each report line rebuilt from the
// JSON values must be a line of the report), leaves the report and the console as they were, and
// refuses missing names and files it cannot or must not write.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "io/json.h"
#include "io/report.h"
#include "tests/run_helper.h"

namespace torv_test {
namespace {

using nlohmann::json;
using torv::Line;

// Runs the program with --json on decks written into the fixture's directory, then compares exit
// status, console, report and parsed document. LinesFromJson turns a parsed document back into
// report lines with the report's own Line editing, and the example-plant test looks each of them
// up as whole text, so their order in the vector plays no part. Because fields are edited from the
// binary value, a figure has to be read back in the precision the report holds it in; Fl does that
// for the single-precision ones. The remaining tests check number text, small decks, title bytes,
// refused arguments and the handling of the output file.
const char* const Stop = "Stop - Program terminated.\n";

// Narrows the JSON double to float before editing. The two can print differently: 0.1f in F10.9 is
// .100000001, while the double 0.1 is .100000000.
float Fl(const json& j) { return j.get<float>(); }
// Pads or cuts the name to five columns, so "M1" becomes "M1" and three blanks whether or not the
// document keeps trailing blanks.
std::string Name5(const json& j) { return torv::EditA(j.get<std::string>(), 5); }

// Every line that the report prints from a figure, rebuilt from the JSON document alone.
std::vector<std::string> LinesFromJson(const json& d) {
  std::vector<std::string> lines;
  auto put = [&lines](const Line& l) { lines.push_back(l.Text()); };

  // The document is const here, so a lookup cannot add a missing key: the names used below must be
  // present in it.
  const json& model = d["workload_model"];
  for (const json& st : model["stations"]) {
    // The four figures of a station line are passed as the doubles of the document, without Fl.
    put(Line().B(1).I(st["station"], 3).B(3).A(Name5(st["name"]), 5).B(7).I(st["servers"], 3).B(4)
            .F(st["visit_frequency_fraction_of_operations"], 10, 5).B(7).F(st["processing_time_min_per_visit"], 10, 5)
            .B(6).F(st["workload_min_per_operation"], 10, 5).B(2).F(st["workload_per_server_min_per_operation"], 10, 5));
  }
  put(Line().B(1).T("mean number of operations to complete an item =").F(Fl(model["operations_per_item"]), 10, 5));
  for (const json& p : model["product_types"]) {
    // Edited as a double, although the figure of the same name for the whole model above is
    // narrowed to float.
    put(Line().T(" average number of operations to complete one item =").F(p["operations_per_item"], 7, 3));
    put(Line().T(" value of one item =").F(p["item_value"], 10, 2));
  }

  const json& sys = d["system"];
  put(Line().B(10).T("production rate =").F(Fl(sys["production_rate_items_per_hour"]), 8, 3).B(2).T("items per hour"));
  for (const json& t : sys["by_product_type"])
    put(Line().B(15).A(Name5(t["name"]), 5).B(3).F(Fl(t["production_rate_items_per_hour"]), 8, 3).B(3)
            .F(Fl(t["value_per_hour"]), 8, 3));
  put(Line().B(20).T("total value =").F(Fl(sys["total_value_per_hour"]), 9, 3));
  put(Line().B(10).T("average time in system =").F(Fl(sys["time_in_system_min"]), 9, 2).B(2).T("minutes"));
  put(Line().B(22).T("processing").B(2).F(Fl(sys["processing_min_per_item"]), 9, 2));
  put(Line().B(22).T("traveling").B(3).F(Fl(sys["traveling_min_per_item"]), 9, 2));
  put(Line().B(22).T("waiting").B(5).F(Fl(sys["waiting_min_per_item"]), 9, 2));

  const json& fn = d["functions_of_n"];
  const int n = sys["items_in_system"];
  // Rows count from one item, so the figures for n items are at index n - 1.
  const json& rows = fn["rows"];
  put(Line().B(16).T("1").B(8).F(Fl(rows[0]["production_rate_items_per_hour"]), 8, 3).B(14)
          .F(Fl(rows[0]["time_in_system_min"]), 9, 3));
  // The window runs five rows either side of n but starts no lower than 2, because the row for 1
  // is already put. With n = 10 it covers 5 to 15; with n = 3 it covers 2 to 8 instead of starting
  // at -2. The document must therefore hold at least n + 5 rows.
  for (int row = std::max(2, n - 5); row <= n + 5; ++row) {
    const json& r = rows[static_cast<size_t>(row - 1)];
    put(Line().B(14).I(r["items"], 3).B(8).F(Fl(r["production_rate_items_per_hour"]), 8, 3).B(14)
            .F(Fl(r["time_in_system_min"]), 9, 3));
  }
  put(Line().B(14).T("inf").B(8).F(Fl(fn["limit_production_rate_items_per_hour"]), 8, 3).B(18).T("inf"));
  put(Line().B(15).T("the bottleneck station is").B(1).I(fn["bottleneck_station"], 2));

  for (const json& s : d["station_measures"]) {
    put(Line().T("1summary for station number").I(s["station"], 3).T(" :").B(2).A(Name5(s["name"]), 5));
    put(Line().B(7).I(s["servers"], 3).B(10).F(Fl(s["server_utilization"]), 6, 3).B(12).F(Fl(s["busy_servers"]), 6, 3));
    put(Line().B(20).T("items at station").B(5).F(Fl(s["items_at_station"]), 7, 3));
    put(Line().B(20).T("items in process").B(5).F(Fl(s["items_in_process"]), 7, 3));
    put(Line().B(20).T("items waiting").B(8).F(Fl(s["items_waiting"]), 7, 3));
    const json& op = s["per_operation_min"];
    const json& item = s["per_item_min"];
    put(Line().B(15).T("total time (minutes)").B(12).F(Fl(op["total"]), 7, 3).B(12).F(Fl(item["total"]), 7, 3));
    // Processing per operation stays a double, while its neighbours and the per-item figure go
    // through Fl.
    put(Line().B(18).T("processing").B(19).F(op["processing"], 7, 3).B(12).F(Fl(item["processing"]), 7, 3));
    put(Line().B(18).T("waiting").B(22).F(Fl(op["waiting"]), 7, 3).B(12).F(Fl(item["waiting"]), 7, 3));
    // Both arrays are indexed by x itself, so the same index gives the two fractions of one table
    // row.
    const json& exact = s["distribution"]["fraction_of_time_with_x_items"];
    const json& exceeded = s["distribution"]["fraction_of_time_more_than_x_items"];
    // Put outside the loop so that the row for x = 0 is there even when both of its fractions are
    // below the threshold.
    put(Line().B(10).T("x =  0").B(15).F(Fl(exact[0]), 5, 4).B(20).F(Fl(exceeded[0]), 5, 4));
    // The report's table stops at the first x where both fractions are below its threshold.
    for (size_t x = 1; x < exact.size(); ++x) {
      const double q = exact[x];
      const double e = exceeded[x];
      if (q < torv::DistributionThreshold && e < torv::DistributionThreshold) break;
      put(Line().B(10).T("x =").I(static_cast<int64_t>(x), 3).B(15).F(q, 5, 4).B(20).F(e, 5, 4));
    }
  }

  const json& sens = d["sensitivity"];
  // The three tables share one line layout; only the key and the precision of the percentage
  // differ.
  for (const char* key : {"one_minute_less_processing", "one_percent_less_processing", "one_minute_less_workload"}) {
    for (const json& s : sens["stations"]) {
      const json& c = s[key];
      // Tables 1 and 3 hold their percentages in single precision, table 2 the double increment.
      const double percent = std::string(key) == "one_percent_less_processing" ? c["percent"].get<double>()
                                                                              : Fl(c["percent"]);
      put(Line().B(9).I(s["station"], 2).B(2).A(Name5(s["name"]), 5).B(16)
              .F(Fl(c["production_rate_change_items_per_hour"]), 6, 3).T(" units/hour (").F(percent, 7, 4)
              .T(" percent)"));
    }
  }
  for (const json& p : sens["product_mix_less_0_01"]) {
    put(Line().B(9).A(Name5(p["name"]), 5).B(15).F(Fl(p["production_rate_change_items_per_hour"]), 11, 3)
            .T(" items/hour (").F(Fl(p["percent"]), 7, 4).T(" percent)"));
    // The change in value is edited as a double, its percentage as a float. The text repeats
    // "items/hour" because the whole line is compared with the report.
    put(Line().B(9).A(Name5(p["name"]), 5).B(15).F(p["value_change_per_hour"], 11, 3).T(" items/hour (")
            .F(Fl(p["value_percent"]), 7, 4).T(" percent)"));
  }
  return lines;
}

using JsonTest = TempRun;

TEST_F(JsonTest, EveryPrintedFigureOfTheExamplePlantIsInTheDocument) {
  WriteFile("plant.deck", Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
  const RunResult r = Run("--json plant.json plant.deck plant.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The options change neither the report nor the console.
  EXPECT_EQ(r.Out, Stop);
  // Compared byte for byte with the stored report, so any effect of --json on the report shows.
  EXPECT_EQ(ReadFile("plant.rpt"), Slurp(TORV_EXAMPLES_DIR "/plant.rpt"));

  const json d = json::parse(ReadFile("plant.json"));
  const std::vector<std::string> report = Lines(ReadFile("plant.rpt"));
  // An empty array in the document would yield no lines and therefore no mismatch; the minimum
  // count below keeps the search from passing on too little.
  const std::vector<std::string> expected = LinesFromJson(d);
  // 7 summary lines + 1 + 6 per type, 12 system, 14 functions, 6 stations with work x 9 + their
  // distribution rows, 3 x 7 station and 2 x 3 product sensitivity rows.
  EXPECT_GT(expected.size(), 150u);
  // The match covers the full line, blanks included, so a figure shifted by one column fails as
  // well.
  for (const std::string& line : expected)
    EXPECT_NE(std::find(report.begin(), report.end(), line), report.end()) << "not in the report: [" << line << "]";

  // Beyond the printed rows: every n of the curve and every x of each distribution.
  EXPECT_EQ(d["functions_of_n"]["rows"].size(), 15u);
  for (const json& s : d["station_measures"]) {
    const json& exact = s["distribution"]["fraction_of_time_with_x_items"];
    // Ten items circulate in this plant, so x runs from 0 to 10, which makes eleven entries.
    ASSERT_EQ(exact.size(), 11u);
    ASSERT_EQ(s["distribution"]["fraction_of_time_more_than_x_items"].size(), 11u);
    // More than ten items can never be at one station, so the last entry is exactly zero and needs
    // no tolerance.
    EXPECT_EQ(s["distribution"]["fraction_of_time_more_than_x_items"][10], 0.0);
    double total = 0;
    for (const json& x : exact) total += x.get<double>();
    EXPECT_NEAR(total, 1.0, 1e-6) << "station " << s["station"];
  }
  EXPECT_EQ(d["workload_model"]["stations"].size(), 7u);
  // The transport station follows the workstations, here at index 6 of seven.
  EXPECT_EQ(d["workload_model"]["stations"][6]["transport"], true);
}

TEST_F(JsonTest, FloatsAreWrittenWithTheirShortestDigits) {
  struct Case {
    float v;
    const char* text;
  };
  const Case cases[] = {{7.759f, "7.759"}, {0.1f, "0.1"}, {1.0e-7f, "1e-07"}, {123456.79f, "123456.79"}, {0.0f, "0.0"}};
  for (const Case& c : cases) {
    // A plain cast of 0.1f to double would be written as 0.10000000149011612. The double returned
    // here must print as 0.1 and still give the same float when narrowed.
    const double d = torv::FloatForJson(c.v);
    EXPECT_EQ(static_cast<float>(d), c.v);
    EXPECT_EQ(json(d).dump(), c.text);
  }
}

TEST_F(JsonTest, FiguresAreExportedWhateverTheReportFlagsLeaveOut) {
  // Flags 1 1 0 0: no product phase, no summary, no station detail, no sensitivity in the report.
  WriteFile("cell.deck",
            "Small cell\n1100\n    2    3    1\nAGV      1       1.0\nM1       1\nM2       2\n"
            "P1       2        1.      10.\n    1       4.0\n    2       6.0\n");
  // Uses the form with "=", where the example-plant test gives the name as a separate argument.
  const RunResult r = Run("--json=cell.json cell.deck cell.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  const json d = json::parse(ReadFile("cell.json"));
  // Two workstations plus the transport station make three.
  ASSERT_EQ(d["station_measures"].size(), 3u);
  ASSERT_EQ(d["sensitivity"]["stations"].size(), 3u);
  // N = 3 items: the station means add up to N, and with one more item the rate grows.
  double total = 0;
  for (const json& s : d["station_measures"]) total += s["items_at_station"].get<double>();
  EXPECT_NEAR(total, 3.0, 1e-5);
  const json& rows = d["functions_of_n"]["rows"];
  // N + 5 rows again: 3 + 5 = 8.
  ASSERT_EQ(rows.size(), 8u);
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_GT(rows[i]["production_rate_items_per_hour"].get<double>(),
              rows[i - 1]["production_rate_items_per_hour"].get<double>());
  // Index 2 is the row for three items. The comparison is exact, so both places must carry the
  // same figure rather than two separately rounded ones.
  EXPECT_EQ(d["system"]["production_rate_items_per_hour"], rows[2]["production_rate_items_per_hour"]);
}

TEST_F(JsonTest, ATitleThatIsNotUtf8StillGivesADocument) {
  // The bytes e4 and f6 do not form valid UTF-8, and nlohmann's dump throws on such text unless
  // told to replace or ignore it.
  WriteFile("cell.deck",
            "Zelle \xe4\xf6 <&>\n1100\n    1    2    0\nAGV      1       1.0       2.0\nM1       1        .5       4.0\n");
  const RunResult r = Run("--json cell.json cell.deck cell.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  const json d = json::parse(ReadFile("cell.json"));
  // Each bad byte becomes U+FFFD, three bytes long: 6 for "Zelle ", 3 + 3 for the replacements and
  // 4 for " <&>" make 16. Whatever follows in the title is left out of the comparison.
  EXPECT_EQ(d["title"].get<std::string>().substr(0, 16), "Zelle \xef\xbf\xbd\xef\xbf\xbd <&>");
}

TEST_F(JsonTest, MissingNamesAreUsageErrors) {
  // The deck exists, so the refusals below come from the arguments and not from a missing input.
  WriteFile("plant.deck", Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
  // In turn: no name after the option, an empty name, another option where the name belongs, the
  // option given twice, one file for two outputs, and a value for an option that takes none.
  for (const char* args : {"plant.deck plant.rpt --json", "--json= plant.deck plant.rpt",
                           "--json --verify plant.deck plant.rpt", "--json a.json --json b.json plant.deck plant.rpt",
                           "--json x.out --plot x.out plant.deck plant.rpt", "--verify=yes plant.deck plant.rpt"}) {
    const RunResult r = Run(args);
    // Status 2 marks a usage error; an output file that cannot be written gives 1.
    EXPECT_EQ(r.Status, 2) << args;
    EXPECT_NE(r.Err, "") << args;
    EXPECT_EQ(r.Out, "") << args;
    EXPECT_FALSE(Exists("plant.rpt")) << args;  // refused before the run starts
  }
}

TEST_F(JsonTest, AFileThatCannotBeWrittenIsNamedAndTheReportStays) {
  WriteFile("plant.deck", Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
  std::filesystem::create_directory(Path("folder"));
  struct Case {
    const char* file;
    const char* reason;
  };
  // The first two reasons are the system's own error texts. The last two come from comparing the
  // name with the run's own files, and "./plant.rpt" shows that another spelling of the same path
  // is recognised.
  const Case cases[] = {
      {"no/such/folder/plant.json", "No such file or directory"},
      {"folder", "Is a directory"},
      {"plant.deck", "it is the file 'plant.deck' of this run"},
      {"./plant.rpt", "it is the file 'plant.rpt' of this run"},
  };
  // Kept for comparison after each run, since one case names the deck itself as the output.
  const std::string deck = ReadFile("plant.deck");
  for (const Case& c : cases) {
    const RunResult r = Run(std::string("--json ") + c.file + " plant.deck plant.rpt");
    EXPECT_EQ(r.Status, 1) << c.file;
    EXPECT_EQ(r.Err, std::string("torv: cannot write JSON file '") + c.file + "': " + c.reason + "\n");
    EXPECT_EQ(r.Out, "") << c.file;  // no "Stop": the run did not do all it was asked
    EXPECT_EQ(ReadFile("plant.rpt"), Slurp(TORV_EXAMPLES_DIR "/plant.rpt")) << c.file;
    EXPECT_EQ(ReadFile("plant.deck"), deck);
  }
  // Nothing half-written is left beside the refused names.
  for (const auto& entry : std::filesystem::directory_iterator(Path("")))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(JsonTest, AnExistingFileIsReplacedWholeAndKeepsItsMode) {
  WriteFile("plant.deck", Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
  // Old content left behind the new document would make the parse below throw.
  WriteFile("plant.json", std::string(100000, 'x'));
  // With the common umask of 022 a new file would get 0644, so finding 0640 afterwards shows that
  // the old mode was carried over.
  std::filesystem::permissions(Path("plant.json"), std::filesystem::perms(0640));
  const RunResult r = Run("--json plant.json plant.deck plant.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NO_THROW(json::parse(ReadFile("plant.json")));
  EXPECT_EQ(std::filesystem::status(Path("plant.json")).permissions(), std::filesystem::perms(0640));
}

}  // namespace
}  // namespace torv_test
