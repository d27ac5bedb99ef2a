// Operations on the product tables that keep their invariants: the sequences lie in product order
// without gaps (ProdSeqStart(1) = 1, each start follows the one before by its length) and SeqTotal
// is the sum of the lengths. A changed product leaves its place and is appended again at the end.
#pragma once

#include <algorithm>
#include <string>

#include "core/planner.h"

namespace mesa {

// Visits the moves of product `prod` in sequence order: each two consecutive entries of its
// sequence as visit(from, to), both rounded, passing over a pair with a department outside
// 1..DeptCount (the tables' invariants keep every entry inside; a broken one is never used as an
// index). The entries read are those of the 200 the tables hold.
template <typename Visit>
void ForEachSequenceMove(const Problem& prob, int prod, Visit&& visit) {
  const int n = DeptCountOf(prob);
  const int start = RoundIndex(prob.ProdSeqStart[prod]);
  const int last = std::min(start + RoundIndex(prob.ProdSeqLen[prod]) - 1, MaxSeqEntries);
  for (int s = std::max(start, 1); s < last; ++s) {
    const int from = RoundIndex(prob.SeqDept[s]);
    const int to = RoundIndex(prob.SeqDept[s + 1]);
    if (from < 1 || from > n || to < 1 || to > n) continue;
    visit(from, to);
  }
}

// What RemoveProduct keeps of the product it takes out, so that the caller can enter it again.
struct ProductCopy {
  std::string Name;
  float UnitLoads = 0;
  Table<float, MaxSeqEntries> Seq{};  // Seq[1..SeqLen]
  int SeqLen = 0;
};

// Takes product k out of the tables: the sequences after it move up by its length, the products
// after it one place down, SeqTotal shrinks by its length. ProdCount is not changed: the caller
// either lowers it by one (elimination) or fills position ProdCount again with AppendProduct
// (re-entry). Entries freed at the end of the tables are cleared.
// REQUIRES: 1 <= k <= ProdCount.
ProductCopy RemoveProduct(Problem& prob, int k);

// Starts product p with an empty sequence at the end of SeqDept: ProdSeqStart(p) = SeqTotal + 1.
// p is ProdCount (re-entry after RemoveProduct) or ProdCount + 1 (a new product; ProdCount is
// not changed here, the caller counts the product once its sequence is entered). Returns false,
// changing nothing, for any other p or for p beyond the 14 products.
bool AppendProduct(Problem& prob, int p, const std::string& name, float unitLoads);

// Adds department `dept` to the sequence of product p, which must be the product last started by
// AppendProduct. Returns false, changing nothing, when the 200 sequence entries are all in use.
bool AppendSeqDept(Problem& prob, int p, float dept);

// AppendProduct followed by the whole sequence of `copy` (always fits: it was just removed).
bool AppendProductCopy(Problem& prob, int p, const ProductCopy& copy, float unitLoads);

}  // namespace mesa
