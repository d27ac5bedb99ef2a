#include "dialogue/rel_chart.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "dialogue/dept_score_screen.h"
#include "dialogue/asking.h"
#include "dialogue/disk_files.h"
#include "screen/screen.h"

namespace mesa {

namespace {

// Names are held as typed but shown only as far as their room on the chart screen goes: a label
// must end before the first cell column (27), and the pair prompt must stay within row 21.
constexpr std::size_t LabelNameWidth = 20;
constexpr std::size_t PairNameWidth = 20;

std::string Cut(const std::string& name, std::size_t width) { return name.substr(0, width); }

// Asks the code of cell (i, j) at the cell itself, with the block cursor, without question
// mark. On a change the old code stays in view while the new one is typed over it; afterwards
// what is left of the old code goes, and a cell left without a code shows its dot again, so that
// the screen shows what the chart holds.
void AskCellCode(Planner& p, Screen& scr, int i, int j, bool change) {
  const int row = i + 2;
  const int col = ChartCellCol(j);
  std::string& cell = p.Prob.RelCode[i][j];
  // A long code shows only up to the next cell of its row, which was printed over its tail.
  const int room = j < DeptCountOf(p.Prob) ? 3 : TextCols + 1 - col;
  const int oldEnd = col + std::clamp(static_cast<int>(cell.size()), 1, room);
  scr.Locate(row, col, true, true);
  cell = scr.AskStoredText("", false, false);
  const int typedEnd = scr.Col();
  scr.Locate(row, typedEnd, true, false);
  if (change) {
    if (typedEnd < oldEnd) BlankAt(scr, row, typedEnd, oldEnd - typedEnd);
    if (cell.empty()) {
      BlankAt(scr, row, col, std::max(1, typedEnd - col));
      scr.PrintAt(row, col, ".", false);
    }
  }
  scr.Print("");  // the line feed that ends the answer
}

void ShowPairPrompt(const Planner& p, Screen& scr, int i, int j) {
  BlankAt(scr, 21, 10, 60);
  scr.Locate(21, 10);
  scr.Print("FOR DEPARTMENTS " + Cut(p.Prob.DeptName[i], PairNameWidth) + " - " +
                Cut(p.Prob.DeptName[j], PairNameWidth),
            false);
}

}  // namespace

void DrawRelChart(const Planner& p, Screen& scr, bool entry) {
  const Problem& prob = p.Prob;
  const int n = DeptCountOf(prob);
  scr.Cls();
  scr.Print(entry ? "               RELATIONSHIP CHART" : "                RELATIONSHIP CHART");

  // Right to left: the trailing blank of a two-digit heading falls on the sign position of the
  // heading to its right, which is printed first, so no digit is lost.
  for (int j = n; j >= 2; --j) {
    scr.Locate(2, 1);
    scr.Tab(ChartCellCol(j) - 1);
    scr.PrintNumber(static_cast<float>(j), false);
  }
  scr.Locate(2, 1);

  if (entry) {
    scr.PrintAt(23, 1, "A-ABSOLUTELY ESSENTIAL    E-ESSENTIAL    I-IMPORTANT");
    // No line feed on row 24: it would scroll the screen.
    scr.Print("O-ORDINARY CLOSENESS      U-UNIMPORTANT  X-UNDESIRABLE", false);
  }

  for (int i = 1; i <= n; ++i) {
    scr.Locate(i + 2, 1);
    for (int d = 0; d < n + 8; ++d) scr.Print("  .", false);
  }

  // The labels overwrite the start of the dot rows; the dots left before column 27 lead the eye
  // from a label to its cells.
  scr.Locate(3, 1);
  for (int j = 1; j <= n; ++j) {
    scr.PrintNumber(static_cast<float>(j), false);
    scr.Print(" ", false);
    scr.Print(Cut(prob.DeptName[j], LabelNameWidth));
  }

  if (!entry) {
    for (int i = 1; i < n; ++i)
      for (int j = i + 1; j <= n; ++j)
        if (!prob.RelCode[i][j].empty()) scr.PrintAt(i + 2, ChartCellCol(j), prob.RelCode[i][j], false);
  }
}

std::pair<int, int> AskChangedCodeCoordinates(const Planner& p, Screen& scr) {
  const int n = DeptCountOf(p.Prob);
  for (;;) {
    scr.Locate(23, 5);
    const auto [a, b] = scr.AskTwoNumbers("COORDINATES OF CHANGED CODE ");
    int i = RoundIndex(a);
    int j = RoundIndex(b);
    if (i < 1 || i > n || j < 1 || j > n || i == j) {
      BlankAt(scr, 23, 1, 59);
      scr.Message(i == j && i >= 1 && i <= n
                      ? "A DEPARTMENT HAS NO RELATIONSHIP WITH ITSELF"
                      : "BOTH DEPARTMENT NUMBERS MUST BE 1 TO " + std::to_string(n));
      continue;
    }
    // A pair has one cell, above the diagonal; (J, I) names the same pair.
    if (i > j) std::swap(i, j);
    return {i, j};
  }
}

void EnterRelChart(Planner& p, Screen& scr) {
  const int n = DeptCountOf(p.Prob);
  DrawRelChart(p, scr, true);
  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      ShowPairPrompt(p, scr, i, j);
      AskCellCode(p, scr, i, j, false);
    }
  }
  BlankAt(scr, 21, 10, 60);
  BlankAt(scr, 22, 1, 59);

  for (;;) {
    // Removes the legend; the blanks on row 24 end without a line feed, so nothing scrolls.
    BlankAt(scr, 23, 1, 59);
    BlankAt(scr, 24, 1, 59);
    scr.Locate(23, 10);
    if (!IsYes(scr.AskText("WANT TO CHANGE RELATIONSHIP CHART (Y/N) "))) break;
    BlankAt(scr, 23, 1, 59);
    const auto [i, j] = AskChangedCodeCoordinates(p, scr);
    AskCellCode(p, scr, i, j, true);
  }
  WriteRelFile(p, scr);
}

void ShowCodeScores(const Planner& p, Screen& scr) {
  for (int k = 1; k <= CodeKinds; ++k) {
    scr.Locate(k + 5, 24);
    scr.Print(p.Prob.CodeLetter[k] + "  ", false);
    scr.PrintNumber(p.Prob.CodeScore[k]);
  }
}

void ChangeCodeScores(Planner& p, Screen& scr) {
  for (;;) {
    scr.Locate(18, 10);
    if (!IsYes(scr.AskText("WANT TO CHANGE SCORE VECTOR (Y/N) "))) return;
    for (int k = 1; k <= CodeKinds; ++k) {
      BlankAt(scr, k + 5, 27, 7);
      p.Prob.CodeScore[k] = AskNumberUntil(scr, k + 5, 28, "", false, 6, IsCodeScoreInRange,
                                           "A CODE SCORE IS 0 OR FROM .001 TO 1000 IN SIZE, + OR -");
      if (p.Prob.CodeScore[k] == 0) {
        // An empty answer also means 0: show it.
        BlankAt(scr, k + 5, 27, 4);
        scr.Locate(k + 5, 27);
        scr.PrintNumber(0);
      }
    }
    BlankAt(scr, 18, 10, 50);
  }
}

void EnterCodeScores(Planner& p, Screen& scr) {
  scr.Cls();
  scr.PrintAt(5, 18, "DEFAULT CODE SCORES");
  ShowCodeScores(p, scr);
  ChangeCodeScores(p, scr);
  scr.Cls();
  ComputeDeptScores(p, scr);
}

bool LeaveDeptScores(Planner& p, Screen& scr) {
  scr.Cls();
  scr.SetGraphicsMode();
  scr.Locate(1, 1);
  if (p.MenuReturnFlag != 1) return false;
  p.MenuReturnFlag = 0;
  return true;
}

void AdjustRelInfo(Planner& p, Screen& scr) {
  DrawRelChart(p, scr, false);
  for (;;) {
    scr.Locate(23, 10);
    if (!IsYes(scr.AskText("WANT TO CHANGE RELATIONSHIP CHART (Y/N) "))) break;
    BlankAt(scr, 23, 1, 59);
    const auto [i, j] = AskChangedCodeCoordinates(p, scr);
    BlankAt(scr, 23, 1, 59);
    scr.PrintAt(23, 5, "INPUT NEW CODE", false);
    AskCellCode(p, scr, i, j, true);
    BlankAt(scr, 23, 1, 59);
  }
  // Skipped while the chart is the one derived from product flows.
  WriteRelFile(p, scr);

  scr.Cls();
  scr.PrintAt(5, 18, "  CODE SCORES");
  ShowCodeScores(p, scr);
  p.MenuReturnFlag = 1;
  ChangeCodeScores(p, scr);
  scr.Cls();
  ComputeDeptScores(p, scr);
  LeaveDeptScores(p, scr);
}

}  // namespace mesa
