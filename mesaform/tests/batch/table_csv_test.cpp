// The CSV table of saved layouts against the table screen that selection 11 draws for the same
// planner: every score field and rank the screen prints, read back from the CSV; shared ranks;
// the product columns without products; CSV quoting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/saved_layouts.h"
#include "batch/table_csv.h"
#include "core/problem_file.h"
#include "base/number_format.h"
#include "tests/dialogue/test_saved_fixture.h"

namespace mesa::testing {
namespace {

using Row = std::vector<std::string>;

// Splits at every comma and does not know about quotes, so it only suits tables in which no field
// is quoted, which holds for the header and the numbers compared here. Rows keep their order, with
// the header as row 0 and saved entry i as row i.
std::vector<Row> ParseCsv(const std::string& csv) {
  std::vector<Row> rows;
  std::istringstream lines(csv);
  std::string line;
  while (std::getline(lines, line)) {
    Row row;
    std::string field;
    std::istringstream fields(line);
    while (std::getline(fields, field, ',')) row.push_back(field);
    // getline yields no last field when a line ends in a comma: "a,b," gives two fields, and this
    // adds the empty third. Without products the last rank is empty, so the row would otherwise
    // have 8 fields instead of 9.
    if (!line.empty() && line.back() == ',') row.push_back("");
    rows.push_back(row);
  }
  return rows;
}

// The table screen of selection 11 for a copy of `p`, declining the deletion.
Frame TableScreen(const Planner& p) {
  Planner copy = p;
  TranscriptSession s("N\n");
  ShowSavedLayoutTable(copy, s.Scr());
  const std::vector<Frame> frames = s.Frames();
  EXPECT_EQ(frames.size(), 1u) << s.Output();
  return frames.empty() ? Frame{} : frames.back();
}

// Reads `len` characters from screen column `col`, counted from 1, while `row` indexes `rows`
// directly. A short row is padded with blanks first: column 57 with length 4 pads to 60 characters
// and takes offsets 56 to 59. A row that does not exist throws from at().
std::string Field(const Frame& f, int row, int col, int len) {
  std::string r = f.rows.at(static_cast<size_t>(row));
  r.resize(std::max(r.size(), static_cast<size_t>(col - 1 + len)), ' ');
  return r.substr(static_cast<size_t>(col - 1), static_cast<size_t>(len));
}

// Every field the screen shows, from the CSV of the same planner.
void ExpectCsvMatchesScreen(const Planner& p) {
  const Frame screen = TableScreen(p);
  Planner scored = p;
  // The scores must be computed before formatting. The screen worked on its own copy, so the two
  // sides share nothing but the starting planner.
  RunTablePass(scored);
  const std::vector<Row> csv = ParseCsv(FormatSavedLayoutCsv(scored));
  const int count = RoundIndex(p.SavedCount);
  ASSERT_EQ(csv.size(), static_cast<size_t>(count + 1));
  EXPECT_EQ(csv[0], (Row{"layout", "adjacency score", "R. score", "rel-dist score", "product movement",
                         "adjacency rank", "R. score rank", "rel-dist rank", "product movement rank"}));
  const bool products = p.Prob.ProdInfoSupplied != 0;
  for (int i = 1; i <= count; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const Row& r = csv[static_cast<size_t>(i)];
    ASSERT_EQ(r.size(), 9u);
    // An empty field reads as 0. The screen comparisons below only see rounded figures; the exact
    // ones at the end of the loop need the CSV to carry enough digits for strtof to return the
    // same float.
    const auto value = [&](int k) { return std::strtof(r[static_cast<size_t>(k)].c_str(), nullptr); };
    const auto rank = [&](int k) { return "-" + UsingNumber("##", value(k)); };
    EXPECT_EQ(Field(screen, i + 1, 1, 2), UsingNumber("##", value(0)));
    EXPECT_EQ(Field(screen, i + 1, 9, 6), UsingNumber("###.##", value(1)));
    EXPECT_EQ(Field(screen, i + 1, 23, 5), UsingNumber("##.##", value(2)));
    EXPECT_EQ(Field(screen, i + 1, 34, 8), UsingNumber("########", value(3)));
    EXPECT_EQ(Field(screen, i + 1, 49, 8), UsingNumber("########", value(4)));
    EXPECT_EQ(Field(screen, i + 1, 16, 3), rank(5));
    EXPECT_EQ(Field(screen, i + 1, 29, 3), rank(6));
    EXPECT_EQ(Field(screen, i + 1, 43, 3), rank(7));
    // Without products the movement column still holds 0 in both outputs, but the rank is empty in
    // the CSV and columns 57 to 60 of the screen are blank.
    if (products) {
      EXPECT_EQ(Field(screen, i + 1, 58, 3), rank(8));
    } else {
      EXPECT_EQ(r[4], "0");
      EXPECT_EQ(r[8], "");
      EXPECT_EQ(Field(screen, i + 1, 57, 4), "    ");
    }
    // The figures are the entry's own, exactly.
    EXPECT_EQ(value(1), scored.Saved[i].SavedAdjScore);
    EXPECT_EQ(value(3), scored.Saved[i].SavedRelDist);
  }
}

TEST(TableCsv, TheExampleProblemMatchesItsTableScreen) {
  std::ifstream in(std::string(MESAFORM_EXAMPLES_DIR) + "/plant.msf", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  Planner p;
  ResetPlanner(p);
  const Status st = ReadProblemText(text.str(), p);
  ASSERT_TRUE(st.Ok) << st.Message;
  // These two checks keep the test meaningful: the example must have products, so that the product
  // rank is compared, and three entries to rank.
  ASSERT_NE(p.Prob.ProdInfoSupplied, 0);
  ASSERT_EQ(p.SavedCount, 3);
  PrepareReadProblem(p);
  ExpectCsvMatchesScreen(p);
}

TEST(TableCsv, EqualScoresShareARankAndNoProductsLeaveTheProductRankEmpty) {
  Planner p;
  SetSixEqual(p);
  SaveCurrentTimes(p, 2);  // entries 1 and 2 are one layout: every score equal
  for (const int k : {3, 11}) {
    PlaceRotated(p, k);
    SaveCurrentTimes(p, 1);
  }
  // With the current layout cleared, the figures have to come from the saved entries. There are
  // four of them, which with the header makes the five rows expected below.
  ClearLayout(p, p.Current);
  ExpectCsvMatchesScreen(p);

  Planner scored = p;
  RunTablePass(scored);
  const std::vector<Row> csv = ParseCsv(FormatSavedLayoutCsv(scored));
  ASSERT_EQ(csv.size(), 5u);
  for (int col = 1; col <= 3; ++col) EXPECT_EQ(csv[1][static_cast<size_t>(col)], csv[2][static_cast<size_t>(col)]);
  // Stops at column 7 because the product rank in column 8 is empty here, and std::stoi would
  // throw on it.
  for (int col = 5; col <= 7; ++col) {
    SCOPED_TRACE("column " + std::to_string(col));
    EXPECT_EQ(csv[1][static_cast<size_t>(col)], csv[2][static_cast<size_t>(col)]);
    // A shared rank r is followed by r + 2, never r + 1, in the ranks of the other entries.
    const int shared = std::stoi(csv[1][static_cast<size_t>(col)]);
    for (const size_t other : {3u, 4u}) EXPECT_NE(std::stoi(csv[other][static_cast<size_t>(col)]), shared + 1);
  }
}

TEST(TableCsv, NoSavedLayoutGivesTheHeaderAlone) {
  Planner p;
  SetSixEqual(p);
  RunTablePass(p);
  EXPECT_EQ(FormatSavedLayoutCsv(p),
            "layout,adjacency score,R. score,rel-dist score,product movement,adjacency rank,R. score rank,"
            "rel-dist rank,product movement rank\n");
}

// A comma, a double quote, a line feed, a carriage return or blanks at the ends call for quotes,
// and inner double quotes are doubled. A blank inside the text does not, and an empty field stays
// empty.
TEST(TableCsv, FieldsAreQuotedWhereTheyMustBe) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"R. score", "R. score"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"x\"", "\"say \"\"x\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {" padded ", "\" padded \""},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.In), c.Out) << c.In;
}

}  // namespace
}  // namespace mesa::testing
