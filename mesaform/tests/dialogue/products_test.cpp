// Product dialogues: the start-up question and entry, the summary with its exact columns, the
// changes (eliminate, unit loads, sequence, add) and the refusals that keep the tables whole.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/product_data.h"
#include "dialogue/products.h"
#include "tests/core/test_layout_fixture.h"
#include "tests/dialogue/test_layout_transcript.h"

namespace mesa {
namespace {

using testing::AddProduct;
using testing::Frame;
using testing::TranscriptSession;

// Five departments D1..D5 on building shape 1.
void SetFiveDepartments(Planner& p) { testing::SetProblem(p, {10, 20, 30, 40, 50}); }

// Start and length are passed through RoundIndex before they serve as loop bound and index. A
// product that starts at 4 with length 2 yields SeqDept[4] and SeqDept[5]; length 0 yields an
// empty vector.
std::vector<float> Sequence(const Problem& prob, int k) {
  std::vector<float> seq;
  for (int i = 0; i < RoundIndex(prob.ProdSeqLen[k]); ++i)
    seq.push_back(prob.SeqDept[RoundIndex(prob.ProdSeqStart[k]) + i]);
  return seq;
}

// The sequences lie in product order without gaps and SeqTotal is the sum of their lengths.
void ExpectProductInvariants(const Problem& prob) {
  // Starts count from 1, like the product numbers. Lengths 3, 2 and 4 must give starts 1, 4 and 6.
  // An empty sequence takes no entries, so the product after it has the same start.
  float next = 1;
  for (int k = 1; k <= RoundIndex(prob.ProdCount); ++k) {
    EXPECT_EQ(prob.ProdSeqStart[k], next) << "product " << k;
    next += prob.ProdSeqLen[k];
  }
  // Here next is one past the last entry in use: 10 for lengths 3, 2 and 4, hence a total of 9.
  // Without products the loop does not run and the total must be 0.
  EXPECT_EQ(prob.SeqTotal, next - 1);
}

// Answers joined by line ends.
std::string Answers(std::initializer_list<const char*> lines) {
  std::string all;
  // The last answer gets its line end too, so a final "" is a real answer: RET on its own.
  for (const char* line : lines) all += std::string(line) + "\n";
  return all;
}

// The first frame whose row `row` starts with `text`, or nullptr.
const Frame* FindFrame(const std::vector<Frame>& frames, int row, const std::string& text) {
  for (const Frame& f : frames) {
    // rfind with position 0 matches at the start of the row and nowhere else. The result points
    // into the caller's vector, which therefore has to be a named variable that outlives it, not a
    // temporary.
    if (f.rows.at(static_cast<size_t>(row)).rfind(text, 0) == 0) return &f;
  }
  return nullptr;
}

// The text is 67 characters long and a blank follows it, which is why the summary's frame headers
// put the cursor at 19,69.
constexpr const char* SummaryQuestion =
    "C-CHANGE PRODUCT INFO     M-MATRIX    ENTER KEY FOR RETURN TO MENU?";

// The reply has to be the single letter: "yes" declines just as "N" and a bare RET do. Declining
// leads on to the fixed placement, not to the main menu.
TEST(ProductStartUp, DeclinedLeavesNoProducts) {
  for (const char* answer : {"N", "", "yes"}) {
    Planner p;
    SetFiveDepartments(p);
    TranscriptSession s(Answers({answer}));
    s.Scr().SetGraphicsMode();  // as the building-shape screen leaves it
    EXPECT_EQ(ProductStartUp(p, s.Scr()), ProductNext::FixedPlacement) << answer;
    EXPECT_EQ(p.Prob.ProdCount, 0);
    EXPECT_EQ(p.Prob.ProdInfoSupplied, 0);
    const auto frames = s.Frames();
    ASSERT_EQ(frames.size(), 1u);
    // The header says text although the screen was handed over in graphics mode, so the question
    // has to switch the mode itself.
    EXPECT_EQ(frames[0].header, "=== frame 1 text at 5,56");
    EXPECT_EQ(frames[0].rows[5], "  DO YOU WANT TO SUPPLY PRODUCT INFORMATION (Y OR N) ?");
  }
}

// Entry runs in two passes: first identifier and unit loads for both products, then their
// sequences. The summary follows by itself and takes the last answer.
TEST(ProductStartUp, EntryThenSummaryWithItsColumns) {
  Planner p;
  SetFiveDepartments(p);
  TranscriptSession s(Answers({"y", "2",                  // two products
                               "ABCDE", "10", "P1", "7",  // identifiers and unit loads
                               "1", "2", "9", "2", "0",   // product 1; 9 is out of range
                               "0",                       // product 2: empty sequence
                               ""}));                     // summary: back to the menu
  EXPECT_EQ(ProductStartUp(p, s.Scr()), ProductNext::MainMenu);
  const Problem& prob = p.Prob;
  EXPECT_EQ(prob.ProdInfoSupplied, 1);
  ASSERT_EQ(prob.ProdCount, 2);
  // The stored identifier is cut to three characters; shorter ones such as P1 stay as they are.
  EXPECT_EQ(prob.ProdName[1], "ABC");
  EXPECT_EQ(prob.ProdName[2], "P1");
  EXPECT_EQ(prob.ProdUnitLoads[1], 10);
  EXPECT_EQ(prob.ProdUnitLoads[2], 7);
  // The department typed twice in a row is stored twice.
  EXPECT_EQ(Sequence(prob, 1), (std::vector<float>{1, 2, 2}));
  EXPECT_EQ(prob.ProdSeqLen[2], 0);
  // Product 1 fills entries 1 to 3, so the empty product 2 still gets the next free start, 4, and
  // a product added later would begin there as well.
  EXPECT_EQ(prob.ProdSeqStart[2], 4);
  ExpectProductInvariants(prob);

  const auto frames = s.Frames();
  // One frame is taken per answer, 13 in all. frames[k] is the screen on which answer k + 1 was
  // asked, so the effect of an answer shows in the frame after it.
  ASSERT_EQ(frames.size(), 13u);
  EXPECT_EQ(frames[1].rows[5], " NUMBER OF PRODUCTS (MAX 14) ?");
  EXPECT_EQ(frames[2].rows[5], " GIVE 3 CHARACTER IDENTIFIER FOR PRODUCT  1 ?");
  // The unit-loads question repeats the identifier as typed.
  EXPECT_EQ(frames[3].rows[6], " UNIT LOADS FOR ABCDE?");
  EXPECT_EQ(frames[3].header, "=== frame 4 text at 6,24");

  // Sequence position i is asked on row i + 3: the first on row 4, the third on row 6.
  EXPECT_EQ(frames[6].header, "=== frame 7 text at 4,4");
  const Frame& seq = frames[8];
  EXPECT_EQ(seq.rows[2], "DEPARTMENT SEQUENCE FOR PRODUCT ABC");
  EXPECT_EQ(seq.rows[3], "DEPARTMENT INDEX-RETURN, O TO TERMINATE");
  EXPECT_EQ(seq.rows[4], " ? 1");
  EXPECT_EQ(seq.rows[5], " ? 2");
  EXPECT_EQ(seq.rows[6], " ?");
  EXPECT_EQ(seq.header, "=== frame 9 text at 6,4");
  EXPECT_EQ(seq.rows[20], " 1  D1         2  D2          3  D3          4  D4          5  D5");
  // After 9: "OUT OF RANGE" under the entry row, asked again at the same row.
  EXPECT_EQ(frames[9].rows[7], "OUT OF RANGE");
  // The refused 9 is wiped from its row, so the new answer starts on an empty field.
  EXPECT_EQ(frames[9].rows[6], " ?");
  EXPECT_EQ(frames[9].header, "=== frame 10 text at 6,4");
  // The next entry takes the row of the message.
  EXPECT_EQ(frames[10].rows[6], " ? 2");
  // The exact match shows that the rest of "OUT OF RANGE" is blanked as well, not just overwritten
  // at its start.
  EXPECT_EQ(frames[10].rows[7], " ?");
  // The second product starts on a blanked entry column.
  EXPECT_EQ(frames[11].rows[2], "DEPARTMENT SEQUENCE FOR PRODUCT P1");
  EXPECT_EQ(frames[11].rows[4], " ?");
  EXPECT_EQ(frames[11].rows[5], "");

  const Frame& summary = frames[12];
  EXPECT_EQ(summary.header, "=== frame 13 text at 19,69");
  EXPECT_EQ(summary.rows[1], "    PRODUCT SUMMARY");
  // The field of product k ends at column 7 + 5k: 12 for the first and 17 for the second. Numbers
  // are set flush right in it, names flush left in its last three columns, so P1 stands in columns
  // 15 and 16.
  EXPECT_EQ(summary.rows[2], "PROD. #    1    2");
  EXPECT_EQ(summary.rows[3], "NAME     ABC  P1");
  EXPECT_EQ(summary.rows[4], "UN. LDS   10    7");
  EXPECT_EQ(summary.rows[5], "");
  EXPECT_EQ(summary.rows[6], "           1");
  // Sequence position i stands on row i + 5. Product 2 has no sequence, so its column stays blank
  // on these rows.
  EXPECT_EQ(summary.rows[7], "           2");
  EXPECT_EQ(summary.rows[8], "           2");
  EXPECT_EQ(summary.rows[9], "");
  EXPECT_EQ(summary.rows[19], SummaryQuestion);
  EXPECT_EQ(summary.rows[20], seq.rows[20]);
}

TEST(ProductStartUp, UnitLoadsUpToTheLargestThatEveryFlowFigureHolds) {
  Planner p;
  SetFiveDepartments(p);
  // 50000.01 is still distinct from 50000 as a float, so it tests the limit closely. 3E38 lies
  // just below the largest float and so arrives as a finite number. 50000 itself is accepted.
  TranscriptSession s(Answers({"Y", "1", "Q", "50000.01", "3E38", "50000", "4", "0", ""}));
  EXPECT_EQ(ProductStartUp(p, s.Scr()), ProductNext::MainMenu);
  EXPECT_EQ(p.Prob.ProdUnitLoads[1], 50000);
  const auto frames = s.Frames();
  ASSERT_GT(frames.size(), 6u);
  // Frame 3 asks for the unit loads the first time; 4 and 5 are the repeats after the two refused
  // numbers.
  for (int k : {4, 5}) {
    EXPECT_EQ(frames[k].rows[6], " UNIT LOADS FOR Q?") << k;
    EXPECT_EQ(frames[k].rows[25], "UNIT LOADS MUST BE FROM 0 TO 50000") << k;
  }
}

// Counts and departments with a fraction are refused, not rounded: 2.5 does not become 2 or 3
// products, and 1.5 names no department.
TEST(ProductStartUp, RefusedAnswersAreAskedAgain) {
  Planner p;
  SetFiveDepartments(p);
  TranscriptSession s(Answers({"Y", "15", "-1", "2.5", "1",  // counts outside 0..14 or not whole
                               "Q", "-5", "5",               // negative unit loads
                               "-1", "1.5", "6", "x", "4", "0", ""}));
  EXPECT_EQ(ProductStartUp(p, s.Scr()), ProductNext::MainMenu);
  ASSERT_EQ(p.Prob.ProdCount, 1);
  EXPECT_EQ(p.Prob.ProdUnitLoads[1], 5);
  EXPECT_EQ(Sequence(p.Prob, 1), (std::vector<float>{4}));

  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 15u);
  for (int k : {2, 3, 4}) {
    EXPECT_EQ(frames[k].rows[5], " NUMBER OF PRODUCTS (MAX 14) ?") << k;
    EXPECT_EQ(frames[k].rows[25], "THE NUMBER OF PRODUCTS MUST BE A WHOLE NUMBER FROM 0 TO 14") << k;
  }
  // Frame 6 is the first asking, before the -5 has been typed; the message can therefore be
  // expected on frame 7 alone.
  for (int k : {6, 7}) {
    EXPECT_EQ(frames[k].rows[6], " UNIT LOADS FOR Q?") << k;
  }
  EXPECT_EQ(frames[7].rows[25], "UNIT LOADS MUST BE FROM 0 TO 50000");
  // -1, 1.5 and 6 are all out of range; a text is no number at all.
  for (int k : {9, 10, 11}) {
    EXPECT_EQ(frames[k].rows[4], " ?") << k;
    EXPECT_EQ(frames[k].rows[5], "OUT OF RANGE") << k;
  }
  EXPECT_EQ(frames[12].rows[4], " ?");
  // This message is left over from the 6. The refusal of "x" writes to row 25 and leaves the row
  // under the entry as it was.
  EXPECT_EQ(frames[12].rows[5], "OUT OF RANGE");
  EXPECT_EQ(frames[12].rows[25], "NOT A NUMBER - TYPE IT AGAIN");
}

// Zero is a valid count: no identifier, unit loads or sequence is asked, and the summary comes at
// once with its row titles and no product columns.
TEST(ProductStartUp, ZeroProductsShowTheEmptySummary) {
  Planner p;
  SetFiveDepartments(p);
  TranscriptSession s(Answers({"Y", "0", ""}));
  EXPECT_EQ(ProductStartUp(p, s.Scr()), ProductNext::MainMenu);
  EXPECT_EQ(p.Prob.ProdCount, 0);
  const auto frames = s.Frames();
  const Frame& summary = frames.back();
  EXPECT_EQ(summary.rows[2], "PROD. #");
  EXPECT_EQ(summary.rows[19], SummaryQuestion);
}

// Three products with sequences of lengths 3, 2 and 4.
void SetThreeProducts(Planner& p) {
  // The sequences take entries 1 to 3, 4 to 5 and 6 to 9, so SeqTotal is 9. The differing lengths
  // make a wrong shift show up when a product is taken out of the middle or the front.
  SetFiveDepartments(p);
  AddProduct(p.Prob, "AAA", 10, {1, 2, 3});
  AddProduct(p.Prob, "BBB", 20, {4, 5});
  AddProduct(p.Prob, "CCC", 30, {5, 1, 1, 2});
}

// A changed product is taken out and put back at the end, so the later ones move up by one number.
// Code that keeps a product number across a change would point at a different product.
TEST(ProductChange, NewUnitLoadsMakeProductOneTheLast) {
  Planner p;
  SetThreeProducts(p);
  // The answers are: change, product 1, do not eliminate, unit loads (lower case will do), the new
  // figure, and RET to leave the summary that comes back.
  TranscriptSession s(Answers({"C", "1", "N", "u", "15", ""}));
  EXPECT_EQ(ReviewProductInfo(p, s.Scr()), ProductNext::MainMenu);
  const Problem& prob = p.Prob;
  ASSERT_EQ(prob.ProdCount, 3);
  EXPECT_EQ(prob.ProdName[1], "BBB");
  EXPECT_EQ(prob.ProdName[2], "CCC");
  EXPECT_EQ(prob.ProdName[3], "AAA");
  EXPECT_EQ(prob.ProdUnitLoads[3], 15);
  EXPECT_EQ(Sequence(prob, 1), (std::vector<float>{4, 5}));
  EXPECT_EQ(Sequence(prob, 2), (std::vector<float>{5, 1, 1, 2}));
  EXPECT_EQ(Sequence(prob, 3), (std::vector<float>{1, 2, 3}));
  // BBB and CCC now take 2 + 4 entries, so AAA starts at 7.
  EXPECT_EQ(prob.ProdSeqStart[3], 7);
  ExpectProductInvariants(prob);

  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 6u);
  EXPECT_EQ(frames[1].rows[19], "PRODUCT NUMBER FOR CHANGE ?");
  EXPECT_EQ(frames[1].rows[2], "PROD. #    1    2    3");
  EXPECT_EQ(frames[2].rows[5], " DO YOU WANT TO ELIMINATE PRODUCT AAA?");
  EXPECT_EQ(frames[3].rows[2], "CHANGE UNIT LOADS (U) OR SEQUENCE (S) ?");
  EXPECT_EQ(frames[4].rows[3], "NEW UNIT LOAD FOR PRODUCT AAA?");
  EXPECT_EQ(frames[5].rows[3], "NAME     BBB  CCC  AAA");
  EXPECT_EQ(frames[5].rows[4], "UN. LDS   20   30   15");
  EXPECT_EQ(frames[5].rows[6], "           4    5    1");
  // Row 9 is the fourth position. CCC alone has one, and its 2 stands at column 17 because CCC is
  // now product 2.
  EXPECT_EQ(frames[5].rows[9], "                2");
}

TEST(ProductChange, NewSequenceIsEnteredAtTheEnd) {
  Planner p;
  SetThreeProducts(p);
  // The bare RET answers the question about eliminating and counts as no. After S the new
  // departments are typed as at start-up, ended by 0.
  TranscriptSession s(Answers({"c", "2", "", "S", "3", "3", "0", ""}));
  ReviewProductInfo(p, s.Scr());
  const Problem& prob = p.Prob;
  EXPECT_EQ(prob.ProdName[3], "BBB");
  // Changing the sequence keeps the unit loads, although the product is moved to the end.
  EXPECT_EQ(prob.ProdUnitLoads[3], 20);
  EXPECT_EQ(Sequence(prob, 3), (std::vector<float>{3, 3}));
  EXPECT_EQ(Sequence(prob, 2), (std::vector<float>{5, 1, 1, 2}));
  ExpectProductInvariants(prob);
  const auto frames = s.Frames();
  const Frame* entry = FindFrame(frames, 2, "DEPARTMENT SEQUENCE FOR PRODUCT BBB");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->rows[20].rfind(" 1  D1", 0), 0u);
}

// With the last product gone the supplied flag has to fall together with the count and the total;
// otherwise the data would still claim product information.
TEST(ProductChange, EliminatingTheOnlyProduct) {
  Planner p;
  SetFiveDepartments(p);
  AddProduct(p.Prob, "P1", 5, {1, 2});
  TranscriptSession s(Answers({"C", "1", "Y", ""}));
  ReviewProductInfo(p, s.Scr());
  EXPECT_EQ(p.Prob.ProdCount, 0);
  EXPECT_EQ(p.Prob.ProdInfoSupplied, 0);
  EXPECT_EQ(p.Prob.SeqTotal, 0);
  const auto frames = s.Frames();
  EXPECT_EQ(frames.back().rows[2], "PROD. #");
}

// The number one above the count stands for a new product. With none stored that is 1, so the
// identifier is asked straight away and the question about eliminating is skipped.
TEST(ProductChange, AddingAFirstProductFromTheEmptySummary) {
  Planner p;
  SetFiveDepartments(p);
  TranscriptSession s(Answers({"C", "1", "BRACKET", "12", "5", "4", "0", ""}));
  EXPECT_EQ(ReviewProductInfo(p, s.Scr()), ProductNext::MainMenu);
  const Problem& prob = p.Prob;
  ASSERT_EQ(prob.ProdCount, 1);
  EXPECT_EQ(prob.ProdInfoSupplied, 1);
  EXPECT_EQ(prob.ProdName[1], "BRA");
  EXPECT_EQ(prob.ProdUnitLoads[1], 12);
  EXPECT_EQ(Sequence(prob, 1), (std::vector<float>{5, 4}));
  const auto frames = s.Frames();
  EXPECT_EQ(frames[0].rows[2], "PROD. #");
  EXPECT_EQ(frames[2].rows[5], " 3 CHARACTER IDENTIFIER FOR PRODUCT  1 ?");
  EXPECT_EQ(frames[3].rows[6], " UNIT LOADS FOR BRACKET?");
  EXPECT_EQ(frames[4].rows[2], "DEPARTMENT SEQUENCE FOR PRODUCT BRA");
}

TEST(ProductChange, NumbersThatNameNoProductAreAskedAgain) {
  Planner p;
  SetFiveDepartments(p);
  // The product table is full, but with 2 entries each the sequences use 28 of the 200, so the
  // refusals come from the product limit.
  for (int k = 1; k <= MaxProducts; ++k) AddProduct(p.Prob, "P" + std::to_string(k), 1, {1, 2});
  // 15 would be a fifteenth product; 0, -2 and 2.5 name no product.
  TranscriptSession s(Answers({"C", "15", "0", "-2", "2.5", "16", "14", "N", "U", "3", ""}));
  ReviewProductInfo(p, s.Scr());
  EXPECT_EQ(p.Prob.ProdCount, MaxProducts);
  // Product 14 is last already, so moving it to the end leaves its number unchanged.
  EXPECT_EQ(p.Prob.ProdName[14], "P14");
  EXPECT_EQ(p.Prob.ProdUnitLoads[14], 3);
  ExpectProductInvariants(p.Prob);

  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 11u);
  // Frames 2 to 6 follow the five refused numbers 15, 0, -2, 2.5 and 16; frame 6 is the one that
  // takes the valid 14.
  for (int k = 2; k <= 6; ++k) {
    EXPECT_EQ(frames[k].rows[19], "PRODUCT NUMBER FOR CHANGE ?") << k;
    EXPECT_EQ(frames[k].rows[25], "14 PRODUCTS IS THE MAXIMUM: TYPE A PRODUCT NUMBER 1 TO 14") << k;
  }
  // With 14 products the last fields of rows 2 and 4 end at column 77.
  EXPECT_EQ(frames[0].rows[2].size(), 77u);
  EXPECT_EQ(frames[0].rows[4].size(), 77u);
  EXPECT_EQ(frames[0].rows[3].substr(74), "P14");
}

TEST(ProductChange, RefusalMessagesNameTheChoices) {
  Planner p;
  SetThreeProducts(p);
  TranscriptSession s(Answers({"C", "0", "1", "Y", ""}));
  ReviewProductInfo(p, s.Scr());
  const auto frames = s.Frames();
  // Below the maximum the message also offers the next free number: with 3 products, 4 adds one.
  EXPECT_EQ(frames.at(2).rows[25], "TYPE A PRODUCT NUMBER 1 TO 3, OR 4 FOR A NEW PRODUCT");
  EXPECT_EQ(p.Prob.ProdCount, 2);
}

TEST(ProductSequence, TheTwoHundredEntriesAreNotPassed) {
  Planner p;
  SetFiveDepartments(p);
  // With 199 entries used a single one is free. The 3 takes entry 200, the 4 is refused, and the 0
  // can still end the sequence.
  AddProduct(p.Prob, "BIG", 1, std::vector<float>(199, 1));
  TranscriptSession s(Answers({"C", "2", "NEW", "1", "3", "4", "0", ""}));
  ReviewProductInfo(p, s.Scr());
  const Problem& prob = p.Prob;
  ASSERT_EQ(prob.ProdCount, 2);
  EXPECT_EQ(prob.SeqTotal, MaxSeqEntries);
  EXPECT_EQ(Sequence(prob, 2), (std::vector<float>{3}));
  ExpectProductInvariants(prob);
  const auto frames = s.Frames();
  const Frame* refused = FindFrame(frames, 25, "ALL 200 SEQUENCE ENTRIES ARE IN USE");
  ASSERT_NE(refused, nullptr);
  // The second position is asked again on its own row with the refused 4 wiped; nothing was stored
  // for it.
  EXPECT_EQ(refused->rows[5], " ?");
}

TEST(ProductSequence, LongSequencesGoOnInTheNextColumnAndPage) {
  Planner p;
  SetFiveDepartments(p);
  std::vector<const char*> answers = {"C", "1", "LNG", "2"};
  const char* const depts[] = {"1", "2", "3", "4", "5"};
  // The departments run 1 to 5 over and over, so position n holds (n - 1) % 5 + 1; position 31
  // holds 1. An entry column has 16 rows, 4 to 19, so 31 entries leave the 32nd to be asked on the
  // last row of the second.
  for (int i = 0; i < 31; ++i) answers.push_back(depts[i % 5]);
  answers.push_back("9");  // refused on the last row of the second column
  for (const char* a : {"0", "N", "n", ""}) answers.push_back(a);
  std::string script;
  for (const char* a : answers) script += std::string(a) + "\n";
  TranscriptSession s(script);
  ReviewProductInfo(p, s.Scr());
  ASSERT_EQ(p.Prob.ProdSeqLen[1], 31);
  // The product starts at entry 1, so table index and sequence position are the same here.
  EXPECT_EQ(p.Prob.SeqDept[30], 5);
  EXPECT_EQ(p.Prob.SeqDept[31], 1);

  const auto frames = s.Frames();
  // The 17th department is asked at the top of the second entry column.
  const Frame& seventeenth = frames[4 + 16];
  EXPECT_EQ(seventeenth.header, "=== frame 21 text at 4,10");
  EXPECT_EQ(seventeenth.rows[19], " ? 1");
  EXPECT_EQ(seventeenth.rows[20].rfind(" 1  D1", 0), 0u) << "the department list stays";
  // The 32nd: the last row of the second column; "OUT OF RANGE" goes to row 25 there.
  EXPECT_EQ(frames[4 + 31].header, "=== frame 36 text at 19,10");
  EXPECT_EQ(frames[4 + 31].rows[19], " ? 1   ?");
  EXPECT_EQ(frames[4 + 31].rows[18], " ? 5   ? 1");
  EXPECT_EQ(frames[4 + 32].header, "=== frame 37 text at 19,10");
  // Elsewhere the message goes on the row below the entry. Below row 19 that would be row 20,
  // where the department list begins.
  EXPECT_EQ(frames[4 + 32].rows[25], "OUT OF RANGE");
  EXPECT_EQ(frames[4 + 32].rows[20].rfind(" 1  D1", 0), 0u);

  // The summary shows 13 positions a page; N moves on, and from the last page back to the first.
  const Frame& page1 = frames[4 + 33];
  EXPECT_EQ(page1.rows[5], "SEQUENCE POSITIONS 1 TO 13 OF 31    N-NEXT PAGE");
  EXPECT_EQ(page1.rows[6], "           1");
  EXPECT_EQ(page1.rows[18], "           3");
  EXPECT_EQ(page1.rows[19], SummaryQuestion);
  EXPECT_EQ(page1.rows[20].rfind(" 1  D1", 0), 0u);
  const Frame& page2 = frames[4 + 34];
  EXPECT_EQ(page2.rows[5], "SEQUENCE POSITIONS 14 TO 26 OF 31    N-NEXT PAGE");
  EXPECT_EQ(page2.rows[6], "           4");
  const Frame& page3 = frames[4 + 35];
  // 31 positions at 13 a page make pages of 13, 13 and 5, so the last one ends with position 31 on
  // row 10.
  EXPECT_EQ(page3.rows[5], "SEQUENCE POSITIONS 27 TO 31 OF 31    N-NEXT PAGE");
  EXPECT_EQ(page3.rows[10], "           1");
  EXPECT_EQ(page3.rows[11], "");
  EXPECT_EQ(frames.size(), 4u + 36u);
}

TEST(ProductSummary, MatrixAndBackToTheSummary) {
  Planner p;
  SetThreeProducts(p);
  // RET leaves the matrix for the summary. There "x" is none of the offered letters and acts like
  // RET, back to the menu.
  TranscriptSession s(Answers({"M", "", "x"}));
  EXPECT_EQ(ReviewProductInfo(p, s.Scr()), ProductNext::MainMenu);
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1].header.rfind("=== frame 2 graphics at 24,", 0), 0u);
  EXPECT_EQ(frames[1].rows[24].rfind("DEPT FLOW/ 10     FLOW CV = ", 0), 0u);
  EXPECT_EQ(frames[2].header, "=== frame 3 text at 19,69");
  // Comparing all rows shows that the matrix screen leaves nothing behind on the summary.
  EXPECT_EQ(frames[2].rows, frames[0].rows);
}

TEST(ProductSummary, NoBuildingLeadsToTheFixedPlacement) {
  Planner p;
  SetThreeProducts(p);
  // The same RET that elsewhere returns to the main menu has to lead to the fixed placement when
  // the building width is zero.
  p.Bldg.BuildingWidth = 0;
  TranscriptSession s(Answers({""}));
  EXPECT_EQ(ReviewProductInfo(p, s.Scr()), ProductNext::FixedPlacement);
}

}  // namespace
}  // namespace mesa
