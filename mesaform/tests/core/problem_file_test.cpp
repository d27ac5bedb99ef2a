// Problem file and REL file: the exact text the writer produces, what the reader makes of it, and
// the files the reader refuses without touching the data in memory.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/building.h"
#include "core/planner.h"
#include "core/problem_file.h"
#include "tests/core/test_layout_fixture.h"

namespace mesa {
namespace {

// EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros need a function returning
// void. A refused value still fails the calling test, and the comparison there then sees whatever
// text was appended.
std::string Num(float v) {
  std::string s;
  EXPECT_TRUE(AppendFileNumber(s, v));
  return s;
}

// Up to seven digits a number stays in plain form: 9999999 is written as is, while 12345678 needs
// eight and becomes 1.234568E+07. Rounding comes first, so 99999999 turns into 1E+08. Small values
// follow the same limit on decimals: 1e-7 fits as .0000001, but 1.5e-7 would need eight and takes
// an exponent. No zero is written before the decimal point.
TEST(FileNumberTest, SevenSignificantDigitsWithoutBlanks) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.5f, ".5"},          {18, "18"},       {1350, "1350"},       {-3, "-3"},
      {12345678, "1.234568E+07"},              {1234567, "1234567"}, {10000000, "1E+07"},
      {-0.25f, "-.25"},      {0, "0"},         {1.35f, "1.35"},      {123.4567f, "123.4567"},
      {1e-7f, ".0000001"},   {1.5e-7f, "1.5E-07"},                   {1e-8f, "1E-08"},
      {21.942686f, "21.94269"},                {0.1f, ".1"},         {9999999.0f, "9999999"},
      {99999999.0f, "1E+08"}, {-1.234568e-20f, "-1.234568E-20"},
  };
  for (const auto& c : cases) EXPECT_EQ(Num(c.value), c.text) << c.value;

  // The string starts with "x" so that the check below shows both that refused values append
  // nothing and that text already there survives.
  std::string out = "x";
  EXPECT_FALSE(AppendFileNumber(out, std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(AppendFileNumber(out, std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(out, "x");
}

// Two departments, OFFICE 400 and STORE 250, code E, building shape 1.
Planner TwoDeptPlanner() {
  // The tables are used from index 1, and a pair's code sits at [i][j] with i below j, the half of
  // the chart the file holds.
  Planner p;
  ResetPlanner(p);
  p.Prob.DeptCount = 2;
  p.Prob.DeptName[1] = "OFFICE";
  p.Prob.DeptArea[1] = 400;
  p.Prob.DeptName[2] = "STORE";
  p.Prob.DeptArea[2] = 250;
  // The total must be current before UpdateBuildingSize below, which derives length and width from
  // area and ratio: 400 + 250 = 650, and 29.62263 by 21.94269 gives about 650 at a ratio of 1.35.
  RecomputeTotalArea(p.Prob);
  p.Prob.RelCode[1][2] = "E";
  ApplyFixedShape(p.Bldg, 1);
  p.Bldg.LWShape = 1;
  UpdateBuildingSize(p.Prob, p.Bldg);
  return p;
}

// The record after the code holds frame width and height in pixels, then a third of each (450 and
// 150 give 150 and 50), three letter placement numbers, the ratio, length, width and the shape
// answer. The two closing zeros stand for a problem with neither products nor saved layouts. The
// raw "\r\n" line ends are part of what is compared.
const char* const kTwoDeptFile =
    "2\r\n"
    "\"OFFICE\",400\r\n"
    "\"STORE\",250\r\n"
    "\"E\"\r\n"
    "450,150,150,50,19,6,15,1.35,29.62263,21.94269,1\r\n"
    "0\r\n"
    "0\r\n";

TEST(ProblemFileTest, TwoDepartmentExampleByteForByte) {
  std::string text;
  ASSERT_TRUE(FormatProblemFile(TwoDeptPlanner(), text).Ok);
  EXPECT_EQ(text, kTwoDeptFile);

  Planner q;
  ResetPlanner(q);
  q.Prob.CodeScore[1] = 8;  // the scores are not part of the file
  const Status st = ReadProblemText(text, q);
  ASSERT_TRUE(st.Ok) << st.Message;
  // ResetPlanner gave q none of these department values, so they can only have come from the text.
  // The total area has no field of its own in the file, so 650 shows that the reader brings it up
  // to date.
  EXPECT_EQ(q.Prob.DeptCount, 2);
  EXPECT_EQ(q.Prob.DeptName[2], "STORE");
  EXPECT_EQ(q.Prob.TotalArea, 650);
  EXPECT_EQ(q.Prob.RelCode[1][2], "E");
  EXPECT_EQ(q.Prob.CodeScore[1], 8);
  EXPECT_EQ(q.Bldg.LWRatio, 1.35f);
  EXPECT_EQ(q.Bldg.FramePixH, 150);
  EXPECT_EQ(q.Prob.ProdCount, 0);
  EXPECT_EQ(q.Prob.ProdInfoSupplied, 0);
  EXPECT_EQ(q.SavedCount, 0);
  // Written again, the problem read gives the same file.
  std::string again;
  ASSERT_TRUE(FormatProblemFile(q, again).Ok);
  EXPECT_EQ(again, text);
}

TEST(ProblemFileTest, NamesCodesAndAreasAsWrittenAndRead) {
  Planner p = TwoDeptPlanner();
  p.Prob.DeptCount = 3;
  // The three departments cover a name at full length, a name with a comma that only the quotes
  // keep together, and an area below 1. The three codes are one of two letters, an empty one and
  // one in lower case.
  p.Prob.DeptName[1] = "ASSEMBLY-BAY";  // 12 characters, written and read whole
  p.Prob.DeptArea[3] = 0.5f;
  p.Prob.DeptName[3] = "CAGE, WEST";
  p.Prob.RelCode[1][2] = "AB";
  p.Prob.RelCode[1][3] = "";
  p.Prob.RelCode[2][3] = "x";
  RecomputeTotalArea(p.Prob);
  UpdateBuildingSize(p.Prob, p.Bldg);
  std::string text;
  ASSERT_TRUE(FormatProblemFile(p, text).Ok);
  // The line ends on both sides of each search text make it match whole lines, so a shortened name
  // or extra characters would not be found.
  EXPECT_NE(text.find("\r\n\"ASSEMBLY-BAY\",400\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n\"CAGE, WEST\",.5\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n\"AB\"\r\n\"\"\r\n\"x\"\r\n"), std::string::npos);

  Planner q;
  ResetPlanner(q);
  const Status st = ReadProblemText(text, q);
  ASSERT_TRUE(st.Ok) << st.Message;
  EXPECT_EQ(q.Prob.DeptName[1], "ASSEMBLY-BAY");
  EXPECT_EQ(q.Prob.DeptName[3], "CAGE, WEST");
  EXPECT_EQ(q.Prob.DeptArea[3], 0.5f);
  EXPECT_EQ(q.Prob.TotalArea, 650.5f);
  // The writer puts out "AB" whole, but this reader keeps just the first character of a code. The
  // empty code stays empty and "x" keeps its case. ReadRelText differs here: it keeps "AB", as the
  // chart test further down shows.
  EXPECT_EQ(q.Prob.RelCode[1][2], "A");
  EXPECT_EQ(q.Prob.RelCode[1][3], "");
  EXPECT_EQ(q.Prob.RelCode[2][3], "x");
}

TEST(ProblemFileTest, TextTheFormatCannotHoldIsRefused) {
  Planner p = TwoDeptPlanner();
  // Names are written between quotes with no escape for a quote inside, so this one could not be
  // read back and the writer reports it instead.
  p.Prob.DeptName[2] = "5\" PIPE";
  // The old content is checked after each refusal in this test, because the writer must not leave
  // half a file in the caller's string.
  std::string text = "old";
  const Status st = FormatProblemFile(p, text);
  EXPECT_FALSE(st.Ok);
  EXPECT_NE(st.Message.find("name of department 2"), std::string::npos) << st.Message;
  EXPECT_EQ(text, "old");

  Planner q = TwoDeptPlanner();
  // A line end inside a code would break the quoted item over two lines, which the problem reader
  // also refuses. The report names the pair of departments, not the position in the file.
  q.Prob.RelCode[1][2] = "E\r\nX";
  const Status rel = FormatRelFile(q.Prob, text);
  EXPECT_FALSE(rel.Ok);
  EXPECT_NE(rel.Message.find("code of departments 1 and 2"), std::string::npos) << rel.Message;
  EXPECT_EQ(text, "old");

  // A count beyond its table (an entry caught half way) is refused, not read past the table.
  Planner r = TwoDeptPlanner();
  r.Prob.SeqTotal = 201;
  r.Prob.ProdCount = 1;
  const Status big = FormatProblemFile(r, text);
  EXPECT_EQ(big.Message, "number of sequence entries: 201 is outside 0 to 200");
  EXPECT_EQ(text, "old");
}

// Three departments 130, 100, 90 with two products and two saved layouts.
Planner FullPlanner() {
  Planner p;
  ResetPlanner(p);
  p.Prob.DeptCount = 3;
  const char* names[] = {"", "LATHE", "MILL", "PAINT"};
  const float areas[] = {0, 130, 100, 90};
  for (int i = 1; i <= 3; ++i) p.Prob.DeptName[i] = names[i], p.Prob.DeptArea[i] = areas[i];
  RecomputeTotalArea(p.Prob);
  p.Prob.RelCode[1][2] = "A";
  p.Prob.RelCode[1][3] = "X";
  p.Prob.RelCode[2][3] = "O";
  // The ratio is 7 / 1. It makes the flat 450 by 27 pixel frame that the round-trip and damage
  // tests search for as text, so another ratio here would break their search strings.
  ApplyCustomRatio(p.Bldg, 7, 1);
  p.Bldg.LWShape = 5;
  UpdateBuildingSize(p.Prob, p.Bldg);

  Problem& pr = p.Prob;
  pr.ProdCount = 2;
  pr.ProdInfoSupplied = 1;
  // A product's sequence is a run in one shared table, and the runs follow each other without
  // gaps. Product 1 holds entries 1 to 3, so product 2 must start at 1 + 3 = 4, and the total is 3
  // + 2 = 5. The reader refuses a file where these numbers disagree.
  pr.ProdName[1] = "BRK", pr.ProdUnitLoads[1] = 10, pr.ProdSeqStart[1] = 1, pr.ProdSeqLen[1] = 3;
  pr.ProdName[2] = "P1", pr.ProdUnitLoads[2] = 2.5f, pr.ProdSeqStart[2] = 4, pr.ProdSeqLen[2] = 2;
  const float seq[] = {0, 1, 2, 3, 3, 3};
  for (int k = 1; k <= 5; ++k) pr.SeqDept[k] = seq[k];
  pr.SeqTotal = 5;

  p.SavedCount = 2;
  Layout& a = p.Saved[1].Place;  // 1 and 2 in zone 5, 3 in zone 2 right
  // Zones and locations describe the same placement twice and have to agree. A location is zone *
  // 100 plus 1 for the left place or 2 for the right: 501 is zone 5 left, 202 is zone 2 right. A
  // zone's area is the sum of its departments, here 130 + 100 = 230.
  a.ZoneLeft[5] = 1, a.ZoneRight[5] = 2, a.ZoneArea[5] = 230;
  a.ZoneRight[2] = 3, a.ZoneArea[2] = 90;
  a.DeptLoc[1] = 501, a.DeptLoc[2] = 502, a.DeptLoc[3] = 202;
  Layout& b = p.Saved[2].Place;  // 3 in zone 9 left, 1 in zone 1 right, 2 in zone 1 left
  b.ZoneLeft[9] = 3, b.ZoneArea[9] = 90;
  b.ZoneRight[1] = 1, b.ZoneLeft[1] = 2, b.ZoneArea[1] = 230;
  b.DeptLoc[1] = 102, b.DeptLoc[2] = 101, b.DeptLoc[3] = 901;
  p.Saved[2].SavedAdjScore = 12;  // scores are not stored
  return p;
}

std::string FullText() {
  std::string text;
  EXPECT_TRUE(FormatProblemFile(FullPlanner(), text).Ok);
  return text;
}

// The expected tail interleaves the layouts: for each zone, and later for each department, the
// value of layout 1 comes before that of layout 2. So 501 and 102 are both locations of department
// 1.
TEST(ProblemFileTest, ProductsAndSavedLayoutsRoundTrip) {
  const std::string text = FullText();
  // Records 5 to 11 in order; zones before departments, right place before left place.
  const std::string tail =
      "2\r\n\"BRK\",10,1,3\r\n\"P1\",2.5,4,2\r\n5\r\n1\r\n2\r\n3\r\n3\r\n3\r\n"
      "2\r\n"
      "0,0,0\r\n1,2,230\r\n"    // zone 1: layout 1, layout 2
      "3,0,90\r\n0,0,0\r\n"     // zone 2
      "0,0,0\r\n0,0,0\r\n"
      "0,0,0\r\n0,0,0\r\n"
      "2,1,230\r\n0,0,0\r\n"    // zone 5
      "0,0,0\r\n0,0,0\r\n"
      "0,0,0\r\n0,0,0\r\n"
      "0,0,0\r\n0,0,0\r\n"
      "0,0,0\r\n0,3,90\r\n"     // zone 9
      "501\r\n102\r\n502\r\n101\r\n202\r\n901\r\n";
  // Without this check a text shorter than the tail would make the unsigned subtraction below
  // wrap, and substr would throw instead of giving a readable failure.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // A custom shape chosen first leaves the first letter column at 0.
  EXPECT_NE(text.find("\r\n450,27,150,9,19,1,0,7,"), std::string::npos) << text;

  Planner q;
  ResetPlanner(q);
  const Status st = ReadProblemText(text, q);
  ASSERT_TRUE(st.Ok) << st.Message;
  const Planner p = FullPlanner();
  // The text has no field for this flag; it is 1 because the reader found products. The
  // two-department example, without products, reads back with 0.
  EXPECT_EQ(q.Prob.ProdInfoSupplied, 1);
  EXPECT_EQ(q.Prob.ProdName[2], "P1");
  EXPECT_EQ(q.Prob.ProdUnitLoads[2], 2.5f);
  EXPECT_EQ(q.Prob.SeqTotal, 5);
  // Whole tables are compared, not just the used entries, so anything left behind after entry 5
  // would fail as well.
  EXPECT_EQ(q.Prob.SeqDept, p.Prob.SeqDept);
  EXPECT_EQ(q.Prob.ProdSeqStart, p.Prob.ProdSeqStart);
  EXPECT_EQ(q.SavedCount, 2);
  for (int l = 1; l <= 2; ++l) {
    EXPECT_EQ(q.Saved[l].Place.ZoneLeft, p.Saved[l].Place.ZoneLeft);
    EXPECT_EQ(q.Saved[l].Place.ZoneRight, p.Saved[l].Place.ZoneRight);
    EXPECT_EQ(q.Saved[l].Place.ZoneArea, p.Saved[l].Place.ZoneArea);
    EXPECT_EQ(q.Saved[l].Place.DeptLoc, p.Saved[l].Place.DeptLoc);
  }
  // The source planner had 12 here. A score is not in the file, so a layout read back starts at 0.
  EXPECT_EQ(q.Saved[2].SavedAdjScore, 0);
  EXPECT_EQ(q.Bldg.LetterRowStep, 1);
  // 7 digits do not hold every float: the width read is the nearest float to the text written,
  // and writing the problem read gives the same file again.
  EXPECT_NEAR(q.Bldg.BuildingWidth, p.Bldg.BuildingWidth, 1e-6f * p.Bldg.BuildingWidth);
  std::string again;
  ASSERT_TRUE(FormatProblemFile(q, again).Ok);
  EXPECT_EQ(again, text);
}

// Items are found by blanks, commas and line ends alike, so the product count may even stand on
// the building line, as in "1 0". Blanks around an unquoted name are dropped.
TEST(ProblemFileTest, ReaderDoesNotDependOnLineStructure) {
  // The two-department example with blanks, other line ends, an unquoted text and numbers split
  // by blanks instead of commas.
  const std::string text =
      "  2\n\"OFFICE\" , 400\r\n  STORE  ,250\n\n\"E\"\r\n"
      "450 150 150,50,19,6,15,1.35,29.62263,21.94269,1 0\n0";
  Planner q;
  ResetPlanner(q);
  const Status st = ReadProblemText(text, q);
  ASSERT_TRUE(st.Ok) << st.Message;
  std::string again;
  ASSERT_TRUE(FormatProblemFile(q, again).Ok);
  // Formatting what was read turns the loose text into the standard form, so one comparison covers
  // each item the file holds.
  EXPECT_EQ(again, kTwoDeptFile);
}

TEST(ProblemFileTest, BuildingLeftByACustomShapeAtStartUpIsRead) {
  // A custom ratio below 1.35 chosen first sets no letter placement, and the shape answer is
  // kept as typed (0 or 6 lead to the custom shape too).
  for (float answer : {0.0f, 6.0f, -2.0f, 1.5f}) {
    Planner p = TwoDeptPlanner();
    // TwoDeptPlanner has already applied shape 1, which sets letter placement 19, 6, 15. Starting
    // from an empty Building is what leaves the three zeros expected below.
    p.Bldg = Building{};
    ApplyCustomRatio(p.Bldg, 1, 2);
    p.Bldg.LWShape = answer;
    UpdateBuildingSize(p.Prob, p.Bldg);
    std::string text;
    ASSERT_TRUE(FormatProblemFile(p, text).Ok);
    // The ratio is 1 / 2, written as .5. The reader must accept three zeros for letter placement,
    // since a legitimate start can produce them.
    EXPECT_NE(text.find("\r\n165,150,55,50,0,0,0,.5,"), std::string::npos) << text;
    Planner q;
    ResetPlanner(q);
    const Status st = ReadProblemText(text, q);
    ASSERT_TRUE(st.Ok) << st.Message;
    // The answer is compared as a float and kept without rounding or a range check, which is why
    // -2 and 1.5 are among the cases.
    EXPECT_EQ(q.Bldg.LWShape, answer);
    EXPECT_EQ(q.Bldg.FramePixW, 165);
  }
}

TEST(ProblemFileTest, EveryCustomRatioThatDrawsIsWrittenAndReadBack) {
  // From 60 up to the last float below 67.5 the outline is 3 pixels high; the largest ratio is
  // written with 7 digits as 67.49999, which reads back as the same float.
  for (float ratio : {0.01f, 60.0f, 65.0f, 67.4999924f}) {
    SCOPED_TRACE(ratio);
    Planner p = FullPlanner();
    ApplyCustomRatio(p.Bldg, ratio, 1);
    // Needed after each ratio change, because length and width follow from the area and the ratio
    // and would otherwise still belong to ratio 7.
    UpdateBuildingSize(p.Prob, p.Bldg);
    std::string text;
    ASSERT_TRUE(FormatProblemFile(p, text).Ok);
    Planner q;
    ResetPlanner(q);
    const Status st = ReadProblemText(text, q);
    ASSERT_TRUE(st.Ok) << st.Message;
    // Exact equality holds at the upper end too. Floats near 67.5 are about 0.0000076 apart and
    // 67.49999 is only about 0.0000024 from the value used, so it reads back as that float and not
    // as 67.5, which the reader refuses.
    EXPECT_EQ(q.Bldg.LWRatio, ratio);
    EXPECT_EQ(q.Bldg.FramePixH, p.Bldg.FramePixH);
    EXPECT_EQ(q.Bldg.FramePixW, p.Bldg.FramePixW);
  }
}

TEST(ProblemFileTest, SequencesFillingAllEntriesAreWrittenAndReadBack) {
  // 14 products, 13 with 14 departments and the last with the 18 left: every one of the 200
  // sequence entries is used, the last product ending on entry 200.
  Planner p = TwoDeptPlanner();
  for (int prod = 1; prod <= MaxProducts; ++prod) {
    std::vector<float> seq;
    // The first 13 products take 13 * 14 = 182 entries, which leaves 200 - 182 = 18 for the last.
    const int length = prod < MaxProducts ? 14 : MaxSeqEntries - 14 * (MaxProducts - 1);
    // Alternates between departments 2 and 1, the only ones this planner has. Any other number
    // would be refused when the text is read.
    for (int k = 0; k < length; ++k) seq.push_back(static_cast<float>((prod + k) % 2 + 1));
    // Multiples of 1.5 up to 21 are exact in a float and in seven digits, so the unit loads can be
    // compared for equality after the round trip.
    testing::AddProduct(p.Prob, "P" + std::to_string(prod), static_cast<float>(prod) * 1.5f, seq);
  }
  ASSERT_EQ(p.Prob.SeqTotal, MaxSeqEntries);
  std::string text;
  const Status written = FormatProblemFile(p, text);
  ASSERT_TRUE(written.Ok) << written.Message;

  Planner q;
  ResetPlanner(q);
  const Status st = ReadProblemText(text, q);
  ASSERT_TRUE(st.Ok) << st.Message;
  EXPECT_EQ(q.Prob.ProdCount, MaxProducts);
  EXPECT_EQ(q.Prob.ProdInfoSupplied, 1);
  EXPECT_EQ(q.Prob.SeqTotal, MaxSeqEntries);
  EXPECT_EQ(q.Prob.SeqDept, p.Prob.SeqDept);
  EXPECT_EQ(q.Prob.ProdSeqStart, p.Prob.ProdSeqStart);
  EXPECT_EQ(q.Prob.ProdSeqLen, p.Prob.ProdSeqLen);
  EXPECT_EQ(q.Prob.ProdName, p.Prob.ProdName);
  EXPECT_EQ(q.Prob.ProdUnitLoads, p.Prob.ProdUnitLoads);
  // The last product starts at 182 + 1 = 183, and 183 + 18 - 1 = 200. An off-by-one in the
  // reader's upper limit would show here.
  EXPECT_EQ(q.Prob.ProdSeqStart[MaxProducts] + q.Prob.ProdSeqLen[MaxProducts] - 1, MaxSeqEntries);
  // Written again, the problem read is the same text.
  std::string again;
  ASSERT_TRUE(FormatProblemFile(q, again).Ok);
  EXPECT_EQ(again, text);
}

// What counts as a change is what the problem file would hold, measured against the last call of
// MarkProblemSaved. A planner never marked counts as changed once it has data, but not while it is
// empty.
TEST(ProblemFileTest, ChangesSinceTheProblemWasReadOrSaved) {
  Planner fresh;
  ResetPlanner(fresh);
  EXPECT_FALSE(HasUnsavedChanges(fresh)) << "nothing entered yet";
  EXPECT_TRUE(HasUnsavedChanges(FullPlanner())) << "typed, never saved";

  // Each case makes one change to a fresh copy. The lambdas capture nothing, so they convert to
  // plain function pointers.
  const struct {
    const char* Name;
    void (*Change)(Planner&);
    bool Changed;
  } cases[] = {
      {"nothing", [](Planner&) {}, false},
      {"an area", [](Planner& p) { p.Prob.DeptArea[2] = 101; }, true},
      {"a name", [](Planner& p) { p.Prob.DeptName[1] = "LATHES"; }, true},
      {"a chart code", [](Planner& p) { p.Prob.RelCode[2][3] = "E"; }, true},
      {"the building shape", [](Planner& p) { ApplyFixedShape(p.Bldg, 4); }, true},
      {"unit loads", [](Planner& p) { p.Prob.ProdUnitLoads[1] = 11; }, true},
      {"a saved layout deleted", [](Planner& p) { p.SavedCount = 1; }, true},
      {"a saved layout's place", [](Planner& p) { std::swap(p.Saved[2].Place.ZoneLeft[1], p.Saved[2].Place.ZoneRight[1]); }, true},
      // Not part of a problem file, so nothing a save would keep.
      {"a code score", [](Planner& p) { p.Prob.CodeScore[1] = 8; }, false},
      {"the current layout", [](Planner& p) { p.Current.DeptLoc[1] = 501; }, false},
      {"the table's scores", [](Planner& p) { p.Saved[1].SavedAdjScore = 0.5f; }, false},
      // The length and width the menu recomputes from the area and the ratio.
      {"the stored length", [](Planner& p) { p.Bldg.BuildingLength = 1; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Planner p = FullPlanner();
    MarkProblemSaved(p);
    // Checked before the change, so that a true result afterwards can only come from the change
    // itself.
    EXPECT_FALSE(HasUnsavedChanges(p));
    c.Change(p);
    EXPECT_EQ(HasUnsavedChanges(p), c.Changed);
    MarkProblemSaved(p);
    EXPECT_FALSE(HasUnsavedChanges(p)) << "saved again";
  }

  // A problem read is unchanged until something changes.
  Planner q;
  ResetPlanner(q);
  ASSERT_TRUE(ReadProblemText(FullText(), q).Ok);
  // Marking follows the read as a separate step, and from then on the data read is the state that
  // later changes are measured against.
  MarkProblemSaved(q);
  EXPECT_FALSE(HasUnsavedChanges(q));
  q.Prob.DeptArea[3] = 91;
  EXPECT_TRUE(HasUnsavedChanges(q));
}

// A planner in memory that a refused file must leave exactly as it was.
Planner Bystander() {
  Planner p = TwoDeptPlanner();
  p.Prob.DeptName[1] = "KEEP";
  // This cell lies below the diagonal, which the file does not hold. It would reveal a reader that
  // clears or replaces the whole chart before refusing a file.
  p.Prob.RelCode[2][1] = "I";
  return p;
}

// Comparing the formatted texts covers the fields a file holds. The lower chart cell and the total
// area are not among them, so they are checked separately. An ASSERT here ends only this function;
// the calling loop goes on.
void ExpectUntouched(const Planner& q) {
  std::string now, before;
  ASSERT_TRUE(FormatProblemFile(q, now).Ok);
  ASSERT_TRUE(FormatProblemFile(Bystander(), before).Ok);
  EXPECT_EQ(now, before);
  EXPECT_EQ(q.Prob.RelCode[2][1], "I");
  EXPECT_EQ(q.Prob.TotalArea, 650);
}

TEST(ProblemFileTest, TruncatedFileIsRefusedAtEveryCut) {
  const std::string text = FullText();
  // The last item is the final location code "901"; every cut before it leaves an item missing.
  const size_t lastItem = text.rfind("901");
  // Starts with the empty text and stops before the last item. A cut inside "901" would leave a
  // shorter number, an item that is present but wrong, which is a different kind of damage.
  for (size_t len = 0; len < lastItem; ++len) {
    Planner q = Bystander();
    const Status st = ReadProblemText(std::string_view(text).substr(0, len), q);
    EXPECT_FALSE(st.Ok) << "cut at " << len;
    ExpectUntouched(q);
  }
  Planner q = Bystander();
  const Status st = ReadProblemText(text.substr(0, text.find("\"MILL\"")), q);
  EXPECT_EQ(st.Message, "name of department 2 (line 3): the file ends before this item");
}

TEST(ProblemFileTest, DamagedItemIsReportedByName) {
  const struct {
    const char* from;  // text in the full file (first occurrence)
    const char* to;
    const char* message;  // start of the expected report
  } cases[] = {
      {"3\r\n\"LATHE\"", "19\r\n\"LATHE\"", "number of departments (line 1): \"19\" is not a whole number from 1 to 18"},
      {"3\r\n\"LATHE\"", "2.5\r\n\"LATHE\"", "number of departments (line 1)"},
      {"\"LATHE\",130", "\"LATHE\",0", "area of department 1 (line 2): \"0\" is not from .01 to 50000"},
      {"\"LATHE\",130", "\"LATHE\",50001", "area of department 1 (line 2): \"50001\" is not from .01 to 50000"},
      {"\"LATHE\",130", "\"LATHE\",.0099", "area of department 1 (line 2): \".0099\" is not from .01 to 50000"},
      {"\"MILL\",100", "\"MILL\",1O0", "area of department 2 (line 3): \"1O0\" is not a number"},
      {"\"MILL\",100", "\"MILL\",nan", "area of department 2 (line 3)"},
      {"\"MILL\",100", "\"MILL\",1E+39", "area of department 2 (line 3)"},
      {"\"MILL\",100", "\"MILL\"x,100", "name of department 2 (line 3): text follows the closing quote"},
      {"\"PAINT\"", "\"PAINT", "name of department 3 (line 4): a line end inside the quoted text"},
      {"\"PAINT\"", "\"PA\"INT\"", "name of department 3 (line 4): text follows the closing quote"},
      {",7,", ",67.5,",
       "length-to-width ratio (line 8): \"67.5\" is not from .01 to below 67.5, so the building outline would have "
       "no height or width"},
      {",7,", ",.0099,", "length-to-width ratio (line 8): \".0099\" is not from .01"},
      {"\r\n450,27,", "\r\n450,250,", "frame height in pixels (line 8): \"250\" is not above 0 and at most 199"},
      {"\r\n450,27,", "\r\n700,27,", "frame width in pixels (line 8)"},
      {"\r\n2\r\n\"BRK\"", "\r\n15\r\n\"BRK\"", "number of products (line 9)"},
      {"\"BRK\",10,", "\"BRK\",-1,", "unit loads of product 1 (line 10): \"-1\" is not from 0 to 50000"},
      {"\"BRK\",10,", "\"BRK\",50000.01,", "unit loads of product 1 (line 10): \"50000.01\" is not from 0 to 50000"},
      {"\"P1\",2.5,4,", "\"P1\",2.5,5,", "sequence start of product 2 (line 11)"},
      {"\"P1\",2.5,4,2\r\n5", "\"P1\",2.5,4,2\r\n6", "number of sequence entries (line 12)"},
      {"\"P1\",2.5,4,2\r\n5\r\n1", "\"P1\",2.5,4,2\r\n5\r\n4", "sequence entry 1 (line 13)"},
      {"\"P1\",2.5,4,2\r\n5\r\n1", "\"P1\",2.5,4,2\r\n5\r\n0", "sequence entry 1 (line 13)"},
      {"3\r\n3\r\n2\r\n0,0,0", "3\r\n3\r\n21\r\n0,0,0", "number of saved layouts (line 18)"},
      {"1,2,230\r\n3,0,90", "1,2,229\r\n3,0,90", "saved layout 2, zone 1 (line 20): the zone area"},
      {"1,2,230\r\n3,0,90", "1,2,230\r\n3,3,180", "saved layout 1, zone 2 (line 21): the left place"},
      {"1,2,230\r\n3,0,90", "1,4,230\r\n3,0,90", "saved layout 2, zone 1 left place (line 20)"},
      {"501\r\n102", "305\r\n102", "saved layout 1, location of department 1 (line 37): \"305\" is not a location"},
      {"501\r\n102", "503\r\n102", "saved layout 1, location of department 1 (line 37): \"503\""},
      {"501\r\n102", "0\r\n102", "saved layout 1, zone 5 (line 27): the left place holds department 1"},
      {"202\r\n901", "0\r\n901", "saved layout 1, zone 2 (line 21)"},
  };
  const std::string full = FullText();
  // Some cases break a single item's format or range, others only the agreement between items. A
  // zone area of 229 is a valid number but not 130 + 100, and a location of 0 is accepted by
  // itself yet contradicts zone 5, which still holds department 1.
  for (const auto& c : cases) {
    std::string text = full;
    const size_t at = text.find(c.from);
    // A search text that no longer occurs in the full file would leave the text undamaged, so the
    // whole test stops here.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::string(c.from).size(), c.to);
    Planner q = Bystander();
    const Status st = ReadProblemText(text, q);
    EXPECT_FALSE(st.Ok) << c.to;
    // rfind from position 0 can match only at the very start, so this tests for a prefix. The
    // table may therefore leave out the end of a long report.
    EXPECT_EQ(st.Message.rfind(c.message, 0), 0u) << st.Message;
    ExpectUntouched(q);
  }
}

TEST(ProblemFileTest, DepartmentPlacedTwiceIsRefused) {
  std::string text = FullText();
  // Layout 2 puts department 3 in zone 9 left; give zone 8 right the same department.
  const std::string z8 = "0,0,0\r\n0,0,0\r\n0,0,0\r\n0,3,90\r\n";
  const size_t at = text.find(z8);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, z8.size(), "0,0,0\r\n3,0,90\r\n0,0,0\r\n0,3,90\r\n");
  Planner q = Bystander();
  const Status st = ReadProblemText(text, q);
  EXPECT_FALSE(st.Ok);
  // The location list still gives 901 for department 3, so zone 8 is the one reported, not zone 9.
  EXPECT_EQ(st.Message.rfind("saved layout 2, zone 8", 0), 0u) << st.Message;
  ExpectUntouched(q);
}

TEST(RelFileTest, ChartRoundTripKeepsCodesAsRead) {
  Planner p = FullPlanner();
  p.Prob.RelCode[1][2] = "AB";
  std::string text;
  ASSERT_TRUE(FormatRelFile(p.Prob, text).Ok);
  // The file is the department count and then the codes of pairs 1-2, 1-3 and 2-3, without names
  // or areas.
  EXPECT_EQ(text, "3\r\n\"AB\"\r\n\"X\"\r\n\"O\"\r\n");

  Problem q = FullPlanner().Prob;
  // Emptied first, so that "X" below must come from the text. The cell at [3][1] is below the
  // diagonal and has to keep its "E".
  q.RelCode[1][3] = "";
  q.RelCode[3][1] = "E";
  const Status st = ReadRelText(text, q);
  ASSERT_TRUE(st.Ok) << st.Message;
  EXPECT_EQ(q.RelCode[1][2], "AB");
  EXPECT_EQ(q.RelCode[1][3], "X");
  EXPECT_EQ(q.RelCode[3][1], "E");
  EXPECT_EQ(q.DeptCount, 3);
}

TEST(RelFileTest, OtherDepartmentCountIsRefusedAndChartKept) {
  Problem six;
  six.DeptCount = 6;
  // Fills all 5 + 4 + 3 + 2 + 1 = 15 pairs, so the file is complete and only its department count
  // can cause the refusal.
  for (int i = 1; i < 6; ++i) {
    for (int j = i + 1; j <= 6; ++j) six.RelCode[i][j] = "U";
  }
  std::string text;
  ASSERT_TRUE(FormatRelFile(six, text).Ok);

  Problem q = FullPlanner().Prob;
  const Status st = ReadRelText(text, q);
  EXPECT_FALSE(st.Ok);
  EXPECT_NE(st.Message.find("number of departments (line 1): \"6\" differs from the 3 departments"),
            std::string::npos)
      << st.Message;
  EXPECT_EQ(q.DeptCount, 3);
  EXPECT_EQ(q.RelCode[1][2], "A");

  Problem r = FullPlanner().Prob;
  // Three departments need three codes and the text has two. The first one, "E", is readable, yet
  // the chart below still holds "A": nothing is stored until the whole text has been accepted.
  EXPECT_FALSE(ReadRelText("3\r\n\"E\"\r\n\"I\"\r\n", r).Ok);  // one code short
  EXPECT_EQ(r.RelCode[1][2], "A");
}

}  // namespace
}  // namespace mesa
