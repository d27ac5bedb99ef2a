// The product-flow screens: the department flow matrix with its scale and coefficient of
// variation, the cells and their columns, and the product-flow matrix of the analysis chain.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "dialogue/flow_screens.h"
#include "dialogue/display.h"
#include "core/building.h"
#include "core/dept_scores.h"
#include "core/evaluate.h"
#include "core/geometry.h"
#include "core/problem_file.h"
#include "core/saved_table.h"
#include "core/product_data.h"
#include "base/number_format.h"
#include "tests/core/test_layout_fixture.h"
#include "tests/dialogue/test_layout_transcript.h"

namespace mesa {
namespace {

using testing::AddProduct;
using testing::CharAt;
using testing::Frame;
using testing::NumberAt;
using testing::TranscriptSession;

// The digits shown in the `width` cells from (row, col); grid characters and blanks dropped.
std::string CellDigits(const Frame& f, int row, int col, int width) {
  std::string digits;
  for (int c = col; c < col + width; ++c) {
    const char ch = CharAt(f, row, c);
    if ((ch >= '0' && ch <= '9') || ch == '.') digits += ch;
  }
  return digits;
}

// Runs the flow matrix screen, answering its question with ENTER; returns its one frame.
Frame ShowFlowMatrix(Planner& p) {
  TranscriptSession s("\n");
  ShowDeptFlowMatrix(p, s.Scr());
  EXPECT_FALSE(s.Scr().GraphicsMode()) << "the summary follows on the text screen";
  EXPECT_EQ(s.Scr().At(1, 1).bg, DefaultBackground);
  const auto frames = s.Frames();
  EXPECT_EQ(frames.size(), 1u);
  return frames.empty() ? Frame{} : frames[0];
}

TEST(DeptFlowMatrix, ThreeDepartmentExample) {
  Planner p;
  testing::SetProblem(p, {10, 10, 10});
  AddProduct(p.Prob, "P1", 10, {1, 2, 3});
  AddProduct(p.Prob, "P2", 20, {3, 2});
  const Frame f = ShowFlowMatrix(p);

  EXPECT_EQ(f.header.rfind("=== frame 1 graphics at 24,", 0), 0u) << f.header;
  // Headers " 1  2  3 " from column 5, row labels in column 2.
  EXPECT_EQ(CharAt(f, 1, 6), '1');
  EXPECT_EQ(CharAt(f, 1, 9), '2');
  EXPECT_EQ(CharAt(f, 1, 12), '3');
  EXPECT_EQ(CharAt(f, 2, 2), '1');
  EXPECT_EQ(CharAt(f, 4, 2), '3');
  // Pair (1, 2) flows 10 and (2, 3) 30, shown divided by 10 under their headers; (1, 3) blank.
  EXPECT_EQ(CharAt(f, 2, 9), '1');
  EXPECT_EQ(CharAt(f, 3, 12), '3');
  EXPECT_EQ(CellDigits(f, 2, 7, 3), "1");
  EXPECT_EQ(CellDigits(f, 2, 10, 3), "");
  EXPECT_EQ(CellDigits(f, 3, 7, 3), "");  // (2, 2): no move from 2 to itself
  EXPECT_EQ(CellDigits(f, 3, 10, 3), "3");
  EXPECT_EQ(CellDigits(f, 4, 10, 3), "");

  const std::string bottom = f.rows[24];
  ASSERT_EQ(bottom.rfind("DEPT FLOW/ 10     FLOW CV = ", 0), 0u) << bottom;
  EXPECT_NEAR(NumberAt(f, 24, 29), 93.54f, 0.005f);
  EXPECT_TRUE(bottom.ends_with(" ENTER KEY TO CONTINUE ?")) << bottom;
  // The department list from row 20.
  EXPECT_EQ(f.rows[20], " 1  D1         2  D2          3  D3");
}

TEST(DeptFlowMatrix, LargestFlowChoosesTheScale) {
  struct Case {
    float loads;
    const char* scaleText;
    const char* cell;  // the digits of cell (1, 2)
  };
  // A largest flow of exactly 1000 keeps the scale 10; anything above it divides by 100.
  const Case cases[] = {{1000, "DEPT FLOW/ 10 ", "100"},
                        {1001, "DEPT FLOW/ 100 ", "10"},
                        {10000, "DEPT FLOW/ 100 ", "100"},
                        {10001, "DEPT FLOW/ 1000 ", "10"},
                        {100001, "DEPT FLOW/ 10000 ", "10"}};
  for (const Case& c : cases) {
    Planner p;
    testing::SetProblem(p, {10, 10});
    AddProduct(p.Prob, "P", c.loads, {1, 2});
    const Frame f = ShowFlowMatrix(p);
    EXPECT_EQ(f.rows[24].rfind(c.scaleText, 0), 0u) << c.loads << ": " << f.rows[24];
    EXPECT_EQ(CellDigits(f, 2, 7, 3), c.cell) << c.loads;
  }
}

TEST(DeptFlowMatrix, RepeatedDepartmentFillsTheDiagonalOnly) {
  Planner p;
  testing::SetProblem(p, {10, 10, 10});
  AddProduct(p.Prob, "P", 40, {1, 1, 3});
  const Frame f = ShowFlowMatrix(p);
  EXPECT_EQ(CellDigits(f, 2, 4, 3), "4");   // (1, 1): the move from 1 to itself
  EXPECT_EQ(CellDigits(f, 2, 7, 3), "");    // (1, 2)
  EXPECT_EQ(CellDigits(f, 2, 10, 3), "4");  // (1, 3)
  // Pairs: (1, 3) = 40, the others 0; the self move is not a pair flow.
  EXPECT_NEAR(NumberAt(f, 24, 29), 141.42f, 0.01f);
}

TEST(DeptFlowMatrix, UndefinedCoefficientIsNamed) {
  struct Case {
    std::initializer_list<float> areas;
    std::initializer_list<float> seq;
  };
  // One department has no pairs; flows only from a department to itself leave the mean at 0.
  const Case cases[] = {{{10}, {1, 1}}, {{10, 10, 10}, {2, 2}}, {{10, 10}, {}}};
  for (const Case& c : cases) {
    Planner p;
    testing::SetProblem(p, c.areas);
    AddProduct(p.Prob, "P", 5, c.seq);
    const Frame f = ShowFlowMatrix(p);
    EXPECT_EQ(f.rows[24].rfind("DEPT FLOW/ 10     FLOW CV =  UNDEFINED      ENTER KEY", 0), 0u)
        << f.rows[24];
  }
}

TEST(DeptFlowMatrix, WideColumnsStayUnderTheirHeaders) {
  Planner p;
  testing::SetProblem(p, std::vector<float>(12, 10));
  AddProduct(p.Prob, "P", 90, {11, 12, 2, 10});
  const Frame f = ShowFlowMatrix(p);
  // Header of department J ends in column 3 + 3J up to 9 and 4J - 6 from 10.
  EXPECT_EQ(CellDigits(f, 1, 33, 2), "10");
  EXPECT_EQ(CellDigits(f, 1, 41, 2), "12");
  EXPECT_EQ(CellDigits(f, 12, 39, 4), "9");  // (11, 12)
  EXPECT_EQ(CharAt(f, 12, 42), '9');
  EXPECT_EQ(CharAt(f, 3, 34), '9');  // (2, 10)
  EXPECT_EQ(CellDigits(f, 3, 35, 4), "");  // (2, 11)
  EXPECT_EQ(CharAt(f, 3, 42), '9');  // (2, 12)
  EXPECT_EQ(CharAt(f, 13, 2), '1');   // row label 12 in columns 2 and 3
  EXPECT_EQ(CharAt(f, 13, 3), '2');
}

TEST(MatrixGrid, SizesFollowTheDepartmentCount) {
  struct Case {
    int depts;
    int width;  // pixels from x = 25
  };
  const Case cases[] = {{5, 23 * 5 + 6}, {9, 23 * 9 + 6}, {18, 23 * 9 + 33 * 9 + 6}};
  for (const Case& c : cases) {
    Planner p;
    testing::SetProblem(p, std::vector<float>(static_cast<size_t>(c.depts), 10));
    TranscriptSession s("");
    s.Scr().SetGraphicsMode();
    DrawMatrixGrid(p, s.Scr());
    const Screen& scr = s.Scr();
    const int height = 8 * c.depts;
    EXPECT_NE(scr.PixelAt(25 + c.width, 7), 0) << c.depts;
    EXPECT_EQ(scr.PixelAt(26 + c.width, 7), 0) << c.depts;
    EXPECT_NE(scr.PixelAt(25 + c.width, 7 + height), 0) << c.depts;
    EXPECT_EQ(scr.PixelAt(30, 8 + height), 0) << c.depts;
    // Lines under the rows and between the first columns.
    EXPECT_NE(scr.PixelAt(30, 15), 0);
    EXPECT_NE(scr.PixelAt(49, 10), 0);
    // The column lines of the wide part only with more than nine departments.
    EXPECT_EQ(scr.PixelAt(241, 10) != 0, c.depts > 9) << c.depts;
    if (c.depts == 18) {
      EXPECT_NE(scr.PixelAt(33 * 8 + 239, 10), 0);
      EXPECT_EQ(scr.PixelAt(33 * 9 + 239, 10), 0);  // past the outline at 535
    }
  }
}

// The worked example with products: a move 1 -> 2 of 10 unit loads, and 3 -> 5 -> 5 of 5.
void SetExampleWithProducts(Planner& p) {
  testing::SetWorkedExample(p);
  AddProduct(p.Prob, "P1", 10, {1, 2});
  AddProduct(p.Prob, "P2", 5, {3, 5, 5});
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  ComputeCentroidX(p.Prob, p.Bldg, p.Geom);
  ComputeDistances(p.Prob, p.Geom, p.LScores);
}

TEST(ProductFlowScreen, MovementCellsAndTotal) {
  Planner p;
  SetExampleWithProducts(p);
  TranscriptSession s("\n");
  s.Scr().SetGraphicsMode();
  ShowProductFlow(p, s.Scr());
  const auto frames = s.Frames();
  ASSERT_EQ(frames.size(), 1u);
  const Frame& f = frames[0];
  // 10 x 11.5931 and 5 x 20.7850 (the repeated 5 moves nothing), shown divided by 10.
  EXPECT_NEAR(p.LScores.TotalMove, 115.931f + 103.925f, 0.01f);
  EXPECT_EQ(CellDigits(f, 2, 7, 3), "12");
  EXPECT_EQ(CellDigits(f, 4, 16, 3), "10");
  EXPECT_EQ(CellDigits(f, 6, 16, 3), "");  // (5, 5)
  ASSERT_EQ(f.rows[24].rfind("PRODUCT-FLOW/ 10     TOTAL PRODUCT MOVEMENT ", 0), 0u) << f.rows[24];
  EXPECT_NEAR(NumberAt(f, 24, 45), 219.856f, 0.01f);
  EXPECT_EQ(f.header.rfind("=== frame 1 graphics at 24,", 0), 0u) << f.header;
}

TEST(ProductFlowScreen, BothDirectionsAddUpAndTheLargestDirectedMoveScales) {
  Planner p;
  SetExampleWithProducts(p);
  // 1 -> 2 with 90 and back 2 -> 1 with 900: the largest directed movement is 900 x 11.5931,
  // past 10000, so the cell (1, 2) shows (90 + 900) x 11.5931 / 1000.
  p.Prob.ProdUnitLoads[1] = 90;
  AddProduct(p.Prob, "P3", 900, {2, 1});
  ProductMoves moves;
  ComputeProductMoves(p.Prob, p.Geom, moves);
  const float d12 = p.Geom.DeptDist[1][2];
  EXPECT_NEAR(d12, 11.5931f, 0.0001f);
  EXPECT_EQ(moves.MaxMove, 900 * d12);
  EXPECT_EQ(moves.MoveMatrix[2][1], 900 * d12);
  EXPECT_EQ(moves.MoveMatrix[1][2], 90 * d12);
  EXPECT_EQ(moves.MoveMatrix[5][5], 0);

  TranscriptSession s("\n");
  s.Scr().SetGraphicsMode();
  ShowProductFlow(p, s.Scr());
  const Frame f = s.Frames().at(0);
  EXPECT_EQ(f.rows[24].rfind("PRODUCT-FLOW/ 1000 ", 0), 0u) << f.rows[24];
  EXPECT_EQ(CellDigits(f, 2, 7, 3), "11");
}

TEST(ProductFlowScreen, ExampleMovementMatrixHasOnlyMovesWithinEachProduct) {
  // The example problem, saved layout 1, as the analysis chain shows it.
  std::ifstream in(std::string(MESAFORM_EXAMPLES_DIR) + "/plant.msf", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Planner p;
  ResetPlanner(p);
  const Status st = ReadProblemText(text, p);
  ASSERT_TRUE(st.Ok) << st.Message;
  ComputeDeptScoreTables(p.Prob, p.Scores);
  UpdateBuildingSize(p.Prob, p.Bldg);
  LoadSavedLayout(p, 1);
  EvaluateCurrentLayout(p);

  // The movement of every product from each department of its own sequence to the next; the
  // last department of one product and the first of the next make no move.
  const int n = DeptCountOf(p.Prob);
  DeptMatrix want{};
  float total = 0;
  for (int prod = 1; prod <= RoundIndex(p.Prob.ProdCount); ++prod) {
    const int start = RoundIndex(p.Prob.ProdSeqStart[prod]);
    const int end = start + RoundIndex(p.Prob.ProdSeqLen[prod]) - 1;
    for (int k = start + 1; k <= end; ++k) {
      const int from = RoundIndex(p.Prob.SeqDept[k - 1]);
      const int to = RoundIndex(p.Prob.SeqDept[k]);
      const float m = p.Prob.ProdUnitLoads[prod] * p.Geom.DeptDist[from][to];
      want[from][to] += m;
      total += m;
    }
  }
  ProductMoves moves;
  ComputeProductMoves(p.Prob, p.Geom, moves);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) EXPECT_EQ(moves.MoveMatrix[i][j], want[i][j]) << i << "," << j;
  EXPECT_EQ(p.LScores.TotalMove, total);

  // And the screen: every cell of the upper half is the two directions added, over the scale.
  TranscriptSession s("\n");
  s.Scr().SetGraphicsMode();
  ShowProductFlow(p, s.Scr());
  const Frame f = s.Frames().at(0);
  const float scale = NumberAt(f, 24, 14);
  for (int i = 1; i <= n; ++i) {
    for (int j = i; j <= n; ++j) {
      const float value = (want[i][j] + want[j][i]) / scale;
      std::string shown = value > 0 ? UsingNumber(j <= 9 ? "###" : "####", value) : "";
      shown.erase(0, shown.find_first_not_of(' '));
      const int col = j <= 10 ? 4 + 3 * (j - 1) : 31 + 4 * (j - 10);
      EXPECT_EQ(CellDigits(f, i + 1, col, j <= 9 ? 3 : 4), shown) << "cell " << i << "," << j;
    }
  }
}

}  // namespace
}  // namespace mesa
