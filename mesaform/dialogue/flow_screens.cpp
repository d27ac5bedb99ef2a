#include "dialogue/flow_screens.h"

#include <algorithm>
#include <string>

#include "core/dept_flows.h"
#include "core/evaluate.h"
#include "core/scoring.h"
#include "dialogue/display.h"
#include "dialogue/asking.h"
#include "screen/screen.h"
#include "dialogue/dept_list.h"

namespace mesa {

namespace {


// Text column where the cell of matrix column j begins; every cell ends under the last digit of
// its header.
int CellColumn(int j) { return j <= 10 ? 4 + 3 * (j - 1) : 31 + 4 * (j - 10); }

}  // namespace

void PrintMatrixHeaders(const Planner& p, Screen& scr) {
  const int n = DeptCountOf(p.Prob);
  scr.Locate(1, 5);
  for (int j = 1; j <= n; ++j) scr.PrintNumber(static_cast<float>(j), false);
  for (int i = 1; i <= n; ++i) {
    scr.Locate(i + 1, 1);
    scr.PrintNumber(static_cast<float>(i));
  }
}

void DrawMatrixGrid(const Planner& p, Screen& scr) {
  const int n = DeptCountOf(p.Prob);
  const int a = std::min(n, 9);
  const int b = std::max(n - 9, 0);
  const float width = static_cast<float>(23 * a + 33 * b + 6);
  const float height = static_cast<float>(8 * n);

  scr.PenTo(25, 7);
  scr.Draw("R=", {width});
  scr.PenTo(25, 7);
  scr.Draw("D= R= U=", {height, width, height});
  for (int i = 1; i <= n - 1; ++i) {
    scr.PenTo(25, static_cast<float>(8 * i + 7));
    scr.Draw("R=", {width});
  }
  for (int i = 1; i <= a - 1; ++i) {
    scr.PenTo(static_cast<float>(24 * i + 25), 7);
    scr.Draw("D=", {height});
  }
  if (b != 0) {
    // The line after column 9; the wider columns from 10 on have lines about 33 pixels apart.
    scr.PenTo(static_cast<float>(24 * a + 25), 7);
    scr.Draw("D=", {height});
    for (int i = 10; i <= n - 1; ++i) {
      scr.PenTo(static_cast<float>(33 * (i - 9) + 239), 7);
      scr.Draw("D=", {height});
    }
  }
}

float DrawMatrixScreen(const Planner& p, Screen& scr, const DeptMatrix& cells, float largest) {
  const int n = DeptCountOf(p.Prob);
  PrintMatrixHeaders(p, scr);
  const float scale = ChooseMatrixScale(largest, cells, n);
  for (int i = 1; i <= n; ++i) {
    scr.Locate(i + 1, CellColumn(i));
    for (int j = i; j <= n; ++j) {
      const float value = cells[i][j] / scale;
      const bool wide = j >= 10;
      if (value != 0) {
        scr.PrintUsing(wide ? "####" : "###", value, false);
      } else {
        scr.Blanks(wide ? 4 : 3);
      }
    }
  }
  DrawMatrixGrid(p, scr);
  scr.Locate(20, 1);
  PrintDeptList(p, scr);
  return scale;
}

void ShowDeptFlowMatrix(Planner& p, Screen& scr) {
  scr.SetGraphicsMode();
  DeptFlows flows;
  ComputeDeptFlows(p.Prob, flows);
  scr.Cls();
  // After the folding the matrix holds the pair flows above the diagonal and each department's
  // flow to itself on it: exactly the cells the screen shows.
  const float scale = DrawMatrixScreen(p, scr, flows.FlowMatrix, flows.MaxFlow);

  scr.Locate(24, 1);
  scr.Print("DEPT FLOW/", false);
  scr.PrintNumber(scale, false);
  scr.Print("    FLOW CV = ", false);
  if (const auto cv = ComputeFlowCV(flows, p.Prob.DeptCount)) {
    scr.PrintNumber(*cv, false);
  } else {
    scr.Print(" UNDEFINED ", false);
  }
  scr.Print("     ENTER KEY TO CONTINUE ", false);
  // Row 24: a line end here would scroll the matrix.
  scr.AskText("", true, false);
  SetStandardTextScreen(scr);
}

void ShowCentroids(Planner& p, Screen& scr) {
  // The whole evaluation of the layout drawn last, from the geometry the display left: the same
  // rectangles again, then everything the analysis shows.
  EvaluateCurrentLayout(p);
  scr.Cls();
  scr.PrintAt(1, 1, "       CENTROIDS");
  scr.PrintAt(3, 15, "    X       Y");
  const int n = DeptCountOf(p.Prob);
  for (int i = 1; i <= n; ++i) {
    scr.Locate(i + 3, 1);
    scr.PrintNumber(static_cast<float>(i), false);
    // The name has the eight columns up to the X column.
    scr.Locate(i + 3, 5);
    scr.Print(std::string_view(p.Prob.DeptName[i]).substr(0, 8), false);
    scr.Locate(i + 3, 13);
    scr.PrintUsing("######.#", p.Geom.DeptCentroidX[i], false);
    scr.PrintUsing("######.#", p.Geom.DeptCentroidY[i]);
  }
  scr.Locate(23, 1);
  scr.AskText("HIT RET KEY TO CONTINUE ", false);
  scr.Cls();
  scr.Locate(20, 1);
}

void ShowProductFlow(Planner& p, Screen& scr) {
  ProductMoves moves;
  ComputeProductMoves(p.Prob, p.Geom, moves);
  // The same total the evaluation found, from the same distances: this screen can also follow
  // a geometry computed without the display.
  ComputeTotalMove(p.Prob, p.Geom, p.LScores);

  const int n = DeptCountOf(p.Prob);
  DeptMatrix pairs{};
  for (int i = 1; i <= n; ++i) {
    for (int j = i; j <= n; ++j) pairs[i][j] = moves.MoveMatrix[i][j] + moves.MoveMatrix[j][i];
  }
  const float scale = DrawMatrixScreen(p, scr, pairs, moves.MaxMove);

  scr.Locate(24, 1);
  scr.Print("PRODUCT-FLOW/", false);
  scr.PrintNumber(scale, false);
  scr.Print("    TOTAL PRODUCT MOVEMENT ", false);
  scr.PrintNumber(p.LScores.TotalMove, false);

  scr.AskText("", true, false);
}

}  // namespace mesa
