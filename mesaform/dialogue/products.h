// Product information dialogues: the start-up question and entry, the product summary with its
// changes (eliminate, new unit loads, new sequence, add) and the department sequence entry.
// Every change goes through the product-table operations, so the sequences stay in product order
// without gaps; a changed product moves to the end of the list.
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

// Where the planner goes when the product summary is left.
enum class ProductNext {
  FixedPlacement,  // the hand placement of departments (start-up without products, or no building)
  MainMenu
};

// Rows of the screen that hold sequence entries and summary sequences; row 20 on is the
// department list.
inline constexpr int SeqEntryFirstRow = 4;
inline constexpr int SeqEntryRows = 16;   // rows 4..19
inline constexpr int SeqEntryColStep = 6;  // a longer sequence goes on in the next column
inline constexpr int SummarySeqFirstRow = 6;
inline constexpr int SummarySeqRows = 13;  // rows 6..18; row 19 holds the question

// Keyboard start-up: asks whether products are to be supplied. On yes, the count, identifiers,
// unit loads and sequences are entered and the product summary runs until it is left. Returns
// FixedPlacement when the user declined (ProdInfoSupplied stays 0), otherwise where the summary
// was left to.
ProductNext ProductStartUp(Planner& p, Screen& scr);

// Selection 6: the product summary on a cleared screen, with its changes, until the user leaves
// it with an answer other than C or M (or N while the sequences are paged).
ProductNext ReviewProductInfo(Planner& p, Screen& scr);

// The sequence of product `prod` typed one department at a time from row 4 (16 to a column,
// further columns to the right), ended by 0. Numbers that are not whole, below 1 or above
// DeptCount are refused with "OUT OF RANGE"; once the 200 sequence entries are used up only 0
// is taken. REQUIRES: prod was last started with AppendProduct (its sequence is at the end).
void EnterProductSequence(Planner& p, Screen& scr, int prod);

// The summary lines: headers, product numbers, identifiers, unit loads, the sequences from row 6
// (positions 13 * page + 1 .. 13 * page + 13 when they are longer than 13 rows) and the
// department list. `offerPaging` adds "N-NEXT PAGE" to the page note on row 5.
void PrintProductSummary(const Planner& p, Screen& scr, int page, bool offerPaging);

// Number of summary pages the longest sequence needs (at least 1).
int ProductSummaryPages(const Problem& prob);

}  // namespace mesa
