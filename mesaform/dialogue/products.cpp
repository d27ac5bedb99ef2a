#include "dialogue/products.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "dialogue/flow_screens.h"
#include "dialogue/display.h"
#include "base/number_format.h"
#include "dialogue/asking.h"
#include "core/product_data.h"
#include "screen/screen.h"
#include "dialogue/dept_list.h"

namespace mesa {

namespace {

constexpr int IdentifierLength = 3;

int ProdCountOf(const Problem& prob) {
  return std::clamp(RoundIndex(prob.ProdCount), 0, MaxProducts);
}

std::string CutIdentifier(const std::string& typed) { return typed.substr(0, IdentifierLength); }

void BlankRows(Screen& scr, int first, int last) {
  for (int row = first; row <= last; ++row) BlankAt(scr, row, 1, TextCols);
}

void ShowDeptListAtRow20(const Planner& p, Screen& scr) {
  scr.Locate(20, 1);
  PrintDeptList(p, scr);
}

// Unit loads are weights of moves: a negative one is refused like a number that does not read, and
// so is one beyond the range every flow figure fits (IsUnitLoadsInRange).
float AskUnitLoads(Screen& scr, int row, int col, const std::string& prompt) {
  return AskNumberUntil(scr, row, col, prompt, true, TextCols + 1 - col,
                        IsUnitLoadsInRange, "UNIT LOADS MUST BE FROM 0 TO 50000");
}

// Identifier and unit loads of a product at rows 5 and 6; the identifier comes back cut.
struct NewProduct {
  std::string Name;
  float UnitLoads = 0;
};
NewProduct AskIdentifierAndLoads(Screen& scr, const char* question, int number) {
  scr.Cls();
  scr.PrintAt(5, 2, question, false);
  scr.PrintNumber(static_cast<float>(number), false);
  const std::string typed = scr.AskStoredText("");
  // The loads question repeats the identifier as it was typed.
  const float loads = AskUnitLoads(scr, 6, 2, "UNIT LOADS FOR " + typed);
  return {CutIdentifier(typed), loads};
}

// "OUT OF RANGE" at the start of the row under the entry, or on row 25 where that row belongs to
// the department list or the text would not fit.
void ShowOutOfRange(Screen& scr, int row, int col) {
  static constexpr std::string_view Text = "OUT OF RANGE";
  const int start = col - 1;
  if (row + 1 < SeqEntryFirstRow + SeqEntryRows &&
      start + static_cast<int>(Text.size()) - 1 <= TextCols) {
    scr.PrintAt(row + 1, start, Text, false);
  } else {
    scr.Message(Text);
  }
}

// An existing product k: eliminated, or given new unit loads or a new sequence, after which it
// is the last product. The answers are taken before the tables change, so that the product is
// whole in memory while a question waits.
void ChangeExistingProduct(Planner& p, Screen& scr, int k) {
  Problem& prob = p.Prob;
  const std::string name = prob.ProdName[k];

  scr.Cls();
  scr.PrintAt(5, 2, "DO YOU WANT TO ELIMINATE PRODUCT " + name, false);
  if (IsYes(scr.AskText(""))) {
    RemoveProduct(prob, k);
    prob.ProdCount -= 1;
    if (prob.ProdCount == 0) prob.ProdInfoSupplied = 0;
    return;
  }

  scr.Cls();
  scr.Locate(2, 1);
  const std::string what = scr.AskText("CHANGE UNIT LOADS (U) OR SEQUENCE (S) ");
  const int last = ProdCountOf(prob);
  if (IsReplyLetter(what, 'U')) {
    const float loads = AskUnitLoads(scr, 3, 1, "NEW UNIT LOAD FOR PRODUCT " + name);
    const ProductCopy kept = RemoveProduct(prob, k);
    AppendProductCopy(prob, last, kept, loads);
    return;
  }
  const ProductCopy kept = RemoveProduct(prob, k);
  AppendProduct(prob, last, kept.Name, kept.UnitLoads);
  ShowDeptListAtRow20(p, scr);
  BlankAt(scr, 2, 1, 70);
  EnterProductSequence(p, scr, last);
}

// A new product at position k = ProdCount + 1. REQUIRES: k <= MaxProducts.
void AddProduct(Planner& p, Screen& scr, int k) {
  Problem& prob = p.Prob;
  const NewProduct np = AskIdentifierAndLoads(scr, "3 CHARACTER IDENTIFIER FOR PRODUCT ", k);
  scr.Cls();
  ShowDeptListAtRow20(p, scr);
  AppendProduct(prob, k, np.Name, np.UnitLoads);
  EnterProductSequence(p, scr, k);
  prob.ProdCount += 1;
  prob.ProdInfoSupplied = 1;
}

// "C" at the summary: asks for the product until the number names an existing product or the
// next new one, then changes or adds it.
void ChangeProduct(Planner& p, Screen& scr, int page) {
  Problem& prob = p.Prob;
  for (;;) {
    scr.Cls();
    PrintProductSummary(p, scr, page, false);
    scr.Locate(19, 1);
    const float k = scr.AskNumber("PRODUCT NUMBER FOR CHANGE ");
    const int count = ProdCountOf(prob);
    if (IsWhole(k) && k >= 1 && k <= static_cast<float>(count)) {
      ChangeExistingProduct(p, scr, static_cast<int>(k));
      return;
    }
    if (IsWhole(k) && k == static_cast<float>(count + 1) && count < MaxProducts) {
      AddProduct(p, scr, count + 1);
      return;
    }
    if (count >= MaxProducts) {
      scr.Message("14 PRODUCTS IS THE MAXIMUM: TYPE A PRODUCT NUMBER 1 TO 14");
    } else if (count == 0) {
      scr.Message("TYPE 1 FOR A NEW PRODUCT");
    } else {
      scr.Message("TYPE A PRODUCT NUMBER 1 TO " + std::to_string(count) + ", OR " +
                  std::to_string(count + 1) + " FOR A NEW PRODUCT");
    }
  }
}

// The summary and its question, until the user leaves it.
ProductNext RunProductSummary(Planner& p, Screen& scr) {
  int page = 0;
  for (;;) {
    const int pages = ProductSummaryPages(p.Prob);
    page = std::min(page, pages - 1);
    BlankRows(scr, 1, 19);
    PrintProductSummary(p, scr, page, pages > 1);
    scr.Locate(19, 1);
    const std::string reply =
        scr.AskText("C-CHANGE PRODUCT INFO     M-MATRIX    ENTER KEY FOR RETURN TO MENU");
    if (IsReplyLetter(reply, 'C')) {
      ChangeProduct(p, scr, page);
    } else if (IsReplyLetter(reply, 'M')) {
      scr.SetGraphicsMode();
      ShowDeptFlowMatrix(p, scr);
    } else if (IsReplyLetter(reply, 'N') && pages > 1) {
      page = (page + 1) % pages;
    } else {
      return p.Bldg.BuildingWidth == 0 ? ProductNext::FixedPlacement : ProductNext::MainMenu;
    }
  }
}

}  // namespace

int ProductSummaryPages(const Problem& prob) {
  int longest = 0;
  const int count = ProdCountOf(prob);
  for (int i = 1; i <= count; ++i) longest = std::max(longest, RoundIndex(prob.ProdSeqLen[i]));
  return std::max(1, (longest + SummarySeqRows - 1) / SummarySeqRows);
}

void PrintProductSummary(const Planner& p, Screen& scr, int page, bool offerPaging) {
  const Problem& prob = p.Prob;
  const int count = ProdCountOf(prob);
  scr.PrintAt(1, 5, "PRODUCT SUMMARY");
  scr.PrintAt(2, 1, "PROD. #", false);
  for (int i = 1; i <= count; ++i) scr.PrintUsing("#####", static_cast<float>(i), false);
  scr.PrintAt(3, 1, "NAME   ", false);
  for (int i = 1; i <= count; ++i) {
    scr.Locate(3, 5 * i + 5);
    scr.PrintUsing("\\    \\", prob.ProdName[i], false);
  }
  scr.PrintAt(4, 1, "UN. LDS", false);
  for (int i = 1; i <= count; ++i) scr.PrintUsing("#####", prob.ProdUnitLoads[i], false);

  // Sequences longer than the rows above the question are shown a page of positions at a time.
  const int pages = ProductSummaryPages(prob);
  const int first = page * SummarySeqRows + 1;
  if (pages > 1) {
    int longest = 0;
    for (int i = 1; i <= count; ++i) longest = std::max(longest, RoundIndex(prob.ProdSeqLen[i]));
    const int lastShown = std::min(longest, first + SummarySeqRows - 1);
    std::string note = "SEQUENCE POSITIONS " + std::to_string(first) + " TO " +
                       std::to_string(lastShown) + " OF " + std::to_string(longest);
    if (offerPaging) note += "    N-NEXT PAGE";
    scr.PrintAt(5, 1, note, false);
  }
  for (int i = 1; i <= count; ++i) {
    const int start = RoundIndex(prob.ProdSeqStart[i]);
    const int len = RoundIndex(prob.ProdSeqLen[i]);
    for (int pos = first; pos <= len && pos < first + SummarySeqRows; ++pos) {
      const int entry = start + pos - 1;
      if (entry < 1 || entry > MaxSeqEntries) break;
      scr.Locate(SummarySeqFirstRow + pos - first, 5 * i + 6);
      scr.PrintNumber(prob.SeqDept[entry]);
    }
  }
  ShowDeptListAtRow20(p, scr);
}

void EnterProductSequence(Planner& p, Screen& scr, int prod) {
  Problem& prob = p.Prob;
  scr.PrintAt(2, 1, "DEPARTMENT SEQUENCE FOR PRODUCT " + prob.ProdName[prod]);
  scr.PrintAt(3, 1, "DEPARTMENT INDEX-RETURN, O TO TERMINATE");
  int typed = RoundIndex(prob.ProdSeqLen[prod]);
  for (;;) {
    const int row = SeqEntryFirstRow + typed % SeqEntryRows;
    const int col = 2 + SeqEntryColStep * (typed / SeqEntryRows);
    // Whatever stands right of this column (an earlier answer, "OUT OF RANGE") goes first: the
    // columns to the right are not in use yet.
    BlankAt(scr, row, col - 1, TextCols + 2 - col);
    scr.Locate(row, col);
    const float d = scr.AskNumber("");
    if (d == 0) return;
    if (!IsWhole(d) || d < 1 || d > prob.DeptCount) {
      ShowOutOfRange(scr, row, col);
      continue;
    }
    if (!AppendSeqDept(prob, prod, d)) {
      scr.Message("ALL 200 SEQUENCE ENTRIES ARE IN USE: TYPE 0 TO END THE SEQUENCE");
      continue;
    }
    ++typed;
  }
}

ProductNext ProductStartUp(Planner& p, Screen& scr) {
  Problem& prob = p.Prob;
  // The building-shape screen before this one is a drawing.
  SetStandardTextScreen(scr);
  prob.ProdInfoSupplied = 0;
  scr.Locate(5, 3);
  if (!IsYes(scr.AskText("DO YOU WANT TO SUPPLY PRODUCT INFORMATION (Y OR N) ")))
    return ProductNext::FixedPlacement;

  prob.ProdInfoSupplied = 1;
  scr.Cls();
  const float count = AskNumberUntil(
      scr, 5, 2, "NUMBER OF PRODUCTS (MAX 14) ", true, TextCols - 1,
      [](float v) { return IsWhole(v) && v >= 0 && v <= MaxProducts; },
      "THE NUMBER OF PRODUCTS MUST BE A WHOLE NUMBER FROM 0 TO 14");
  scr.Cls();
  const int n = static_cast<int>(count);
  prob.ProdCount = count;
  for (int i = 1; i <= n; ++i) {
    const NewProduct np = AskIdentifierAndLoads(scr, "GIVE 3 CHARACTER IDENTIFIER FOR PRODUCT ", i);
    prob.ProdName[i] = np.Name;
    prob.ProdUnitLoads[i] = np.UnitLoads;
  }

  scr.Cls();
  ShowDeptListAtRow20(p, scr);
  prob.SeqTotal = 0;
  for (int k = 1; k <= n; ++k) {
    prob.ProdSeqStart[k] = prob.SeqTotal + 1;
    prob.ProdSeqLen[k] = 0;
    BlankAt(scr, 2, 1, 50);
    BlankRows(scr, SeqEntryFirstRow, SeqEntryFirstRow + SeqEntryRows - 1);
    EnterProductSequence(p, scr, k);
  }
  BlankRows(scr, 1, 19);
  return RunProductSummary(p, scr);
}

ProductNext ReviewProductInfo(Planner& p, Screen& scr) {
  scr.Cls();
  return RunProductSummary(p, scr);
}

}  // namespace mesa
