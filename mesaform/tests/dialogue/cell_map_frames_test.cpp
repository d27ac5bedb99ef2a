// Every drawing-surface frame of whole planner runs through the terminal's cell mapping: the worked
// example typed in and read from its file (layouts, the analysis chain with its matrices, the
// improvement past ITERATION 10, the review, hand placement), every building shape with the
// custom ratios 0.5 and 4, and matrices of 12 and 18 departments whose cells are full to the last
// digit or hold figures of every width side by side. In each, every printed character is shown
// whole at its place, no line runs into it, and each figure is one colour apart from the figure it
// touches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/dept_flows.h"
#include "core/planner.h"
#include "core/random_layout.h"
#include "dialogue/analysis.h"
#include "dialogue/display.h"
#include "dialogue/flow_screens.h"
#include "dialogue/startup.h"
#include "screen/cell_map.h"
#include "screen/front_ends.h"
#include "screen/screen.h"
#include "tests/core/test_layout_fixture.h"
#include "tests/dialogue/test_startup_driver.h"
#include "tests/screen/test_shown_cells.h"

namespace mesa::testing {
namespace {

namespace fs = std::filesystem;

struct ShownFrame {
  std::string header;  // as the transcript names it
  std::string text;    // the screen's rows as the transcript shows them
  std::string shown;   // the terminal's cells (ShownText)
  std::string faults;  // CellFaults
  ShownCells cells{};
};

std::string ModelText(const Screen& scr) {
  std::string s;
  for (int r = 1; r <= TextRows; ++r) s += scr.RowText(r) + "\n";
  return s;
}

ShownFrame MapFrame(const Screen& scr, const std::string& header) {
  ShownFrame f;
  f.header = header;
  MapScreenCells(scr, f.cells);
  f.text = ModelText(scr);
  f.shown = ShownText(f.cells);
  f.faults = CellFaults(scr, f.cells);
  return f;
}

// The transcript front end on scripted answers that also maps every frame shown on the drawing
// surface, before the answer is read.
class MappingFrontEnd : public FrontEnd {
 public:
  MappingFrontEnd(const std::string& answers, std::vector<ShownFrame>& frames)
      : in_(answers), frames_(frames), inner_(MakeTranscriptFrontEnd(in_, out_)) {}
  std::string ReadLine(const Screen& scr, int frame) override {
    if (scr.GraphicsMode()) frames_.push_back(MapFrame(scr, "frame " + std::to_string(frame)));
    return inner_->ReadLine(scr, frame);
  }
  void Pause(const Screen& scr, int idleCount) override {
    if (scr.GraphicsMode()) frames_.push_back(MapFrame(scr, "pause"));
    inner_->Pause(scr, idleCount);
  }

 private:
  std::istringstream in_;
  std::ostringstream out_;
  std::vector<ShownFrame>& frames_;
  std::unique_ptr<FrontEnd> inner_;
};

// The planner in this process on `answers`, in a folder of its own (it writes REL.MSF where it
// runs); the frames shown on the drawing surface.
std::vector<ShownFrame> RunMapped(const std::vector<std::string>& answers) {
  std::string script;
  for (const std::string& a : answers) script += a + "\n";
  std::vector<ShownFrame> frames;
  TempFolder folder;
  const fs::path before = fs::current_path();
  fs::current_path(folder.Path());
  {
    auto p = std::make_unique<Planner>();
    ResetPlanner(*p);
    Screen scr(std::make_unique<MappingFrontEnd>(script, frames));
    try {
      RunPlanner(*p, scr);
    } catch (const InputEnded&) {
    }
  }
  fs::current_path(before);
  return frames;
}

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::string Examples = MESAFORM_EXAMPLES_DIR;

// The worked example from its file: the algorithm's layout with the whole analysis chain, twelve
// improvement steps, the review of the saved layouts, their table and a hand placement.
std::vector<std::string> WorkedFileAnswers() {
  std::vector<std::string> a = {"", "D", Examples + "/plant.msf", "N", "N", "N", "", "2", "A", "", "", "", "", "",
                                "3", "1"};
  for (int i = 0; i < 12; ++i) a.push_back("");
  a += std::vector<std::string>{"T", "", "", "8", "1", "", "", "", "", "", "", "11", "N", "7", "Y", "1", "A", "1", "N", "9"};
  return a;
}

// Three departments on building shape `shape` (with length and width for the custom one), then a
// hand placement and the algorithm's layout.
std::vector<std::string> ShapeAnswers(const std::string& shape, const std::vector<std::string>& custom) {
  std::vector<std::string> a = StartUpAnswers(ThreeDepts(), {"A", "E", "X"}, shape);
  a.insert(a.end() - 2, custom.begin(), custom.end());
  a += std::vector<std::string>{"7", "Y", "1", "A", "1", "N", "2", "", "9"};
  return a;
}

struct RunCase {
  const char* Name;
  std::vector<std::string> Answers;
  std::vector<const char*> MustShow;  // texts that prove the run reached its screens
};

std::vector<RunCase> RunCases() {
  return {
      {"worked example typed in", Lines(Examples + "/plant-entry.answers"), {"SELECT DESIRED L/W RATIO", "LAYOUT SCORE"}},
      {"worked example from its file",
       WorkedFileAnswers(),
       {"REL-DIST SCORE", "PRODUCT-FLOW/", "ITERATION  10", "ITERATION  12", "LAYOUT  3", "MANUALLY LOCATE"}},
      {"shape 1", ShapeAnswers("1", {}), {"SEL. 1", "MANUALLY LOCATE", "LAYOUT SCORE"}},
      {"shape 2", ShapeAnswers("2", {}), {"SEL. 2", "MANUALLY LOCATE", "LAYOUT SCORE"}},
      {"shape 3", ShapeAnswers("3", {}), {"SEL. 3", "MANUALLY LOCATE", "LAYOUT SCORE"}},
      {"shape 4", ShapeAnswers("4", {}), {"SEL. 4", "MANUALLY LOCATE", "LAYOUT SCORE"}},
      {"custom ratio 0.5", ShapeAnswers("5", {"1", "2"}), {"SEL.5", "ABC", "LAYOUT SCORE"}},
      {"custom ratio 4", ShapeAnswers("5", {"4", "1"}), {"SEL.5", "ABC", "LAYOUT SCORE"}},
  };
}

bool AnyShows(const std::vector<ShownFrame>& frames, const std::string& text) {
  for (const ShownFrame& f : frames)
    if (f.text.find(text) != std::string::npos) return true;
  return false;
}

TEST(TerminalCells, EveryDrawingFrameOfWholeRunsShowsItsTextWhole) {
  for (const RunCase& c : RunCases()) {
    SCOPED_TRACE(c.Name);
    const std::vector<ShownFrame> frames = RunMapped(c.Answers);
    ASSERT_FALSE(frames.empty());
    for (const char* text : c.MustShow) EXPECT_TRUE(AnyShows(frames, text)) << "no frame shows " << text;
    for (const ShownFrame& f : frames)
      EXPECT_EQ(f.faults, "") << f.header << "\n" << f.text << "shown as\n" << f.shown;
  }
}

// The key box of the hand placement has its right side beside the letters, not under them.
TEST(TerminalCells, KeyBoxHasItsRightSide) {
  const std::vector<ShownFrame> frames = RunMapped(ShapeAnswers("5", {"4", "1"}));
  bool seen = false;
  for (const ShownFrame& f : frames) {
    if (f.text.find("ABC") == std::string::npos) continue;
    seen = true;
    for (int r = 17; r <= 19; ++r)
      EXPECT_EQ(ShownAt(f.cells, r, 78).arms, ArmUp | ArmDown) << "row " << r << "\n" << f.shown;
    EXPECT_EQ(ShownAt(f.cells, 16, 78).arms, ArmLeft | ArmDown) << f.shown;
    EXPECT_EQ(ShownAt(f.cells, 20, 78).arms, ArmLeft | ArmUp) << f.shown;
  }
  EXPECT_TRUE(seen);
}

// From ITERATION 10 on the number stands where the outline's corner is: the number is whole and the
// outline starts beside and below it.
TEST(TerminalCells, IterationNumberKeepsTheOutlineCorner) {
  const std::vector<ShownFrame> frames = RunMapped(WorkedFileAnswers());
  bool seen = false;
  for (const ShownFrame& f : frames) {
    if (f.text.find("ITERATION  10") != 0) continue;
    seen = true;
    EXPECT_EQ(ShownAt(f.cells, 1, 12).ch, '1');
    EXPECT_EQ(ShownAt(f.cells, 1, 13).ch, '0');
    EXPECT_TRUE(ShownAt(f.cells, 2, 13).arms & ArmDown) << f.shown;
    EXPECT_TRUE(ShownAt(f.cells, 1, 20).underline || ShownAt(f.cells, 1, 20).arms != 0) << f.shown;
  }
  EXPECT_TRUE(seen);
}

// A layout of n departments of very different areas (bands and departments thinner than a cell
// among them), with products moving between all of them, shown and analysed: the layout, the
// centroids, the adjacencies, the distance matrix and the product-flow matrix.
class AnalysedLayout : public ::testing::TestWithParam<int> {};

TEST_P(AnalysedLayout, EveryScreenShowsItsTextWhole) {
  const int n = GetParam();
  auto p = std::make_unique<Planner>();
  std::vector<float> areas;
  for (int d = 1; d <= n; ++d) areas.push_back(d % 5 == 0 ? 4.0f : static_cast<float>(300 + 700 * (d % 4)));
  std::vector<std::pair<int, std::string>> codes;
  for (int d = 2; d <= n; ++d) codes.push_back({100 + d, d % 3 == 0 ? "A" : "E"});
  SetProblem(*p, areas, codes);
  std::vector<float> forward, backward;
  for (int d = 1; d <= n; ++d) {
    forward.push_back(static_cast<float>(d));
    backward.push_back(static_cast<float>(n + 1 - d));
  }
  AddProduct(p->Prob, "UP", 9000, forward);
  AddProduct(p->Prob, "DOWN", 40, backward);
  PlaceRemainingAtRandom(*p);
  std::vector<ShownFrame> frames;
  Screen scr(std::make_unique<MappingFrontEnd>("A\n\n\n\n\n\n", frames));
  ASSERT_EQ(ShowLayout(*p, scr), LayoutReply::Analysis);
  AnalysisChain(*p, scr);
  ASSERT_TRUE(AnyShows(frames, "REL-DIST SCORE"));
  ASSERT_TRUE(AnyShows(frames, "PRODUCT-FLOW/"));
  for (const ShownFrame& f : frames) EXPECT_EQ(f.faults, "") << f.header << "\n" << f.text << "shown as\n" << f.shown;
}

INSTANTIATE_TEST_SUITE_P(Departments, AnalysedLayout, ::testing::Values(12, 18));

// Matrices with every cell as wide as its field: 999 up to column 9, 9999 from column 10.
class FullMatrix : public ::testing::TestWithParam<int> {};

TEST_P(FullMatrix, NeighbouringFiguresNeverTouchAndTheBorderStaysBesideThem) {
  const int n = GetParam();
  auto p = std::make_unique<Planner>();
  ResetPlanner(*p);
  p->Prob.DeptCount = static_cast<float>(n);
  for (int d = 1; d <= n; ++d) {
    p->Prob.DeptName[d] = "DEPT" + std::to_string(d);
    p->Prob.DeptArea[d] = 100;
  }
  DeptMatrix cells{};
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) cells[i][j] = (j <= 9 ? 9990.0f : 99990.0f) - static_cast<float>(10 * (i % 3));
  std::istringstream in;
  std::ostringstream out;
  Screen scr(MakeTranscriptFrontEnd(in, out));
  scr.SetGraphicsMode();
  scr.Cls();
  ASSERT_EQ(DrawMatrixScreen(*p, scr, cells, 100), 10);
  const ShownFrame f = MapFrame(scr, "matrix");
  EXPECT_EQ(f.faults, "") << f.text << "shown as\n" << f.shown;
  // Side by side the fields alternate in colour; the last field is followed by the border.
  const int lastCol = n <= 9 ? 3 + 3 * n : 30 + 4 * (n - 9);
  for (int i = 1; i <= n; ++i) {
    const int r = i + 1;
    const int before = lastCol - (n <= 9 ? 3 : 4);  // the last digit of the field before
    if (ShownAt(f.cells, r, before).ch != ' ') {
      EXPECT_NE(ShownAt(f.cells, r, lastCol).fg, ShownAt(f.cells, r, before).fg) << "row " << r << "\n" << f.shown;
    }
    EXPECT_NE(ShownAt(f.cells, r, lastCol).ch, ' ');
    EXPECT_NE(ShownAt(f.cells, r, lastCol + 1).arms & (ArmUp | ArmDown), 0) << "row " << r << "\n" << f.shown;
  }
}

INSTANTIATE_TEST_SUITE_P(Departments, FullMatrix, ::testing::Values(8, 12, 18));

// Figures of every width in every column, in every order side by side: in row i, column j the
// figure has (i + step * j + shift) mod 5 digits (0: an empty cell in the flow matrix, "0" in the
// distance matrix), at most 3 up to column 9 and 4 from column 10 on.
float MixedFigure(int i, int j, int step, int shift) {
  static constexpr float ByDigits[5] = {0, 7, 42, 517, 9183};
  const int digits = (i + step * j + shift) % 5;
  return digits == 4 && j <= 9 ? 863.0f : ByDigits[digits];
}

std::unique_ptr<Planner> MatrixPlanner(int n) {
  auto p = std::make_unique<Planner>();
  ResetPlanner(*p);
  p->Prob.DeptCount = static_cast<float>(n);
  for (int d = 1; d <= n; ++d) {
    p->Prob.DeptName[d] = "DEPT" + std::to_string(d);
    p->Prob.DeptArea[d] = 100;
  }
  return p;
}

// The flow matrix as the flow screens draw it (scale 10) and the distance matrix screen (distances
// shown over 10).
enum class MatrixKind { Flow, Distance };

ShownFrame MixedMatrixFrame(MatrixKind kind, int n, int step, int shift) {
  auto p = MatrixPlanner(n);
  if (kind == MatrixKind::Flow) {
    DeptMatrix cells{};
    for (int i = 1; i <= n; ++i)
      for (int j = i; j <= n; ++j) cells[i][j] = 10 * MixedFigure(i, j, step, shift);
    std::istringstream in;
    std::ostringstream out;
    Screen scr(MakeTranscriptFrontEnd(in, out));
    scr.SetGraphicsMode();
    scr.Cls();
    EXPECT_EQ(DrawMatrixScreen(*p, scr, cells, 100), 10);
    return MapFrame(scr, "flow matrix");
  }
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) p->Geom.DeptDist[i][j] = 10 * MixedFigure(i, j, step, shift);
  std::vector<ShownFrame> frames;
  Screen scr(std::make_unique<MappingFrontEnd>("\n", frames));
  scr.SetGraphicsMode();
  scr.Cls();
  scr.Locate(20, 1);  // where the analysis leaves the cursor before this screen
  ShowDistanceMatrix(*p, scr);
  EXPECT_EQ(frames.size(), 1u);
  return frames.empty() ? ShownFrame{} : frames.front();
}

// Whether the matrix of n departments in the frame has two figures side by side without a blank
// between them, the right one starting in column `j` of the wide columns.
bool FiguresTouchAtColumn(const ShownFrame& f, int n, int j) {
  const int col = 31 + 4 * (j - 10);  // the first cell of the column's field
  for (int r = 2; r <= n + 1; ++r)
    if (f.cells[static_cast<std::size_t>((r - 1) * TextCols + col - 1)].ch != ' ' &&
        f.cells[static_cast<std::size_t>((r - 1) * TextCols + col - 2)].ch != ' ')
      return true;
  return false;
}

class MixedMatrix : public ::testing::TestWithParam<std::tuple<MatrixKind, int>> {};

TEST_P(MixedMatrix, EveryFigureIsWholeAndApartFromItsNeighbours) {
  const auto [kind, n] = GetParam();
  std::vector<bool> touching(static_cast<std::size_t>(n + 1), false);
  for (int step = 0; step < 5; ++step) {
    for (int shift = 0; shift < 5; ++shift) {
      SCOPED_TRACE("step " + std::to_string(step) + " shift " + std::to_string(shift));
      const ShownFrame f = MixedMatrixFrame(kind, n, step, shift);
      ASSERT_NE(f.text.find("9183"), std::string::npos) << f.text;
      for (int j = 11; j <= n; ++j) touching[static_cast<std::size_t>(j)] = touching[static_cast<std::size_t>(j)] || FiguresTouchAtColumn(f, n, j);
      EXPECT_EQ(f.faults, "") << f.text << "shown as\n" << f.shown;
    }
  }
  // The figures do meet across every line of the wide columns, so that the checks above see them.
  for (int j = 11; j <= n; ++j) EXPECT_TRUE(touching[static_cast<std::size_t>(j)]) << "column " << j;
}

INSTANTIATE_TEST_SUITE_P(Matrices, MixedMatrix,
                         ::testing::Combine(::testing::Values(MatrixKind::Flow, MatrixKind::Distance),
                                            ::testing::Values(12, 18)),
                         [](const ::testing::TestParamInfo<MixedMatrix::ParamType>& info) {
                           return std::string(std::get<0>(info.param) == MatrixKind::Flow ? "Flow" : "Distance") +
                                  std::to_string(std::get<1>(info.param));
                         });

// A plant of 18 large departments (3 to 21 million square feet) with large flows between all of
// them: fourteen products, each through the departments at its own stride, with loads from 8 to
// 90000, analysed on a random layout. Its distance matrix has 4-digit figures side by side in the
// wide columns, up to the last.
TEST(TerminalCells, LargePlantOfEighteenDepartments) {
  constexpr int n = 18;
  auto p = std::make_unique<Planner>();
  std::vector<float> areas;
  for (int d = 1; d <= n; ++d) areas.push_back(3e6f * static_cast<float>(1 + d % 7));
  SetProblem(*p, areas);
  static constexpr float Loads[] = {90000, 40, 7000, 300, 25000, 1200, 60, 48000, 900, 15000, 3500, 150, 70000, 8};
  for (int k = 1; k <= MaxProducts; ++k) {
    std::vector<float> seq;
    for (int s = 0; s < 13; ++s) seq.push_back(static_cast<float>(1 + (k + s * (k % 17 + 1)) % n));
    AddProduct(p->Prob, "P" + std::to_string(k), Loads[k - 1], seq);
  }
  PlaceRemainingAtRandom(*p);
  std::vector<ShownFrame> frames;
  Screen scr(std::make_unique<MappingFrontEnd>("A\n\n\n\n\n\n", frames));
  ASSERT_EQ(ShowLayout(*p, scr), LayoutReply::Analysis);
  AnalysisChain(*p, scr);
  ASSERT_TRUE(AnyShows(frames, "PRODUCT-FLOW/"));
  bool seen = false;
  for (const ShownFrame& f : frames) {
    if (f.text.find("DIST. MATRIX") == std::string::npos) continue;
    seen = true;
    for (int j = 15; j <= n; ++j) EXPECT_TRUE(FiguresTouchAtColumn(f, n, j)) << "column " << j << "\n" << f.text;
  }
  EXPECT_TRUE(seen);
  for (const ShownFrame& f : frames) EXPECT_EQ(f.faults, "") << f.header << "\n" << f.text << "shown as\n" << f.shown;
}

}  // namespace
}  // namespace mesa::testing
