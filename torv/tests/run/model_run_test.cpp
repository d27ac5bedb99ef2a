// --model and --write-model as runs of the program: every deck the tests hold, written as a model
// and read back, gives the same report, console and JSON byte for byte, and its model written again
// is the same document; whole names beside 5-column names; a refused model leaves no report; the
// report's name asked on the console; the shipped example model is the one the program writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_helper.h"

namespace torv_test {
namespace {

const char* const Stop = "Stop - Program terminated.\n";

using ModelRunTest = TempRun;

// Every deck of the examples, the golden reports and the fuzz corpora.
std::vector<std::filesystem::path> EveryDeck() {
  std::vector<std::filesystem::path> decks;
  for (const char* folder : {TORV_EXAMPLES_DIR, TORV_SOURCE_DIR "/tests/golden", TORV_SOURCE_DIR "/fuzz/corpus"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.path().extension() == ".deck") decks.push_back(entry.path());
  std::sort(decks.begin(), decks.end());
  return decks;
}

TEST_F(ModelRunTest, EveryAcceptedDeckGivesTheSameReportFromItsModel) {
  size_t accepted = 0;
  size_t refused = 0;
  for (const std::filesystem::path& deck : EveryDeck()) {
    SCOPED_TRACE(deck.string());
    for (const char* f : {"r1", "r2", "r3", "m.json", "m2.json", "j1.json", "j2.json"})
      std::filesystem::remove(Path(f));
    WriteFile("in.deck", Slurp(deck));
    const RunResult fromDeck = Run("--json j1.json --write-model m.json in.deck r1");
    const RunResult plain = Run("in.deck r3");
    EXPECT_EQ(fromDeck.Status, plain.Status) << fromDeck.Err;
    if (plain.Status != 0) {
      // A refused deck has no model to write.
      EXPECT_FALSE(Exists("m.json"));
      ++refused;
      continue;
    }
    ++accepted;
    ASSERT_EQ(fromDeck.Status, 0) << fromDeck.Err;
    EXPECT_EQ(ReadFile("r1"), ReadFile("r3"));  // the model written beside it changes nothing
    const RunResult fromModel = Run("--json j2.json --write-model m2.json --model m.json r2");
    EXPECT_EQ(fromModel.Status, 0) << fromModel.Err;
    EXPECT_EQ(fromModel.Out, fromDeck.Out);
    EXPECT_EQ(fromModel.Err, fromDeck.Err);  // a warning about the mix, say
    EXPECT_EQ(ReadFile("r2"), ReadFile("r1"));
    EXPECT_EQ(ReadFile("j2.json"), ReadFile("j1.json"));
    EXPECT_EQ(ReadFile("m2.json"), ReadFile("m.json"));
  }
  // Both kinds are among the decks, or the loop above checked less than it says.
  EXPECT_GT(accepted, 0u);
  EXPECT_GT(refused, 0u);
  std::printf("decks written as a model and read back: %zu accepted, %zu refused\n", accepted, refused);
}

TEST_F(ModelRunTest, TheExampleModelIsTheOneTheProgramWrites) {
  WriteFile("plant.deck", Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
  const RunResult r = Run("--write-model plant.json plant.deck plant.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ReadFile("plant.json"), Slurp(TORV_EXAMPLES_DIR "/plant.json"));
  WriteFile("example.json", Slurp(TORV_EXAMPLES_DIR "/plant.json"));
  const RunResult m = Run("--model example.json example.rpt");
  ASSERT_EQ(m.Status, 0) << m.Err;
  EXPECT_EQ(ReadFile("example.rpt"), Slurp(TORV_EXAMPLES_DIR "/plant.rpt"));
}

const char* const WholeNames = R"({
  "title": "Grinding cell",
  "options": {"routing_echo": 0, "input_summary": 0, "station_detail": 2, "sensitivity": 0},
  "pallets": 4,
  "transport": {"name": "CONVEYOR", "minutes_per_move": 0.5},
  "stations": [{"name": "GRINDER 1", "servers": 2}, {"name": "WASHER", "servers": 1}],
  "products": [{"name": "SPINDLE", "fraction": 1, "value": 40, "routing": [
    {"station": "GRINDER 1", "minutes": 6}, {"station": "WASHER", "minutes": 2.5}]}]
})";

TEST_F(ModelRunTest, TheReportPrintsFiveColumnsAndTheJsonTheWholeNames) {
  WriteFile("m.json", WholeNames);
  const RunResult r = Run("--model m.json --json out.json r.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string report = ReadFile("r.rpt");
  EXPECT_TRUE(Has(report, "GRIND")) << report;
  EXPECT_FALSE(Has(report, "GRINDER")) << report;
  EXPECT_FALSE(Has(report, "CONVEYOR")) << report;
  const std::string json = ReadFile("out.json");
  for (const char* whole : {"\"GRINDER 1\"", "\"WASHER\"", "\"CONVEYOR\"", "\"SPINDLE\""})
    EXPECT_TRUE(Has(json, whole)) << whole;

  // The same plant as a deck, names cut to their columns: the same report.
  WriteFile("cell.deck", Join({"Grinding cell", "0020", "    2    4    1", "CONVE    1       0.5", "GRIND    2",
                               "WASHE    1", "SPIND    2        1.       40.", "    1       6.0", "    2       2.5"}));
  ASSERT_EQ(Run("cell.deck d.rpt").Status, 0);
  EXPECT_EQ(ReadFile("d.rpt"), report);
}

TEST_F(ModelRunTest, ARefusedModelLeavesNoReport) {
  struct Case {
    std::string change;  // replaces the first occurrence of what in WholeNames
    std::string what;
    std::string message;
  };
  const Case cases[] = {
      {"{\"station\": \"GRND\"", "{\"station\": \"WASHER\"", "torv: m.json: /products/0/routing/1/station: \"GRND\" is not a station "
                                      "(stations: GRINDER 1, WASHER)\n"},
      {"\"pallets\": 246", "\"pallets\": 4", "torv: m.json: /pallets: 246 is not a number of pallets from 1 to 245\n"},
      {"\"fraction\": 0", "\"fraction\": 1", "torv: m.json: /products: the mean number of operations per item, "
                                             "weighted by the desired fractions of production (their fraction), is "
                                             "not positive\n"},
      {"\"pallets\" 4", "\"pallets\": 4", "torv: m.json: line 4, column 13: syntax error while parsing object "
                                          "separator - unexpected number literal; expected ':'\n"},
  };
  for (const Case& c : cases) {
    std::string doc = WholeNames;
    const size_t at = doc.find(c.what);
    ASSERT_NE(at, std::string::npos) << c.what;
    doc.replace(at, c.what.size(), c.change);
    WriteFile("m.json", doc);
    WriteFile("old.rpt", "the report of an earlier run\n");
    std::filesystem::remove(Path("new.rpt"));
    const RunResult old = Run("--model m.json old.rpt");
    EXPECT_EQ(old.Status, 1) << c.change;
    EXPECT_EQ(old.Out, "") << c.change;
    EXPECT_EQ(old.Err, c.message) << c.change;
    EXPECT_EQ(ReadFile("old.rpt"), "the report of an earlier run\n");
    const RunResult fresh = Run("--model m.json new.rpt");
    EXPECT_EQ(fresh.Status, 1);
    EXPECT_FALSE(Exists("new.rpt")) << c.change;
  }
  const RunResult missing = Run("--model none.json r.rpt");
  EXPECT_EQ(missing.Status, 1);
  EXPECT_TRUE(Has(missing.Err, "none.json")) << missing.Err;
  EXPECT_FALSE(Exists("r.rpt"));
}

// A deck's columns hold bytes; a name that is not UTF-8 has its report, but cannot be a document.
TEST_F(ModelRunTest, ADeckWhoseNameIsNotUtf8GetsItsReportButNoModel) {
  WriteFile("in.deck", Join({"Cell", "0000", "    1    3    1", "AGV      1       1.0", "FR\xc4SE    1",
                             "P1       1        1.", "    1       4.0"}));
  const RunResult r = Run("--write-model m.json in.deck r.rpt");
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "torv: m.json: /stations/0/name: byte 3 is not UTF-8 text; the model document is not written\n");
  EXPECT_FALSE(Exists("m.json"));
  ASSERT_EQ(Run("in.deck plain.rpt").Status, 0);
  EXPECT_EQ(ReadFile("r.rpt"), ReadFile("plain.rpt"));
}

TEST_F(ModelRunTest, TheReportsNameIsAskedForOnTheConsole) {
  WriteFile("m.json", WholeNames);
  const RunResult r = Run("--model m.json", "r.rpt\n");
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, std::string("File name missing or blank - Please enter name\nUNIT 6? ") + Stop);
  EXPECT_TRUE(Exists("r.rpt"));
}

TEST_F(ModelRunTest, OptionsAndFilesThatCannotBeUsed) {
  WriteFile("m.json", WholeNames);
  WriteFile("in.deck", Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
  struct Case {
    std::string args;
    int status;
    std::string errPart;
  };
  const Case cases[] = {
      {"--model", 2, "--model needs a file name"},
      {"--write-model", 2, "--write-model needs a file name"},
      {"--model m.json --model m.json r.rpt", 2, "--model is given twice"},
      {"--model m.json --write-model m.json r.rpt", 2, "name the same file 'm.json'"},
      {"--model m.json --design d.json --design-deck d.deck r.rpt", 2, "with --model there is no deck"},
      {"--write-model r.rpt in.deck r.rpt", 1, "r.rpt"},     // never over the report
      {"--write-model in.deck in.deck r.rpt", 1, "in.deck"},  // nor over the deck
      {"--model m.json m.json", 1, "m.json"},                 // the report never over the model
  };
  for (const Case& c : cases) {
    const std::string before = ReadFile("m.json");
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.Status, c.status) << c.args << "\n" << r.Err;
    EXPECT_TRUE(Has(r.Err, c.errPart)) << c.args << "\n" << r.Err;
    EXPECT_EQ(ReadFile("m.json"), before) << c.args;
    EXPECT_EQ(ReadFile("in.deck"), Slurp(TORV_EXAMPLES_DIR "/plant.deck")) << c.args;
  }
}

}  // namespace
}  // namespace torv_test
