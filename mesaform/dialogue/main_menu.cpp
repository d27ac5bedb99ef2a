/*
 * Draws the numbered selection screen, reads one choice and runs the activity behind it, round
 * after round until the stop selection ends the loop. MainMenu fixes the order: prepare the state,
 * draw, ask, then dispatch. Results pass from one activity to the next through the shared Planner,
 * so a redraw shows the saved count, ratio and building size as they now stand.
 */
#include "dialogue/main_menu.h"

#include <string>

#include "dialogue/building_shape.h"
#include "dialogue/improvement.h"
#include "dialogue/saved_layouts.h"
#include "dialogue/activities.h"
#include "core/run_modes.h"
#include "dialogue/asking.h"
#include "dialogue/disk_files.h"
#include "dialogue/flow_chart_dialogue.h"
#include "dialogue/products.h"
#include "dialogue/rel_chart.h"
#include "screen/screen.h"
#include "dialogue/manual_insertion.h"

namespace mesa {

namespace {

struct MenuLine {
  int Row, Col;
  const char* Text;
};

// Two-digit selections start one column further left so that the periods line up: "9." and "10."
// both have theirs in column 16.
constexpr MenuLine MenuLines[] = {
    {7, 15, "1.  RANDOM LAYOUT"},
    {8, 15, "2.  LAYOUT ALGORITHM"},
    {9, 15, "3.  IMPROVEMENT ALGORITHM"},
    {10, 15, "4.  ADJUST REL INFO"},
    {11, 15, "5.  ADJUST L/W RATIO"},
    {12, 15, "6.  REVIEW PRODUCT INFO"},
    {13, 15, "7.  MANUALLY INSERT DEPARTMENTS"},
    {14, 15, "8.  REVIEW SAVED LAYOUTS"},
    {15, 15, "9.  STOP"},
    {16, 14, "10.  SAVE PROBLEM DATA"},
    {17, 14, "11.  TABLE OF SAVED LAYOUTS"},
    {18, 14, "12.  USE  PROD-FLOW REL CHART"},
    {19, 14, "13.  RESTORE REL CHART"},
};

// Must agree with the menu lines, the cases of RunSelection and the refusal text in
// AskMenuSelection, which spells out 13 itself.
constexpr int LastSelection = 13;

void AdjustLWRatio(Planner& p, Screen& scr) {
  // Set before the shape dialogue starts; the flag is cleared when the loop next prepares the
  // menu.
  p.MenuReturnFlag = 1;
  scr.Cls();
  scr.SetGraphicsMode();
  SelectBuildingShape(p, scr);
}

}  // namespace

void PrepareMainMenu(Planner& p, Screen& scr) {
  SetStandardTextScreen(scr);
  EnterMainMenuState(p);
}

void ShowMainMenu(const Planner& p, Screen& scr) {
  bool first = true;
  for (const MenuLine& line : MenuLines) {
    scr.PrintAt(line.Row, line.Col, line.Text);
    if (first && p.Prob.FlowChartActive != 0) scr.PrintAt(2, 60, "*");
    first = false;
  }
  scr.Locate(20, 45);
  scr.Print("NUMBER LAYOUTS SAVED ", false);
  scr.PrintNumber(p.SavedCount);
  scr.Locate(21, 45);
  scr.Print("CURRENT L/W RATIO ", false);
  scr.PrintNumber(p.Bldg.LWRatio);
  scr.Locate(22, 45);
  scr.Print("LENGTH ", false);
  scr.PrintUsing("#######.##", p.Bldg.BuildingLength);
  scr.Locate(23, 45);
  scr.Print("WIDTH  ", false);
  scr.PrintUsing("#######.##", p.Bldg.BuildingWidth);
}

int AskMenuSelection(Planner& p, Screen& scr) {
  for (;;) {
    scr.Locate(22, 10, true);
    p.MenuSelection = scr.AskNumber("MAKE SELECTION ");
    // The limits apply to the number as typed, before rounding: 0.6 and 13.4 are refused although
    // they round to 1 and 13, while 8.6 passes and returns 9, the stop selection.
    if (p.MenuSelection >= 1 && p.MenuSelection <= LastSelection) return RoundIndex(p.MenuSelection);
    // Row 19 holds the last menu line; the answer is blanked up to the status column.
    BlankAt(scr, 19, 1, 59);
    // 35 blanks from column 10 end at column 44, just short of the LENGTH status in column 45.
    BlankAt(scr, 22, 10, 35);
    scr.Message("PLEASE SELECT 1 TO 13");
  }
}

void RunSelection(Planner& p, Screen& scr, int selection) {
  switch (selection) {
    case 1:
      RunRandomLayout(p, scr);
      return;
    case 2:
      RunLayoutAlgorithm(p, scr);
      return;
    case 3:
      RunImprovement(p, scr);
      return;
    case 4:
      AdjustRelInfo(p, scr);
      return;
    case 5:
      AdjustLWRatio(p, scr);
      return;
    case 6:
      // Left with no building yet, the summary leads to the hand placement.
      if (ReviewProductInfo(p, scr) == ProductNext::FixedPlacement) ManualInsertion(p, scr, true);
      return;
    case 7:
      // False empties the current and fixed layouts first; the call under selection 6 passes true
      // and keeps them.
      ManualInsertion(p, scr, false);
      return;
    case 8:
      ReviewSavedLayouts(p, scr);
      return;
    case 10:
      SaveProblemData(p, scr);
      return;
    case 11:
      ShowSavedLayoutTable(p, scr);
      return;
    case 12:
      UseProdFlowChart(p, scr);
      return;
    case 13:
      RestoreRelChart(p, scr);
      return;
    default:
      return;  // 9 ends the menu loop before dispatch; AskMenuSelection admits nothing else
  }
}

void MainMenu(Planner& p, Screen& scr) {
  for (;;) {
    PrepareMainMenu(p, scr);
    ShowMainMenu(p, scr);
    const int selection = AskMenuSelection(p, scr);
    if (selection == StopSelection) return;
    RunSelection(p, scr, selection);
  }
}

}  // namespace mesa
