// The deck channel as the whole program uses it: a file read at once, a pipe read in blocks, the
// console deck read around the report's name asked on the same console, and CR LF decks, each
// giving the report of the example plant byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tests/run_helper.h"

namespace torv_test {
namespace {

const char* const Stop = "Stop - Program terminated.\n";
const char* const Missing = "File name missing or blank - Please enter name\n";

using DeckChannelTest = TempRun;

TEST_F(DeckChannelTest, EveryWayOfReadingTheDeckGivesTheSameReport) {
  const std::string deck = Slurp(TORV_EXAMPLES_DIR "/plant.deck");
  const std::string golden = Slurp(TORV_EXAMPLES_DIR "/plant.rpt");
  const size_t titleEnd = deck.find('\n') + 1;
  struct Case {
    const char* what;
    std::string file;   // written as in.deck when not empty
    std::string args;
    std::string input;  // standard input
    std::string out;
  };
  const Case cases[] = {
      {"a file", deck, "in.deck out.rpt", "", Stop},
      {"a CR LF file", WithCrLf(deck), "in.deck out.rpt", "", Stop},
      // Records after the last one the deck needs are never read as records.
      {"a file with lines after its records", deck + "trailing notes\n", "in.deck out.rpt", "", Stop},
      {"a pipe", "", "/dev/stdin out.rpt", deck, Stop},
      {"the console", "", "con out.rpt", deck, Stop},
      {"the console in CR LF", "", "con out.rpt", WithCrLf(deck), Stop},
      // The title is read before the report's name is asked, on the same console.
      {"the console, the report asked between", "", "con", deck.substr(0, titleEnd) + "out.rpt\n" +
       deck.substr(titleEnd), std::string(Missing) + "UNIT 6? " + Stop},
      {"the console, both names asked", "", "", "user\n" + deck.substr(0, titleEnd) + "out.rpt\n" +
       deck.substr(titleEnd), std::string(Missing) + "UNIT 5? " + Missing + "UNIT 6? " + Stop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Path("out.rpt"));
    if (!c.file.empty()) WriteFile("in.deck", c.file);
    const RunResult r = Run(c.args, c.input);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, c.out);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(ReadFile("out.rpt"), golden);
  }
}

TEST_F(DeckChannelTest, ATitleOfTheLongestRecordOnTheConsoleInCrLf) {
  const std::string deck = Slurp(TORV_EXAMPLES_DIR "/plant.deck");
  const std::string body = deck.substr(deck.find('\n') + 1);
  const std::string title(4096, 'T');
  const RunResult fits = Run("con", title + "\r\nout.rpt\n" + body);
  EXPECT_EQ(fits.Status, 0) << fits.Err;
  EXPECT_TRUE(Has(ReadFile("out.rpt"), std::string(80, 'T'))) << "the title's first 80 columns";
  // One character more is refused at the title, before the report's name is asked.
  const RunResult tooLong = Run("con", title + "T\r\nother.rpt\n" + body);
  EXPECT_EQ(tooLong.Status, 1);
  EXPECT_EQ(tooLong.Out, "");
  EXPECT_EQ(tooLong.Err,
            "torv: standard input:1: title record: the line is longer than 4096 characters (a record is read "
            "from columns 1 to 80)\n");
  EXPECT_FALSE(Exists("other.rpt"));
}

}  // namespace
}  // namespace torv_test
