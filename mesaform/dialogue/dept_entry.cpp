#include "dialogue/dept_entry.h"

#include <cmath>
#include <string_view>

#include "dialogue/asking.h"
#include "screen/screen.h"

namespace mesa {

namespace {

// An area typed at (row, col), within the range that keeps every derived figure finite and in its
// field (IsDeptAreaInRange); with it no total of 18 areas leaves the float range either.
float AskDeptArea(Screen& scr, int row, int col, std::string_view prompt, bool questionMark, int blankCols) {
  return AskNumberUntil(scr, row, col, prompt, questionMark, blankCols, IsDeptAreaInRange,
                        "THE AREA MUST BE FROM .01 TO 50000");
}

}  // namespace

void EnterDepartments(Planner& p, Screen& scr) {
  Problem& prob = p.Prob;
  scr.Cls();
  // The count is kept whole, so that every loop over the departments agrees on it.
  const float count = AskNumberUntil(
      scr, 5, 10, "NUMBER OF DEPARTMENTS (MAX 18) ", true, 60,
      [](float v) { const int n = RoundIndex(v); return n >= 1 && n <= MaxDepts; },
      "THE NUMBER OF DEPARTMENTS MUST BE 1 TO 18");
  prob.DeptCount = static_cast<float>(RoundIndex(count));

  prob.TotalArea = 0;
  const int n = DeptCountOf(prob);
  for (int i = 1; i <= n; ++i) {
    scr.Cls();
    scr.Locate(5, 10);
    scr.Print("NAME OF DEPARTMENT ", false);
    scr.PrintNumber(static_cast<float>(i), false);
    scr.Print("  (8 CHARACTERS MAX) ", false);
    prob.DeptName[i] = scr.AskStoredText("");
    prob.DeptArea[i] = AskDeptArea(scr, 6, 10, "AREA ", true, 60);
    prob.TotalArea += prob.DeptArea[i];
  }
}

void ShowDeptTable(const Planner& p, Screen& scr) {
  const Problem& prob = p.Prob;
  scr.Cls();
  scr.PrintAt(1, 20, "DEPARTMENT        AREA");
  const int n = DeptCountOf(prob);
  for (int i = 1; i <= n; ++i) {
    scr.Locate(i + 2, 16);
    scr.PrintNumber(static_cast<float>(i), false);
    scr.Locate(i + 2, 20);
    scr.PrintUsing("\\           \\", prob.DeptName[i], false);
    scr.Locate(i + 2, 34);
    scr.PrintUsing("########", prob.DeptArea[i], false);
  }
  scr.Locate(21, 23);
  scr.Print("TOTAL AREA ", false);
  scr.PrintNumber(prob.TotalArea);
}

void ChangeDeptInfo(Planner& p, Screen& scr, bool discardsSaved) {
  Problem& prob = p.Prob;
  const int n = DeptCountOf(prob);
  for (;;) {
    scr.Locate(23, 4);
    if (!IsYes(scr.AskText("DO YOU WANT TO CHANGE DEPARTMENT INFORMATION "))) return;
    if (discardsSaved) p.SavedCount = 0;

    BlankAt(scr, 23, 4, 50);
    const int k = RoundIndex(AskNumberUntil(
        scr, 23, 4, "DEPARTMENT NUMBER FOR CHANGE ", true, 50,
        // Above the count is refused as typed (18.4 of 18 too); a number that rounds to 0 names
        // no department either.
        [n](float v) { return TypedIndexUpTo(v, n) != 0; },
        "NO SUCH DEPARTMENT"));

    // The changed row keeps the answers as typed; the table is not formatted again.
    BlankAt(scr, k + 2, 19, 40);
    scr.Locate(k + 2, 20);
    prob.DeptName[k] = scr.AskStoredText("", false);
    prob.DeptArea[k] = AskDeptArea(scr, k + 2, 35, "", false, 24);

    RecomputeTotalArea(prob);
    BlankAt(scr, 21, 34, 30);
    scr.Locate(21, 34);
    scr.PrintNumber(prob.TotalArea);
  }
}

}  // namespace mesa
