/*
 * Runs the session from title to main menu as a sequence of dialogue calls on one shared Planner,
 * so each step works on what the earlier ones stored there. RunPlanner picks the disk or the
 * keyboard path, and only the disk path can send the user back to that choice. MenuReturnFlag is
 * how a step ends the keyboard path early in favour of the menu.
 */
#include "dialogue/startup.h"

#include "dialogue/building_shape.h"
#include "dialogue/activities.h"
#include "core/dept_scores.h"
#include "dialogue/asking.h"
#include "dialogue/dept_entry.h"
#include "dialogue/disk_files.h"
#include "dialogue/main_menu.h"
#include "dialogue/products.h"
#include "dialogue/rel_chart.h"
#include "screen/screen.h"
#include "dialogue/manual_insertion.h"

namespace mesa {

void ShowTitleScreen(Screen& scr) {
  SetStandardTextScreen(scr);
  scr.PrintAt(9, 35, "MESAFORM");
  scr.PrintAt(10, 30, "LAYOUT DESIGN SYSTEM");
  scr.PrintAt(11, 25, MakerNoticeLines[0]);
  scr.PrintAt(12, 30, MakerNoticeLines[1]);
  scr.PrintAt(13, 29, MakerNoticeLines[2]);
  scr.PrintAt(16, 50, TitleDateLine);
  scr.PrintAt(17, 50, "CAPS LOCK SHOULD BE ENGAGED");
  scr.Locate(20, 50);
  scr.AskText("RETURN KEY TO CONT.", false);
}

bool AskDiskStartUp(Screen& scr) {
  scr.Cls();
  scr.Locate(5, 10);
  const std::string answer = scr.AskText("DATA FROM DISK (D) OR KEYBOARD (K) ");
  // Anything else, an empty answer included, means the keyboard.
  return answer == "D" || answer == "d";
}

bool DiskStartUp(Planner& p, Screen& scr) {
  if (!ReadProblemFile(p, scr)) return false;
  WriteRelFile(p, scr);
  ShowDeptTable(p, scr);
  ChangeDeptInfo(p, scr, true);
  // AdjustRelInfo sets MenuReturnFlag to 1 and resets it through its own closing LeaveDeptScores
  // call, so no junction is needed here.
  AdjustRelInfo(p, scr);
  return true;
}

void KeyboardStartUp(Planner& p, Screen& scr) {
  EnterDepartments(p, scr);
  ShowDeptTable(p, scr);
  ChangeDeptInfo(p, scr, false);
  EnterRelChart(p, scr);
  EnterCodeScores(p, scr);
  if (LeaveDeptScores(p, scr)) return;
  SelectBuildingShape(p, scr);
  // Unlike LeaveDeptScores, this test leaves the flag at 1 when it returns.
  if (p.MenuReturnFlag == 1) return;
  UpdateBuildingSize(p.Prob, p.Bldg);
  SetStandardTextScreen(scr);
  // Without product information the start-up goes on with the hand placement of departments.
  if (ProductStartUp(p, scr) == ProductNext::FixedPlacement) ManualInsertion(p, scr, true);
}

void RunPlanner(Planner& p, Screen& scr) {
  p.StartFlag = 1;
  ShowTitleScreen(scr);
  // An empty problem name at the disk start-up comes back to the disk-or-keyboard question.
  for (;;) {
    if (!AskDiskStartUp(scr)) {
      KeyboardStartUp(p, scr);
      break;
    }
    if (DiskStartUp(p, scr)) break;
  }
  MainMenu(p, scr);
}

}  // namespace mesa
