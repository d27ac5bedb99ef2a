/*
 * Edits the product tables in place. RemoveProduct closes the gap a product leaves and hands back
 * a copy; AppendProduct then opens an empty sequence at the end, which AppendSeqDept fills one
 * entry at a time. SeqTotal marks the end of the used entries throughout, so it has to move
 * together with the lengths.
 */
#include "core/product_data.h"

namespace mesa {

ProductCopy RemoveProduct(Problem& prob, int k) {
  const int count = RoundIndex(prob.ProdCount);
  const int len = RoundIndex(prob.ProdSeqLen[k]);
  const int start = RoundIndex(prob.ProdSeqStart[k]);
  const int total = RoundIndex(prob.SeqTotal);

  ProductCopy copy;
  copy.Name = prob.ProdName[k];
  copy.UnitLoads = prob.ProdUnitLoads[k];
  copy.SeqLen = len;
  for (int i = 1; i <= len; ++i) copy.Seq[i] = prob.SeqDept[start + i - 1];

  // With lengths 3, 2, 4 and k = 2, entries 6..9 move to 4..7 and the third product's start falls
  // from 6 to 4. The last product has nothing behind it to move.
  if (k < count) {
    for (int i = start; i <= total - len; ++i) prob.SeqDept[i] = prob.SeqDept[i + len];
    for (int i = k; i < count; ++i) {
      prob.ProdName[i] = prob.ProdName[i + 1];
      prob.ProdSeqLen[i] = prob.ProdSeqLen[i + 1];
      prob.ProdUnitLoads[i] = prob.ProdUnitLoads[i + 1];
      prob.ProdSeqStart[i] = prob.ProdSeqStart[i + 1] - static_cast<float>(len);
    }
  }
  prob.SeqTotal -= static_cast<float>(len);
  // Uses the total read before SeqTotal was lowered; in that example it clears entries 8 and 9.
  for (int i = total - len + 1; i <= total; ++i) prob.SeqDept[i] = 0;
  prob.ProdName[count].clear();
  prob.ProdUnitLoads[count] = 0;
  prob.ProdSeqStart[count] = 0;
  prob.ProdSeqLen[count] = 0;
  return copy;
}

bool AppendProduct(Problem& prob, int p, const std::string& name, float unitLoads) {
  const int count = RoundIndex(prob.ProdCount);
  if (p < 1 || p > MaxProducts || (p != count && p != count + 1)) return false;
  prob.ProdName[p] = name;
  prob.ProdUnitLoads[p] = unitLoads;
  prob.ProdSeqStart[p] = prob.SeqTotal + 1;
  prob.ProdSeqLen[p] = 0;
  return true;
}

bool AppendSeqDept(Problem& prob, int p, float dept) {
  if (RoundIndex(prob.SeqTotal) >= MaxSeqEntries) return false;
  prob.SeqTotal += 1;
  prob.SeqDept[RoundIndex(prob.SeqTotal)] = dept;
  prob.ProdSeqLen[p] += 1;
  return true;
}

bool AppendProductCopy(Problem& prob, int p, const ProductCopy& copy, float unitLoads) {
  if (!AppendProduct(prob, p, copy.Name, unitLoads)) return false;
  for (int i = 1; i <= copy.SeqLen; ++i) AppendSeqDept(prob, p, copy.Seq[i]);
  return true;
}

}  // namespace mesa
