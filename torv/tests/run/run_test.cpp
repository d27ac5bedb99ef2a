// Whole runs of the torv binary: the golden report of the example plant, the name buffer and its
// prompts, the devices, the option flags that select the report sections, the defaults of the
// deck, and every kind of deck that is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/run_helper.h"

namespace torv_test {
namespace {

// Whole-output checks lean on these two strings. A successful run that sends its report to a file
// prints exactly Stop, after any prompts, so stray output fails the comparison. Refused runs are
// checked for its absence or for empty output.
const char* const Stop = "Stop - Program terminated.\n";
// Comes before each prompt for a name. The prompt itself, "UNIT 5? " for the deck or "UNIT 6? "
// for the report, has no newline, so expected outputs join it directly to whatever is printed
// next.
const char* const Missing = "File name missing or blank - Please enter name\n";

// Two workstations, one product type with a routing of two operations, three items.
std::vector<std::string> SmallDeck(const std::string& flags) {
  return {
      "Small test cell",                  // 1 title
      flags,                              // 2 options
      "    2    3    1",                  // 3 M N P
      "AGV      1       1.0",             // 4 transport
      "M1       1",                       // 5 station 1
      "M2       2",                       // 6 station 2
      "P1       2        1.      10.",    // 7 product type 1
      "    1       4.0",                  // 8 routing 1
      "    2       6.0",                  // 9 routing 2
  };
}

using RunTest = TempRun;

TEST_F(RunTest, GoldenReportOfTheExamplePlant) {
  // The deck is copied under the run's own names, so the report lands beside the copy and not in
  // the examples directory.
  WriteFile("plant.deck", Slurp(TORV_EXAMPLES_DIR "/plant.deck"));
  const RunResult r = Run("plant.deck plant.rpt");
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, Stop);
  EXPECT_EQ(r.Err, "");
  // Compares the whole text, so one changed blank fails. An intended change of the report layout
  // needs the example report updated with it.
  EXPECT_EQ(ReadFile("plant.rpt"), Slurp(TORV_EXAMPLES_DIR "/plant.rpt"));
}

TEST_F(RunTest, NamesFromTheCommandLineOrAskedOnTheConsole) {
  struct Case {
    std::string args;
    const char* input;
    std::string out;
  };
  // 2 + 80 + 7 = 89 characters, over the limit of 80 even before the report name is added.
  // Repeated slashes count as one in a path, so it would open in.deck if it were used.
  const std::string longPath = "./" + std::string(80, '/') + "in.deck";  // the same file
  // Names fill unit 5 first, then unit 6, and only a unit still without a name is asked for. One
  // answer may carry both names, so "in.deck out.rpt" typed at the unit 5 prompt leaves nothing to
  // ask. A blank answer brings the same prompt again: "in.deck", blank, "out.rpt" gives one prompt
  // for unit 5 and two for unit 6.
  const Case cases[] = {
      {"in.deck out.rpt", "", Stop},
      {"in.deck,out.rpt", "", Stop},
      {"in.deck , out.rpt", "", Stop},
      {"in.deck", "out.rpt\n", std::string(Missing) + "UNIT 6? " + Stop},
      {"", "in.deck out.rpt\n", std::string(Missing) + "UNIT 5? " + Stop},
      {"", "in.deck\n\nout.rpt\n",
       std::string(Missing) + "UNIT 5? " + Missing + "UNIT 6? " + Missing + "UNIT 6? " + Stop},
      // An empty name between two commas drops the rest of the buffer.
      {"in.deck,,other.rpt", "out.rpt\n", std::string(Missing) + "UNIT 6? " + Stop},
      // A command line of more than 80 characters is never used.
      {longPath + " out.rpt", "in.deck,out.rpt\n", std::string(Missing) + "UNIT 5? " + Stop},
  };
  for (const Case& c : cases) {
    WriteFile("in.deck", Join(SmallDeck("0000")));
    // Without this a report left by the previous case would satisfy the content check below.
    std::filesystem::remove(Path("out.rpt"));
    const RunResult r = Run(c.args, c.input);
    EXPECT_EQ(r.Status, 0) << c.args << ": " << r.Err;
    EXPECT_EQ(r.Out, c.out) << "args: " << c.args;
    EXPECT_TRUE(Has(ReadFile("out.rpt"), "system performance measures")) << c.args;
    // Matters for the case with two commas, where the name behind them must be dropped and not
    // taken as the report.
    EXPECT_FALSE(Exists("other.rpt"));
  }
}

TEST_F(RunTest, InputEndingAtAPromptIsAFailure) {
  WriteFile("in.deck", Join(SmallDeck("0000")));
  // With no names and no input the run stops at the first prompt, so unit 6 is not mentioned in
  // the output.
  const RunResult none = Run("", "");
  EXPECT_NE(none.Status, 0);
  EXPECT_EQ(none.Out, std::string(Missing) + "UNIT 5? ");
  EXPECT_TRUE(Has(none.Err, "unit 5")) << none.Err;
  // The blank line is an answer and repeats the prompt. Only the end of input behind it ends the
  // run, which is why the prompt for unit 6 is expected twice.
  const RunResult one = Run("in.deck", "\n");
  EXPECT_NE(one.Status, 0);
  EXPECT_EQ(one.Out, std::string(Missing) + "UNIT 6? " + Missing + "UNIT 6? ");
  EXPECT_TRUE(Has(one.Err, "unit 6")) << one.Err;
}

TEST_F(RunTest, FilesThatCannotBeUsed) {
  WriteFile("in.deck", Join(SmallDeck("0000")));
  // Kept to compare after each run, since two of the cases name the deck itself as the report, and
  // opening it for writing would empty it.
  const std::string deck = ReadFile("in.deck");
  // Serves two cases: a directory given as the deck, and a step in "./sub/../in.deck", which
  // resolves only if sub exists. That spelling differs from in.deck, so comparing the two names as
  // text would not find that they are the same file.
  std::filesystem::create_directory(Path("sub"));
  struct Case {
    const char* args;
    const char* err;
  };
  const Case cases[] = {
      {"missing.deck out.rpt", "cannot open input deck 'missing.deck': No such file or directory"},
      {"sub out.rpt", "cannot open input deck 'sub': Is a directory"},
      {"in.deck nodir/out.rpt", "cannot open report file 'nodir/out.rpt': No such file or directory"},
      {"in.deck in.deck", "report file 'in.deck' is the input deck"},
      {"in.deck ./sub/../in.deck", "report file './sub/../in.deck' is the input deck"},
      {"PRN out.rpt", "'PRN' is the printer and cannot be read as the input deck"},
  };
  for (const Case& c : cases) {
    const RunResult r = Run(c.args);
    EXPECT_NE(r.Status, 0) << c.args;
    EXPECT_TRUE(Has(r.Err, c.err)) << c.args << ": " << r.Err;
    EXPECT_FALSE(Has(r.Out, "Stop")) << c.args;
    EXPECT_EQ(ReadFile("in.deck"), deck) << c.args;  // the deck is never truncated
  }
}

TEST_F(RunTest, ConsoleAndPrinterObeyCarriageControl) {
  WriteFile("in.deck", Join(SmallDeck("0000")));
  ASSERT_EQ(Run("in.deck file.rpt").Status, 0);
  // A report written to a file keeps the control character in column 1. The expected device output
  // is built from it, so this test checks the translation and not the figures.
  const std::string file = ReadFile("file.rpt");
  // The same records with carriage control obeyed: "1" is a form feed, blank a line feed.
  std::string obeyed;
  bool first = true;
  for (const std::string& l : Lines(file)) {
    // An empty record counts as having a blank control character. It also needs its own branch
    // below, because substr(1) on an empty string throws.
    const char control = l.empty() ? ' ' : l[0];
    // The line feed goes before each record except the first, and the last one is closed after the
    // loop. Records "1", " a", "1b" become form feed, newline, "a", newline, form feed, "b",
    // newline.
    if (!first) obeyed += '\n';
    if (control == '1') obeyed += '\f';
    obeyed += l.empty() ? "" : l.substr(1);
    first = false;
  }
  obeyed += '\n';
  // Makes sure the sample begins with a page start, so the expected text opens with a form feed
  // and no line feed before it.
  ASSERT_EQ(file.substr(0, 2), "1\n");

  const RunResult console = Run("in.deck CON");
  EXPECT_EQ(console.Status, 0) << console.Err;
  // Report and closing message share standard output here, with the message after the last record.
  EXPECT_EQ(console.Out, obeyed + Stop);

  // The deck read from the console, the report to a spooler command started without a shell.
  const RunResult printer = Run("user lpt1", ReadFile("in.deck"), "TORV_PRINT_COMMAND='dd of=printed.txt status=none'");
  // The command is one value of several words, and dd copies its standard input to printed.txt.
  // The deck comes in through standard input, and the output is Stop alone, so no prompt appears.
  // The device names are given in lower case here and in capitals in the other runs.
  EXPECT_EQ(printer.Status, 0) << printer.Err;
  EXPECT_EQ(printer.Out, Stop);
  EXPECT_EQ(ReadFile("printed.txt"), obeyed);

  const RunResult noSpooler = Run("in.deck PRN", "", "TORV_PRINT_COMMAND=/nonexistent/spooler");
  EXPECT_NE(noSpooler.Status, 0);
  EXPECT_TRUE(Has(noSpooler.Err, "cannot start the print spooler '/nonexistent/spooler'")) << noSpooler.Err;
  // Unlike the spooler above, this one starts and then exits with a failure status. The run must
  // report failure too and must not print Stop.
  const RunResult failingSpooler = Run("in.deck PRN", "", "TORV_PRINT_COMMAND=false");
  EXPECT_NE(failingSpooler.Status, 0);
  EXPECT_FALSE(Has(failingSpooler.Out, "Stop"));
}

TEST_F(RunTest, OptionFlagsSelectTheSections) {
  struct Case {
    const char* flags;
    bool routingHeading, echoLines, summary, functions, table, pages, distribution, sensitivity;
  };
  // Read by digit, the rows show: the first at 0 prints the routing headings and their detail
  // lines, at 2 the headings alone, at 1 neither. The second at 1 drops the input summary. The
  // third at 1 gives the station table, at 2 the functions and station pages, at 3 the
  // distribution as well. The fourth, when not 0, adds the sensitivity page. The rows with 9 and 5
  // show that larger digits act like 3 and 1.
  const Case cases[] = {
      {"0000", true, true, true, false, false, false, false, false},
      {"1100", false, false, false, false, false, false, false, false},
      {"2010", true, false, true, false, true, false, false, false},
      {"0020", true, true, true, true, false, true, false, false},
      {"0031", true, true, true, true, false, true, true, true},
      {"0105", true, true, false, false, false, false, false, true},
      {"0090", true, true, true, true, false, true, true, false},
  };
  for (const Case& c : cases) {
    WriteFile("in.deck", Join(SmallDeck(c.flags)));
    const RunResult r = Run("in.deck out.rpt");
    ASSERT_EQ(r.Status, 0) << c.flags << ": " << r.Err;
    const std::string rpt = ReadFile("out.rpt");
    const std::string echo = "          1            1           4.000         1.000";
    // M1 takes one of the two operations, hence .500, and .500 x 4.0 minutes gives the 2.000 in
    // the last column.
    const std::string workload = "      1  M1         1.000      .500         4.000         4.000       2.000";
    EXPECT_EQ(Has(rpt, "1routing for product type: P1   "), c.routingHeading) << c.flags;
    // The headings and the operations total follow routingHeading, while the rows beneath follow
    // echoLines. With "2010" the headings and total stay and the rows go.
    EXPECT_EQ(Has(rpt, " workload summary for this product type"), c.routingHeading) << c.flags;
    EXPECT_EQ(Has(rpt, " average number of operations to complete one item =  2.000"), c.routingHeading);
    EXPECT_EQ(HasLine(rpt, echo), c.echoLines) << c.flags;
    EXPECT_EQ(HasLine(rpt, workload), c.echoLines) << c.flags;
    EXPECT_EQ(Has(rpt, "1input data summary"), c.summary) << c.flags;
    // The one section expected under all flags, which is why other tests look for its heading to
    // tell a finished report from a refused deck.
    EXPECT_TRUE(Has(rpt, "1system performance measures")) << c.flags;
    EXPECT_EQ(Has(rpt, "functions of n"), c.functions) << c.flags;
    EXPECT_EQ(Has(rpt, "1station performance measures"), c.table) << c.flags;
    EXPECT_EQ(Has(rpt, "1summary for station number"), c.pages) << c.flags;
    EXPECT_EQ(Has(rpt, "fraction of time"), c.distribution) << c.flags;
    EXPECT_EQ(Has(rpt, "1sensitivity information"), c.sensitivity) << c.flags;
  }
  // Without the distribution the station page still ends with its three empty lines.
  WriteFile("in.deck", Join(SmallDeck("0020")));
  ASSERT_EQ(Run("in.deck out.rpt").Status, 0);
  const std::string rpt = ReadFile("out.rpt");
  EXPECT_TRUE(Has(rpt, "   3.122\n\n\n\n1summary for station number  2 :  M2   \n")) << rpt;
  // The last page has no page behind it, so the file must end with the newline of its last row and
  // the three empty lines.
  EXPECT_EQ(rpt.substr(rpt.size() - 4), "\n\n\n\n");
}

TEST_F(RunTest, WithoutProductTypesTheStationRecordsGiveTheWork) {
  // One single-server machine of 3 minutes per operation and no transport time: g(n) = 3^n,
  // production rate 60 x (1 / 2 operations per item) / 3 = 10 items per hour at every N.
  WriteFile("in.deck", Join({"Single machine", "0031", "    1    4    0", "CART     0       0.0       2.0",
                             "M1       1       1.0       3.0"}));
  const RunResult r = Run("in.deck out.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<std::string> lines = Lines(ReadFile("out.rpt"));
  const std::string rpt = ReadFile("out.rpt");
  // The time in system follows from Little's law: 4 items at 10 per hour is 0.4 hours, or 24
  // minutes.
  EXPECT_TRUE(Has(rpt, "          production rate =  10.000  items per hour\n"
                       "          average time in system =    24.00  minutes\n"));
  EXPECT_TRUE(HasLine(rpt, "                      traveling         .00"));
  EXPECT_TRUE(HasLine(rpt, "   1   M1            1       1.00000          3.00000         3.00000     3.00000"));
  // The transport station: server count defaulted to 1, visit frequency 1 / OperationsPerItem.
  EXPECT_TRUE(HasLine(rpt, "   2   CART          1        .50000           .00000          .00000      .00000"));
  EXPECT_TRUE(HasLine(rpt, " mean number of operations to complete an item =   2.00000"));
  EXPECT_FALSE(Has(rpt, "production rates by product type"));
  EXPECT_TRUE(HasLine(rpt, "               the bottleneck station is  1"));
  // All four items are always at the machine: LengthIncrement = 4 - 3 = 1; no transport rows.
  EXPECT_TRUE(HasLine(rpt, "          1  M1                    3.333 units/hour (33.3333 percent)"));
  // With a length increment of 1 the station passes on the full change: 10 / 3 = 3.333 above, and
  // 1 percent of 10 = .100 here.
  EXPECT_TRUE(HasLine(rpt, "          1  M1                     .100 units/hour ( 1.0000 percent)"));
  // The long run of blanks matters: in the station table the server count follows CART after ten
  // blanks, so only a sensitivity row could match.
  EXPECT_FALSE(Has(rpt, "CART                 "));
  EXPECT_FALSE(Has(rpt, "proportion of product type"));  // the page ends after the third table
  // All four items are at the machine all the time, so the fraction at x = 4 is 1. Written as
  // 1.0000 it needs six characters, the field has five, and it is filled with asterisks.
  EXPECT_TRUE(HasLine(rpt, "          x =  4               *****                    .0000"));
}

// 245 items behind a transport of 1e-8 minutes per move, with 1e-8-minute operations at a
// five-server station and a single server: their true length increments, about 1e-74 and 1e-72,
// give rate changes far below anything printed, where the rounding of the two means they were
// once the difference of printed as -.024 units per hour. Every row of the two stations reads
// zero without a sign, the JSON document gives the increments themselves (positive, the three
// adding up to 1), and the self-check passes.
TEST_F(RunTest, StationsFarFromSaturationShowNoRateChange) {
  // Transport has relative work 1 x 1e-8 and each station .5 x 1e-8, so the items queue for
  // transport. The single server runs at half the load of the bottleneck, and .5 to the power 245
  // is about 1.8e-74, which is why the increments are so small.
  WriteFile("in.deck", Join({"Tiny times at a five-server station", "0031", "    2  245    0",
                             "AGV      1    1.0E-8       1.0", "FIVE     5        .5    1.0E-8",
                             "ONE      1        .5    1.0E-8"}));
  const RunResult r = Run("--json out.json --verify in.deck out.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_FALSE(Has(r.Out, "exceeds")) << r.Out;
  // Compares the number of checks with the number that end in ok, so a check can be added without
  // changing this test.
  EXPECT_EQ(Count(r.Out, ", ok\n"), Count(r.Out, "verify: ")) << r.Out;
  const std::string rpt = ReadFile("out.rpt");
  // Three sensitivity tables, one row each. The text has a blank where a minus sign would stand,
  // so a negative zero would not match.
  EXPECT_EQ(Count(rpt, "          1  FIVE                   .000 units/hour (  .0000 percent)"), 3u);
  EXPECT_EQ(Count(rpt, "          2  ONE                    .000 units/hour (  .0000 percent)"), 3u);
  const nlohmann::json doc = nlohmann::json::parse(ReadFile("out.json"));
  const nlohmann::json& stations = doc["station_measures"];
  // Two workstations, then transport at index 2, the same order as in the report.
  ASSERT_EQ(stations.size(), 3u);
  double sum = 0;
  for (size_t i = 0; i < 2; ++i) {
    const double li = stations[i]["length_increment"].get<double>();
    EXPECT_GT(li, 0.0) << i;
    EXPECT_LT(li, 1e-70) << i;
    sum += li;
  }
  sum += stations[2]["length_increment"].get<double>();
  // The mean numbers of items at all stations add up to N, so one more item raises their sum by
  // exactly 1. Nearly all of it falls to transport; the tolerance covers rounding.
  EXPECT_NEAR(sum, 1.0, 1e-12);
}

TEST_F(RunTest, DefaultsOfTheDeck) {
  std::vector<std::string> deck = SmallDeck("0000");
  deck[3] = "AGV               1.0";            // no transporter count
  deck[6] = "P1       2        1.";             // no item value
  deck[8] = "    2       6.0         0";        // frequency 0
  WriteFile("in.deck", Join(deck));
  const RunResult r = Run("in.deck out.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string rpt = ReadFile("out.rpt");
  // A frequency of 0 is taken as 1, so the echo shows the value used and not the one in the deck.
  EXPECT_TRUE(HasLine(rpt, "          2            2           6.000         1.000"));
  EXPECT_TRUE(HasLine(rpt, " value of one item =      1.00"));
  // Transport is numbered after the workstations, here 2 + 1 = 3. Its blank count became 1, and
  // .50000 is 1 / 2 operations per item.
  EXPECT_TRUE(Has(rpt, "\n   3   AGV           1        .50000 "));
}

TEST_F(RunTest, AMixNotAddingUpToOneIsUsedAsGivenWithAWarning) {
  struct Case {
    const char* first;
    const char* second;
    std::string err;
  };
  // Builds the complete error output, because the test compares it whole. The sum is printed in
  // short form with a leading zero, so .3 and .5 give "0.8".
  const auto warns = [](const std::string& sum) {
    return "torv: warning: the desired fractions of production add up to " + sum +
           ", not 1; they are used as given, so the rates of the product types do not add up to the "
           "production rate\n";
  };
  const Case cases[] = {
      {".6", ".55", warns("1.15")},
      {".3", ".5", warns("0.8")},
      {".7", ".3", ""},   // 0.7 + 0.3 is 0.99999999999999989 in double: 1 as written
      {"1E-1", ".9", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> deck = SmallDeck("0000");
    deck[2] = "    2    3    2";
    // Pads the fraction to end in column 20: "P1       2" fills columns 1-10, and ".6" gets eight
    // blanks before it. Without the padding the number would be read from the wrong columns.
    deck[6] = std::string("P1       2") + std::string(10 - std::string(c.first).size(), ' ') + c.first + "      10.";
    deck.push_back(std::string("P2       1") + std::string(10 - std::string(c.second).size(), ' ') + c.second +
                   "      10.");
    deck.push_back("    1       3.0");
    WriteFile("in.deck", Join(deck));
    std::filesystem::remove(Path("out.rpt"));
    const RunResult r = Run("in.deck out.rpt");
    // The mix is only warned about, so the run still ends with status 0 and the normal closing
    // message.
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, Stop);
    EXPECT_EQ(r.Err, c.err) << c.first << " + " << c.second;
    // The report is the one of the fractions as given.
    EXPECT_TRUE(Has(ReadFile("out.rpt"), "system performance measures")) << c.first;
  }
}

TEST_F(RunTest, NoValueProducedPrintsTheValuePercentageAsAsterisks) {
  // Fractions .5 and -.5 of two types of equal value: the total value is exactly 0.
  WriteFile("in.deck", Join({"Cancelling mix", "0001", "    1    2    2", "AGV      1       1.0", "M1       1",
                             "PA       2        .5       10.", "    1       2.0", "    1       2.0",
                             "PB       1       -.5       10.", "    1       2.0"}));
  const RunResult r = Run("in.deck out.rpt");
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string rpt = ReadFile("out.rpt");
  EXPECT_TRUE(HasLine(rpt, "                    total value =     .000"));
  // A share of a total of 0 has no value, so the field is filled with seven asterisks while the
  // run itself succeeds.
  EXPECT_TRUE(Has(rpt, " items/hour (******* percent)")) << rpt;
}

TEST_F(RunTest, RefusedDecks) {
  struct Case {
    const char* what;
    int line;  // 1-based line to replace by text; 0 to drop every line from `text` on
    std::string text;
    std::string err;
  };
  // Each expected text is the start of the message, and some stop after the columns. Column
  // numbers are 1-based and include both ends. "no production" names no line, because the mean, 0.
  // x 2 operations = 0, comes from the product records together and not from one field.
  const Case cases[] = {
      {"empty deck", 0, "1", "in.deck:1: the input deck ends before the title record"},
      {"deck ends early", 0, "9", "in.deck:9: the input deck ends before the routing record 2 of product type 1"},
      {"letter in a real", 9, "    2       x.5",
       "in.deck:9: routing record 2 of product type 1, columns 6-15: \"       x.5\" is not a number"},
      {"nan", 5, "M1       1       nan", "in.deck:5: station record 1, columns 11-20: \"       nan\" is not a number"},
      {"inf", 4, "AGV      1  infinity", "in.deck:4: transport record, columns 11-20: \"  infinity\" is not a number"},
      {"hexadecimal", 3, "  0x2    3    1", "in.deck:3: size record, columns 1-5: \"  0x2\" is not a whole number"},
      {"overflow", 7, "P1       2     1e400      10.",
       "in.deck:7: product record of product type 1, columns 11-20: \"     1e400\" is beyond the range of the "
       "field, magnitudes up to 1.797693E308 (double precision)"},
      {"too many stations", 3, "   50    3    1", "in.deck:3: size record, columns 1-5: \"   50\" is not a number of workstations from 0 to 49"},
      {"negative stations", 3, "   -1    3    1", "in.deck:3: size record, columns 1-5"},
      {"no items", 3, "    2    0    1", "in.deck:3: size record, columns 6-10: \"    0\" is not a number of items from 1 to 245"},
      {"too many items", 3, "    2  246    1", "in.deck:3: size record, columns 6-10"},
      {"too many types", 3, "    2    3   81", "in.deck:3: size record, columns 11-15: \"   81\" is not a number of product types from 0 to 80"},
      {"negative types", 3, "    2    3   -1", "in.deck:3: size record, columns 11-15"},
      {"option digit", 2, "00x0", "in.deck:2: option record, columns 3-3: \"x\" is not a whole number"},
      {"no servers", 6, "M2       0", "in.deck:6: station record 2, columns 6-10: \"    0\" is not a server count of 1 or more"},
      {"station outside", 8, "    3       4.0",
       "in.deck:8: routing record 1 of product type 1, columns 1-5: \"    3\" is not a workstation number from 1 to 2"},
      {"no routing", 7, "P1       0        1.      10.",
       "in.deck:7: product record of product type 1, columns 6-10: \"    0\" is not a routing length of 1 or more"},
      {"no production", 7, "P1       2        0.      10.", "in.deck: product records: the mean number of operations per item"},
  };
  for (const Case& c : cases) {
    // The flags ask for the distribution and sensitivity pages too, so the refusals are tested
    // with most of the report requested.
    std::vector<std::string> deck = SmallDeck("0031");
    if (c.line > 0)
      deck[static_cast<size_t>(c.line - 1)] = c.text;
    else
      deck.resize(static_cast<size_t>(std::stoi(c.text) - 1));
    WriteFile("in.deck", Join(deck));
    std::filesystem::remove(Path("out.rpt"));
    const RunResult r = Run("in.deck out.rpt");
    // Status 1 is for a refused deck; a wrong option gives 2, as HelpAndVersion checks.
    EXPECT_EQ(r.Status, 1) << c.what;
    // One diagnostic line, naming the file, the line, the record and the columns.
    EXPECT_EQ(r.Err.rfind("torv: " + c.err, 0), 0u) << c.what << ": " << r.Err;
    // Together with the prefix check this means the diagnostic is the whole error output, on a
    // single line.
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    EXPECT_TRUE(Has(r.Err, c.err)) << c.what << ": " << r.Err;
    EXPECT_EQ(r.Out, "") << c.what;
    // The report file may or may not exist after a refusal. If it does, it must stop short of the
    // results.
    if (Exists("out.rpt")) {
      EXPECT_FALSE(Has(ReadFile("out.rpt"), "system performance measures")) << c.what;
    }
  }
}

TEST_F(RunTest, RefusedDecksWithoutProductTypes) {
  struct Case {
    const char* what;
    std::vector<std::string> deck;
    std::string err;
  };
  // In the first case the transport record ends at column 20, and no routing is there to supply
  // the mean. In the second, transport takes 0.0 minutes and M1 has no figures. In the third,
  // 1e-300 and 1e300 each fit a double, but their ratio of 1e600 is far beyond its limit of about
  // 1.8e308.
  const Case cases[] = {
      {"no operations per item",
       {"t", "0000", "    1    3    0", "AGV      1       1.0", "M1       1       1.0       2.0"},
       "in.deck:4: transport record, columns 21-30: \"          \" is not a positive mean number of operations"},
      {"no work anywhere",
       {"t", "0000", "    1    3    0", "AGV      1       0.0       1.0", "M1       1"},
       "in.deck: no station has work"},
      {"workloads beyond double range apart",
       {"t", "0000", "    1    3    0", "AGV      1    1e-300       1.0", "M1       1       1.0     1e300"},
       "in.deck: the station workloads span too wide a range"},
  };
  for (const Case& c : cases) {
    WriteFile("in.deck", Join(c.deck));
    const RunResult r = Run("in.deck out.rpt");
    EXPECT_EQ(r.Status, 1) << c.what;
    EXPECT_TRUE(Has(r.Err, c.err)) << c.what << ": " << r.Err;
    EXPECT_EQ(r.Out, "") << c.what;
    EXPECT_FALSE(Has(ReadFile("out.rpt"), "system performance measures")) << c.what;
  }
}

TEST_F(RunTest, HelpAndVersion) {
  // Given without file names: the run must answer and end with status 0 instead of failing at a
  // prompt for unit 5.
  const RunResult help = Run("--help");
  EXPECT_EQ(help.Status, 0);
  EXPECT_TRUE(Has(help.Out, "usage: torv")) << help.Out;
  const RunResult version = Run("--version");
  EXPECT_EQ(version.Status, 0);
  EXPECT_TRUE(Has(version.Out, "torv ")) << version.Out;
  // Both file names are present, so the refusal can only come from the option.
  const RunResult bad = Run("--frobnicate in.deck out.rpt");
  EXPECT_EQ(bad.Status, 2);
  EXPECT_TRUE(Has(bad.Err, "unknown option '--frobnicate'")) << bad.Err;
}

}  // namespace
}  // namespace torv_test
