// Product tables: taking a product out and appending it again keeps the sequences in product
// order without gaps, with SeqTotal the sum of the lengths.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/planner.h"
#include "core/product_data.h"

namespace mesa {
namespace {

void AddProduct(Problem& prob, const char* name, float loads, std::initializer_list<float> seq) {
  const int p = static_cast<int>(prob.ProdCount) + 1;
  ASSERT_TRUE(AppendProduct(prob, p, name, loads));
  for (float d : seq) ASSERT_TRUE(AppendSeqDept(prob, p, d));
  prob.ProdCount = static_cast<float>(p);
}

// Three products whose sequences have lengths 3, 2 and 4.
Problem ThreeProducts() {
  Problem prob;
  prob.DeptCount = 6;
  AddProduct(prob, "AAA", 10, {1, 2, 3});
  AddProduct(prob, "BBB", 20, {4, 5});
  AddProduct(prob, "CCC", 30, {6, 1, 1, 2});
  return prob;
}

std::vector<float> Sequence(const Problem& prob, int p) {
  std::vector<float> seq;
  for (int k = 0; k < prob.ProdSeqLen[p]; ++k) seq.push_back(prob.SeqDept[static_cast<int>(prob.ProdSeqStart[p]) + k]);
  return seq;
}

TEST(ProductDataTest, RemoveAndReenterMovesProductToTheEnd) {
  Problem prob = ThreeProducts();
  ASSERT_EQ(prob.ProdSeqStart[3], 6);
  ASSERT_EQ(prob.SeqTotal, 9);

  const ProductCopy kept = RemoveProduct(prob, 2);
  EXPECT_EQ(kept.Name, "BBB");
  EXPECT_EQ(kept.UnitLoads, 20);
  ASSERT_EQ(kept.SeqLen, 2);
  EXPECT_EQ(kept.Seq[1], 4);
  EXPECT_EQ(kept.Seq[2], 5);
  EXPECT_EQ(prob.ProdCount, 3);  // the caller decides
  EXPECT_EQ(prob.SeqTotal, 7);
  EXPECT_EQ(prob.ProdSeqStart[1], 1);
  EXPECT_EQ(prob.ProdSeqStart[2], 4);
  EXPECT_EQ(prob.ProdName[2], "CCC");
  EXPECT_EQ(prob.ProdUnitLoads[2], 30);
  EXPECT_EQ(Sequence(prob, 2), (std::vector<float>{6, 1, 1, 2}));
  EXPECT_EQ(prob.SeqDept[8], 0);  // freed entries are cleared

  // Re-entry with new unit loads: the product is now number 3, starting at 8.
  ASSERT_TRUE(AppendProductCopy(prob, 3, kept, 25));
  EXPECT_EQ(prob.ProdName[3], "BBB");
  EXPECT_EQ(prob.ProdUnitLoads[3], 25);
  EXPECT_EQ(prob.ProdSeqStart[3], 8);
  EXPECT_EQ(Sequence(prob, 3), (std::vector<float>{4, 5}));
  EXPECT_EQ(prob.SeqTotal, 9);
}

TEST(ProductDataTest, ChangingProductOneMakesItProductThree) {
  Problem prob = ThreeProducts();
  const ProductCopy kept = RemoveProduct(prob, 1);
  ASSERT_TRUE(AppendProductCopy(prob, 3, kept, kept.UnitLoads));
  EXPECT_EQ(prob.ProdName[1], "BBB");
  EXPECT_EQ(prob.ProdName[2], "CCC");
  EXPECT_EQ(prob.ProdName[3], "AAA");
  const float starts[] = {0, 1, 3, 7};
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(prob.ProdSeqStart[p], starts[p]) << p;
  EXPECT_EQ(Sequence(prob, 1), (std::vector<float>{4, 5}));
  EXPECT_EQ(Sequence(prob, 2), (std::vector<float>{6, 1, 1, 2}));
  EXPECT_EQ(Sequence(prob, 3), (std::vector<float>{1, 2, 3}));
}

TEST(ProductDataTest, EliminatingTheLastProductShortensTheTables) {
  Problem prob = ThreeProducts();
  RemoveProduct(prob, 3);
  prob.ProdCount -= 1;
  EXPECT_EQ(prob.SeqTotal, 5);
  EXPECT_EQ(prob.ProdName[3], "");
  EXPECT_EQ(Sequence(prob, 2), (std::vector<float>{4, 5}));
  // A new product follows directly.
  AddProduct(prob, "DDD", 1, {3});
  EXPECT_EQ(prob.ProdSeqStart[3], 6);
  EXPECT_EQ(prob.SeqTotal, 6);
}

TEST(ProductDataTest, TablesRefuseWhatTheyCannotHold) {
  Problem prob = ThreeProducts();
  EXPECT_FALSE(AppendProduct(prob, 5, "EEE", 1));  // beyond ProdCount + 1
  EXPECT_FALSE(AppendProduct(prob, 2, "EEE", 1));  // an existing, not the last, product
  EXPECT_EQ(prob.ProdName[2], "BBB");

  // A new product takes the entries up to 200 and no more.
  ASSERT_TRUE(AppendProduct(prob, 4, "LNG", 1));
  int stored = 0;
  while (AppendSeqDept(prob, 4, 1)) ++stored;
  EXPECT_EQ(stored, MaxSeqEntries - 9);
  EXPECT_EQ(prob.SeqTotal, MaxSeqEntries);
  EXPECT_EQ(prob.ProdSeqLen[4], MaxSeqEntries - 9);

  Problem full;
  for (int p = 1; p <= MaxProducts; ++p) AddProduct(full, "P", 1, {});
  EXPECT_FALSE(AppendProduct(full, MaxProducts + 1, "P15", 1));
}

}  // namespace
}  // namespace mesa
