#include "dialogue/dept_score_screen.h"

#include <cstddef>

#include "core/dept_scores.h"
#include "screen/screen.h"

namespace mesa {

namespace {

constexpr std::size_t ScoreNameWidth = 16;

}  // namespace

void ComputeDeptScores(Planner& p, Screen& scr) {
  const Problem& prob = p.Prob;
  const int n = DeptCountOf(prob);
  scr.Cls();
  scr.PrintAt(5, 5, "COMPUTING", false);
  for (int i = 1; i <= n; ++i) scr.Print(".", false);
  ComputeDeptScoreTables(prob, p.Scores);

  scr.Cls();
  scr.PrintAt(4, 20, "DEPARTMENT", false);
  scr.PrintAt(4, 42, "SCORE", false);
  for (int i = 1; i <= n; ++i) {
    scr.Locate(i + 5, 20);
    scr.PrintNumber(static_cast<float>(i), false);
    // The name as far as it fits before the score column; it is held whole.
    scr.Print(" " + prob.DeptName[i].substr(0, ScoreNameWidth), false);
    scr.Locate(i + 5, 42);
    scr.PrintNumber(p.Scores.DeptScore[i], false);
  }
  // Row 24: no line feed after the answer, which would scroll the screen.
  scr.Locate(24, 5);
  scr.AskText("HIT RET KEY TO CONTINUE ANALYSIS ", true, false);
}

}  // namespace mesa
