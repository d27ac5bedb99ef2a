// The deck parser over text, with no file: records and their line numbers, CR LF line ends, the
// bound on a line and on the part of a deck that is read, and the diagnostics that name the deck,
// the line, the record and the columns of what is refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/model.h"
#include "io/deck.h"
#include "io/deck_text.h"
#include "io/model_input.h"
#include "io/report_writer.h"
#include "io/run_error.h"
#include "tests/run_helper.h"

namespace torv {
namespace {

// A deck of two workstations and one product type with a routing of three operations.
const std::string SmallDeck =
    "Small cell\n"
    "1111\n"
    "    2    4    1\n"
    "AGV      1       1.5\n"
    "MILL     2\n"
    "LATHE    1\n"
    "PART     3       1.0       50.\n"
    "    1       4.0\n"
    "    2       3.5       2.0\n"
    "    1       1.0\n";

// The whole deck read into m; the diagnostic of a refusal, or "" when it is accepted.
std::string Parse(std::string_view text, Model& m, std::string* report = nullptr, bool cut = false) {
  ReportWriter w;
  DeckText deck(text, "t.deck", cut);
  ModelInput read;
  try {
    ReadTitleRecord(deck, m, read);
    ReadDeckBody(deck, m, w, read);
  } catch (const RunError& e) {
    return e.what();
  }
  if (report) *report = w.Text();
  return "";
}

TEST(DeckParser, ReadsTheRecordsIntoTheModelAndEchoesTheRouting) {
  const auto m = std::make_unique<Model>();
  std::string report;
  ASSERT_EQ(Parse(SmallDeck, *m, &report), "");
  EXPECT_EQ(m->DeckTitle, "Small cell" + std::string(70, ' '));
  EXPECT_EQ(m->StationCount, 2);
  EXPECT_EQ(m->ItemCount, 4);
  EXPECT_EQ(m->StationAt(1).StationName, "MILL ");
  EXPECT_EQ(m->StationAt(1).ServerCount, 2);
  EXPECT_EQ(m->ProductAt(1).RoutingLength, 3);
  EXPECT_EQ(m->ProductAt(1).ItemValue, 50.0);
  // Operations per item: 1 + 2 + 1 (the second operation's frequency is 2).
  EXPECT_EQ(m->ProductAt(1).ProductOperations, 4.0);
  // Option 1 in column 1 leaves the routing out of the report.
  EXPECT_EQ(report.find("routing for product type"), std::string::npos);
}

TEST(DeckParser, CrLfLineEndsReadAsTheirLfForm) {
  const auto lf = std::make_unique<Model>();
  const auto crlf = std::make_unique<Model>();
  std::string lfReport;
  std::string crlfReport;
  // Option 0 in column 1: the routing is echoed into the report.
  std::string deck = SmallDeck;
  deck.replace(deck.find("1111\n"), 5, "0000\n");
  ASSERT_EQ(Parse(deck, *lf, &lfReport), "");
  ASSERT_EQ(Parse(torv_test::WithCrLf(deck), *crlf, &crlfReport), "");
  EXPECT_EQ(crlf->DeckTitle, lf->DeckTitle);
  EXPECT_EQ(crlf->StationAt(2).StationName, "LATHE");
  EXPECT_EQ(crlf->StationAt(1).Workload, lf->StationAt(1).Workload);
  EXPECT_EQ(crlf->OperationsPerItem, lf->OperationsPerItem);
  EXPECT_NE(lfReport.find("routing for product type: PART"), std::string::npos);
  EXPECT_EQ(crlfReport, lfReport);
}

struct Refusal {
  const char* What;
  std::string Text;
  std::string Message;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.What; }

class DeckRefusals : public testing::TestWithParam<Refusal> {};

TEST_P(DeckRefusals, NameTheDeckLineRecordAndColumns) {
  const auto m = std::make_unique<Model>();
  EXPECT_EQ(Parse(GetParam().Text, *m), GetParam().Message);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeckRefusals,
    testing::Values(
        Refusal{"empty", "", "t.deck:1: the input deck ends before the title record"},
        Refusal{"title only, no line end", "Title", "t.deck:2: the input deck ends before the option record"},
        Refusal{"ends in the routing", SmallDeck.substr(0, SmallDeck.rfind("    1       1.0\n")),
                "t.deck:10: the input deck ends before the routing record 3 of product type 1"},
        Refusal{"letters in the item count", Replaced(SmallDeck, "    2    4    1", "    2    x    1"),
                "t.deck:3: size record, columns 6-10: \"    x\" is not a whole number"},
        Refusal{"station number outside", Replaced(SmallDeck, "    2       3.5", "    3       3.5"),
                "t.deck:9: routing record 2 of product type 1, columns 1-5: \"    3\" is not a workstation "
                "number from 1 to 2"},
        Refusal{"1E39 in a single-precision field", Replaced(SmallDeck, "    1       4.0", "    1      1E39"),
                "t.deck:8: routing record 1 of product type 1, columns 6-15: \"      1E39\" is beyond the range of "
                "the field, magnitudes up to 3.402823E38 (single precision)"},
        Refusal{"-1D999 in a double-precision field", Replaced(SmallDeck, "PART     3       1.0", "PART     3   -1D999 "),
                "t.deck:7: product record of product type 1, columns 11-20: \"   -1D999 \" is beyond the range of "
                "the field, magnitudes up to 1.797693E308 (double precision)"},
        Refusal{"an exponent without digits",
                Replaced(SmallDeck, "    1       4.0", "    1      4.0E"),
                "t.deck:8: routing record 1 of product type 1, columns 6-15: \"      4.0E\" is not a number"},
        Refusal{"a carriage return inside a field", Replaced(SmallDeck, "MILL     2", "MILL    \r2"),
                "t.deck:5: station record 1, columns 6-10: \"   \\x0d2\" is not a whole number"},
        Refusal{"a line longer than 4096 characters",
                "Title\n" + std::string(4097, '0') + "\n",
                "t.deck:2: option record: the line is longer than 4096 characters (a record is read from "
                "columns 1 to 80)"}),
    [](const testing::TestParamInfo<Refusal>& info) {
      std::string name = info.param.What;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(DeckText, ALineOfExactlyTheLimitIsARecordWhateverItsLineEnd) {
  const std::string text = std::string(MaxLineLength, '7') + "\r\nnext";
  DeckText deck(text, "t.deck");
  deck.Read("title record");
  EXPECT_EQ(deck.Columns(4095, 4098), "77  ");  // the CR is not part of the record
  deck.Read("option record");
  EXPECT_EQ(deck.Columns(1, 6), "next  ");
  EXPECT_THROW(deck.Read("size record"), RunError);
}

TEST(DeckText, RunningOutOfAPartOfADeckIsNotItsEnd) {
  // A deck read only in part: the records inside the part read, the first one past it is refused
  // with the reason, never taken as a short last record.
  const std::string text = "Title\n0000\n    1    ";
  DeckText deck(text, "t.deck", /*cut=*/true);
  deck.Read("title record");
  deck.Read("option record");
  try {
    deck.Read("size record");
    FAIL() << "a cut record was read";
  } catch (const RunError& e) {
    EXPECT_EQ(std::string(e.what()), "t.deck:3: size record: the input deck is longer than the " +
                                         std::to_string(MaxDeckBytes) + " bytes that are read of it");
  }
}

TEST(DeckText, AConsoleDeckGoesOnInItsSecondPartWithItsLineNumbers) {
  const std::string first = "Title\n";
  DeckText deck(first, "standard input");
  deck.Read("title record");
  const std::string rest = "0000\n    1    2    0\n";
  deck.Continue(rest, false);
  deck.Read("option record");
  deck.Read("size record");
  EXPECT_EQ(deck.Integer(6, 10), 2);
  try {
    deck.Read("transport record");
    FAIL() << "read past the end";
  } catch (const RunError& e) {
    EXPECT_EQ(std::string(e.what()), "standard input:4: the input deck ends before the transport record");
  }
}

}  // namespace
}  // namespace torv
