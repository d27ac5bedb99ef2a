#include "dialogue/improvement.h"

#include <string>

#include "core/exchange.h"
#include "core/saved_table.h"
#include "dialogue/analysis.h"
#include "dialogue/asking.h"
#include "dialogue/dept_list.h"
#include "dialogue/display.h"
#include "dialogue/saved_layouts.h"
#include "core/layout.h"
#include "dialogue/asking.h"
#include "screen/screen.h"

namespace mesa {

namespace {

// Idle count of the pauses after a refused basis or fixed-department number.
constexpr int RefusalPause = 2000;


// The basis number, or 0 after the refusal message (the caller then returns to the menu).
int AskBasis(Planner& p, Screen& scr) {
  scr.Locate(5, 10);
  const int basis = TypedIndexUpTo(scr.AskNumber("LAYOUT NUMBER FOR BASIS "), SavedCountOf(p));
  if (basis != 0) return basis;
  scr.Cls();
  scr.PrintAt(15, 10, "LAYOUT NUMBER OUT OF RANGE");
  scr.Pause(RefusalPause);
  scr.Cls();
  return 0;
}

// The fixed-department question and list; a number outside 0..DeptCount starts it over.
void AskFixedDepartments(Planner& p, Screen& scr) {
  const int n = DeptCountOf(p.Prob);
  for (;;) {
    for (int d = 1; d <= n; ++d) p.DeptFixed[d] = 0;
    scr.Cls();
    scr.Locate(10, 5);
    if (!IsYes(scr.AskText("DO YOU WANT SOME DEPARTMENTS FIXED "))) return;
    scr.Cls();
    scr.PrintAt(1, 5, "SHOW DEPARMENT NUMBERS TO BE FIXED, TERMINATE WITH ZERO");
    scr.Locate(20, 1);
    PrintDeptList(p, scr);
    scr.Locate(2, 1);
    bool startOver = false;
    for (;;) {
      // A fraction that rounds to 0 ends the list like 0 itself; above the count is refused as
      // typed (6.4 of 6 too).
      const float typed = scr.AskNumber("");
      if (RoundIndex(typed) == 0) break;
      const int d = TypedIndexUpTo(typed, n);
      if (d == 0) {
        scr.Print("DEPARTMENT NUMBER OUT OF RANGE, START OVER");
        scr.Pause(RefusalPause);
        startOver = true;
        break;
      }
      p.DeptFixed[d] = 1;
    }
    if (!startOver) return;
  }
}

enum class ExchangeStep { Again, Next, Terminate };

ExchangeStep ReadImprovementReply(Planner& p, Screen& scr) {
  scr.PrintAt(10, 1, "RET FOR NEXT");
  scr.PrintAt(13, 1, "A-ANALYSIS");
  scr.PrintAt(15, 1, "T-TERMINATE");
  scr.PrintAt(17, 1, "S-SAVE");
  scr.Locate(7, 1);
  const std::string reply = scr.AskText("", true, false);
  if (IsReplyLetter(reply, 'A')) {
    AnalysisChain(p, scr);
    return ExchangeStep::Again;
  }
  if (IsReplyLetter(reply, 'S')) {
    SaveCurrentLayout(p, scr);
    return ExchangeStep::Next;
  }
  if (IsReplyLetter(reply, 'T')) return ExchangeStep::Terminate;
  return ExchangeStep::Next;
}

// Shows the exchanged layout until the user moves on. False when the improvement ends.
bool ShowExchange(Planner& p, Screen& scr) {
  for (;;) {
    p.ImproveMode = 1;
    scr.Cls();
    scr.SetGraphicsMode();
    ShowLayout(p, scr);
    switch (ReadImprovementReply(p, scr)) {
      case ExchangeStep::Again:
        continue;
      case ExchangeStep::Next:
        return true;
      case ExchangeStep::Terminate:
        return false;
    }
  }
}

}  // namespace

void RunImprovement(Planner& p, Screen& scr) {
  scr.Cls();
  if (p.SavedCount < 1) {
    scr.PrintAt(10, 15, "NO LAYOUTS CURRENTLY SAVED");
    scr.Pause(RefusalPause);
    return;
  }
  const int basis = AskBasis(p, scr);
  if (basis == 0) return;
  LoadSavedLayout(p, basis);
  AskFixedDepartments(p, scr);

  p.ImproveIteration = 0;
  const ExchangeList order = ExchangeOrder(p.Prob, p.DeptFixed);
  for (int k = 1; k <= order.Count; ++k) {
    ExchangeDepartments(p.Prob, p.Current, order.Pairs[k].First, order.Pairs[k].Second);
    p.ImproveIteration = p.ImproveIteration + 1;
    if (!ShowExchange(p, scr)) {
      TerminateLayoutActivity(p);
      return;
    }
    // Every exchange starts from the basis as it now stands in the table.
    LoadSavedLayout(p, basis);
  }
  p.ImproveMode = 0;
}

}  // namespace mesa
