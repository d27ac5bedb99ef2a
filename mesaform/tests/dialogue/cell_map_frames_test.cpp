// Every drawing-surface frame of whole planner runs through the terminal's cell mapping: the worked
// example typed in and read from its file (layouts, the analysis chain with its matrices, the
// improvement past ITERATION 10, the review, hand placement), every building shape with the
// custom ratios 0.5 and 4, and matrices of 12 and 18 departments whose cells are full to the last
// digit. In each, every printed character is shown whole at its place and no line runs into it.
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

}  // namespace
}  // namespace mesa::testing
