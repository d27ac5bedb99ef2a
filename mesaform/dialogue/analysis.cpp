/*
 * Shows a layout's results screen after screen, reading the distances, adjacency flags and scores
 * already held in the planner. AnalysisChain fixes the order, with the product flow last and only
 * when product information was supplied. The distance matrix ends by zeroing the adjacency sum,
 * ready for the next evaluation.
 */
#include "dialogue/analysis.h"

#include <algorithm>
#include <string>

#include "dialogue/flow_screens.h"
#include "dialogue/display.h"
#include "screen/screen.h"
#include "dialogue/dept_list.h"

namespace mesa {

namespace {


bool IsCodeLetter(const Problem& prob, const std::string& cell) {
  for (int k = 1; k <= CodeKinds; ++k) {
    if (cell == prob.CodeLetter[k]) return true;
  }
  return false;
}

}  // namespace

void AnalysisChain(Planner& p, Screen& scr) {
  ShowCentroids(p, scr);
  ShowAdjacencies(p, scr);
  ShowDistanceMatrix(p, scr);
  if (p.Prob.ProdInfoSupplied != 0) ShowProductFlow(p, scr);
}

void ShowAdjacencies(Planner& p, Screen& scr) {
  const Problem& prob = p.Prob;
  const int n = DeptCountOf(p.Prob);
  scr.Cls();
  scr.SetTextMode();
  scr.PrintAt(1, 1, "                ADJACENCIES SATISFIED");

  // Headers from the right, each at its own place, so that no number's trailing blank lands on
  // the header after it.
  for (int j = n; j >= 2; --j) {
    scr.Locate(2, 3 * j + 23);
    scr.PrintNumber(static_cast<float>(j), false);
  }
  // Dots go down first, since names and letters are printed over them. Each takes three columns,
  // so the last of the n + 8 falls in column 3n + 24, where department n's letters stand.
  for (int i = 1; i <= n; ++i) {
    scr.Locate(i + 2, 1);
    for (int k = 0; k < n + 8; ++k) scr.Print("  .", false);
  }
  for (int j = 1; j <= n; ++j) {
    scr.Locate(j + 2, 1);
    scr.PrintNumber(static_cast<float>(j), false);
    scr.Print(" ", false);
    // The name stops before column 30, where the first letter of a row can stand.
    const int room = std::max(0, 30 - scr.Col());
    // Without the lower limit of 0 above, a negative room would turn into a huge size_t here and
    // the whole name would be printed.
    scr.Print(std::string_view(prob.DeptName[j]).substr(0, static_cast<size_t>(room)), false);
  }

  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const std::string& code = prob.RelCode[i][j];
      if (!IsCodeLetter(prob, code)) continue;
      scr.Locate(i + 2, 3 * j + 24);
      if (p.LScores.Adjacent[i][j] != 0) {
        scr.Print(code, false);
      } else {
        scr.SetColors(4, 0);
        // Adding 32 turns an ASCII capital into its small letter, A (65) into a (97).
        scr.Print(std::string(1, static_cast<char>(code[0] + 32)), false);
        scr.SetColors(7, 0);
      }
    }
  }

  scr.PrintAt(23, 1, "UPPER CASE - SAT.   LOWER CASE - NOT SAT.        ", false);
  scr.AskText("ENTER KEY TO CONTINUE ");
  scr.Cls();
  scr.SetGraphicsMode();
  scr.Locate(20, 1);
}

// Before rounding, row 1 starts at 7 and row 10 at 34 in steps of 3; the next two steps are 4.7,
// giving 38.7 and 43.4, and later ones 4.2, so row 13 starts at 47.6.
int DistanceRowColumn(int i) {
  float column = 7;
  for (int row = 1; row < i; ++row) {
    column += 3;
    if (row > 9) column += 1.7f;
    if (row > 11) column -= 0.5f;
  }
  return RoundIndex(column);
}

void ShowDistanceMatrix(Planner& p, Screen& scr) {
  const int n = DeptCountOf(p.Prob);
  PrintDeptList(p, scr);
  PrintMatrixHeaders(p, scr);

  // Row i holds only the departments after i, so row n prints nothing.
  for (int i = 1; i <= n; ++i) {
    scr.Locate(i + 1, DistanceRowColumn(i));
    for (int j = i + 1; j <= n; ++j)
      scr.PrintUsing(j <= 9 ? "###" : "####", p.Geom.DeptDist[i][j] / 10, false);
  }
  DrawMatrixGrid(p, scr);

  const LayoutScores& ls = p.LScores;
  scr.PrintAt(1, 70, "L. BOUND");
  scr.Locate(2, 70);
  scr.PrintNumber(ls.LowerBound);
  scr.PrintAt(4, 70, "U. BOUND");
  scr.Locate(5, 70);
  scr.PrintNumber(ls.UpperBound);
  scr.PrintAt(7, 70, "R. SCORE");
  scr.Locate(8, 70);
  scr.PrintUsing("##.##", ls.RScore);

  scr.PrintAt(24, 1, "DIST. MATRIX (DIST/10)   REL-DIST SCORE ", false);
  scr.PrintNumber(ls.RelDistScore, false);
  // Row 24: a line end here would scroll the matrix.
  scr.AskText("", true, false);
  // ScoreLayout adds to this sum without clearing it, so a value left here would be counted into
  // the next layout's score.
  p.LScores.AdjScoreSum = 0;
  scr.Cls();
}

}  // namespace mesa
