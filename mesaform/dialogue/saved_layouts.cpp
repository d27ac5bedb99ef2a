#include "dialogue/saved_layouts.h"

#include <string>

#include "core/evaluate.h"
#include "core/saved_table.h"
#include "dialogue/analysis.h"
#include "dialogue/display.h"
#include "core/layout.h"
#include "dialogue/asking.h"
#include "screen/screen.h"
#include "dialogue/manual_exchange.h"

namespace mesa {

namespace {

// Idle counts of the pauses (1000 is about half a second on the terminal).
constexpr int FullTablePause = 1000;
constexpr int NothingSavedPause = 500;
constexpr int AllReviewedPause = 600;


std::string RangeMessage(const char* what, int last) {
  return std::string(what) + " RUN FROM 1 TO " + std::to_string(last);
}

// The first entry of the review: asked on a cleared screen until it is 1..SavedCount, fractions
// rounded once, halves to even.
int AskStartingPoint(Planner& p, Screen& scr) {
  const int count = SavedCountOf(p);
  for (;;) {
    scr.Cls();
    scr.Locate(10, 15);
    const int first = TypedIndexUpTo(scr.AskNumber("STARTING POINT FOR REVIEW "), count);
    if (first != 0) return first;
    scr.Message(RangeMessage("LAYOUT NUMBERS", count));
  }
}

// Clears the screen; with no layout saved, says so and pauses. True when nothing is saved.
bool ReportNothingSaved(const Planner& p, Screen& scr) {
  scr.Cls();
  if (p.SavedCount >= 1) return false;
  scr.PrintAt(10, 15, "NO LAYOUTS SAVED");
  scr.Pause(NothingSavedPause);
  return true;
}

// What the user chose for a reviewed entry.
enum class ReviewStep { Again, Next, Terminate };

ReviewStep ReadReviewReply(Planner& p, Screen& scr) {
  scr.PrintAt(10, 1, "RET FOR NEXT");
  scr.PrintAt(13, 1, "A-ANALYSIS");
  scr.PrintAt(15, 1, "T-TERMINATE");
  scr.PrintAt(17, 1, "E-EXCHANGE");
  if (p.LayoutChanged != 0) scr.PrintAt(19, 1, "S-SAVE");
  scr.Locate(7, 1);
  const std::string reply = scr.AskText("", true, false);
  if (IsReplyLetter(reply, 'A')) {
    AnalysisChain(p, scr);
    return ReviewStep::Again;
  }
  if (IsReplyLetter(reply, 'E')) {
    PromptExchange(p, scr, true);
    return ReviewStep::Again;
  }
  if (IsReplyLetter(reply, 'S')) {
    SaveCurrentLayout(p, scr);
    return ReviewStep::Next;
  }
  if (IsReplyLetter(reply, 'T')) return ReviewStep::Terminate;
  return ReviewStep::Next;
}

// Shows one entry until the user moves on. False when the review ends.
bool ShowReviewedEntry(Planner& p, Screen& scr, int entry) {
  p.LayoutChanged = 0;
  LoadSavedLayout(p, entry);
  for (;;) {
    scr.Cls();
    scr.SetGraphicsMode();
    p.ReviewMode = 1;
    p.ReviewEntry = static_cast<float>(entry);
    ShowLayout(p, scr);
    switch (ReadReviewReply(p, scr)) {
      case ReviewStep::Again:
        continue;
      case ReviewStep::Next:
        return true;
      case ReviewStep::Terminate:
        TerminateLayoutActivity(p);
        return false;
    }
  }
}

// Row `row` of the table: the entry number and its four scores at their fixed columns.
void PrintTableRow(const SavedLayout& s, int entry, int row, Screen& scr) {
  scr.Locate(row, 1);
  scr.PrintUsing("##", static_cast<float>(entry), false);
  scr.Blanks(6);
  scr.PrintUsing("###.##", s.SavedAdjScore, false);
  scr.Blanks(8);
  scr.PrintUsing("##.##", s.SavedRScore, false);
  scr.Blanks(6);
  scr.PrintUsing("########", s.SavedRelDist, false);
  scr.Blanks(7);
  scr.PrintUsing("########", s.SavedProdMove);
}

void PrintRank(Screen& scr, int row, int col, int rank) {
  scr.Locate(row, col);
  scr.Print("-", false);
  scr.PrintUsing("##", static_cast<float>(rank), false);
}

// The deletion number: asked at row 23 until it is 1..SavedCount, fractions rounded once.
int AskDeletionNumber(Planner& p, Screen& scr) {
  const int count = SavedCountOf(p);
  for (;;) {
    BlankAt(scr, 23, 2, 60);
    scr.Locate(23, 2);
    const int entry = TypedIndexUpTo(scr.AskNumber("LAYOUT NUMBER FOR DELETION "), count);
    if (entry != 0) return entry;
    scr.Message(RangeMessage("LAYOUT NUMBERS", count));
  }
}

}  // namespace

void SaveCurrentLayout(Planner& p, Screen& scr) {
  if (SaveLayout(p, p.Current).ReplacedLast) {
    scr.PrintAt(10, 1, "MAXIMUM ALREADY SAVED");
    scr.Pause(FullTablePause);
  }
}

void TerminateLayoutActivity(Planner& p) {
  ClearLayout(p, p.Current);
  p.LScores.AdjScoreSum = 0;
  p.ReviewMode = 0;
  p.TableMode = 0;
  p.ImproveMode = 0;
  p.LayoutChanged = 0;
}

void ReviewSavedLayouts(Planner& p, Screen& scr) {
  if (ReportNothingSaved(p, scr)) return;
  const int first = AskStartingPoint(p, scr);
  // Layouts saved during the review are not part of it.
  const int last = SavedCountOf(p);
  for (int entry = first; entry <= last; ++entry) {
    if (!ShowReviewedEntry(p, scr, entry)) return;
  }
  SetStandardTextScreen(scr);
  scr.PrintAt(10, 5, "ALL SAVED LAYOUTS HAVE BEEN REVIEWED");
  scr.Pause(AllReviewedPause);
  ClearLayout(p, p.Current);
  p.LScores.AdjScoreSum = 0;
}

void DrawSavedLayoutTable(const Planner& p, Screen& scr) {
  const int count = SavedCountOf(p);
  const bool products = p.Prob.ProdInfoSupplied != 0;
  SetStandardTextScreen(scr);
  scr.PrintAt(1, 1, "LAYOUT     ADJ. SCORE     REL-DIST SCORES         PROD MOVEMENT");
  for (int i = 1; i <= count; ++i) PrintTableRow(p.Saved[i], i, i + 1, scr);
  for (int i = 1; i <= count; ++i) {
    const SavedRanks r = RankSavedLayout(p, i);
    PrintRank(scr, i + 1, 16, r.Adj);
    PrintRank(scr, i + 1, 29, r.RScore);
    PrintRank(scr, i + 1, 43, r.RelDist);
    if (products) PrintRank(scr, i + 1, 58, r.ProdMove);
  }
}

void ShowSavedLayoutTable(Planner& p, Screen& scr) {
  if (ReportNothingSaved(p, scr)) return;
  // The pass shows its layouts to the observers as the review shows them.
  p.TableMode = 1;
  p.ReviewMode = 1;
  ScoreSavedLayouts(p);
  DrawSavedLayoutTable(p, scr);
  for (;;) {
    scr.Locate(23, 2);
    if (!IsYes(scr.AskText("DO YOU WANT TO DELETE SAVED LAYOUT (Y/N) "))) return;
    DeleteSavedLayout(p, AskDeletionNumber(p, scr));
    // With no entry left the deletion question has no answer to give: back to the menu.
    if (p.SavedCount < 1) return;
    DrawSavedLayoutTable(p, scr);
  }
}

}  // namespace mesa
