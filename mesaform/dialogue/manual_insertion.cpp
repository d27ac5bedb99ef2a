#include "dialogue/manual_insertion.h"

#include <string>

#include "dialogue/building_shape.h"
#include "dialogue/activities.h"
#include "dialogue/asking.h"
#include "dialogue/display.h"
#include "core/layout.h"
#include "screen/screen.h"
#include "dialogue/dept_list.h"

namespace mesa {

namespace {

inline constexpr int AskRow = 24;
inline constexpr int SideColumn = 40;
inline constexpr size_t AskRowBlanks = 60;  // columns of row 24 blanked before each question
// The list of fixed departments runs down from row 3; before it reaches the department list on
// row 20 it continues at the right of the outline (which ends by column 69).
inline constexpr int FixedListTop = 3;
inline constexpr int FixedListRows = 17;
inline constexpr int FixedListSecondCol = 71;

void ClearAskRow(Screen& scr) {
  scr.Locate(AskRow, 1);
  scr.Blanks(AskRowBlanks);
  scr.Locate(AskRow, 1);
}

void DrawZoneGrid(const Planner& p, Screen& scr) {
  const Building& b = p.Bldg;
  scr.PenTo(100, 1);
  // Outline; the two inner vertical lines, walking along the bottom and top sides; the two inner
  // horizontal lines, walking down the left and right sides.
  scr.Draw("R= D= L= U= R= D= R= U= R= D= L= D= R=",
           {b.FramePixW, b.FramePixH, b.FramePixW, b.FramePixH, b.ZonePixW, b.FramePixH, b.ZonePixW,
            b.FramePixH, b.ZonePixW, b.ZonePixH, b.FramePixW, b.ZonePixH, b.FramePixW});
  if (b.LWShape != 5) {
    for (int z = 1; z <= ZoneCount; ++z) {
      const int row = 2 + RoundIndex(b.LetterRowStep) * ((z - 1) / 3);
      const int col = RoundIndex(b.LetterCol0 + b.LetterColStep * static_cast<float>((z - 1) % 3));
      scr.PrintAt(row, col, p.Prob.ZoneLetter[z], false);
    }
  }
}

void DrawLegend(Screen& scr) {
  scr.PrintAt(17, 75, "ABC", false);
  scr.PrintAt(18, 75, "DEF", false);
  scr.PrintAt(19, 75, "GHI", false);
  scr.PenTo(589, 152);
  scr.Draw("R26 U26 L26 D26");
}

// Department number of a department without a place.
int AskDepartment(const Planner& p, Screen& scr) {
  const int n = DeptCountOf(p.Prob);
  for (;;) {
    ClearAskRow(scr);
    const int d = RoundIndex(scr.AskNumber("DEPARTMENT NUMBER FOR MANUAL LOCATION ", true, false));
    if (d < 1 || d > n) {
      scr.Message("DEPARTMENT NUMBER MUST BE 1 TO " + std::to_string(n));
    } else if (p.Current.DeptLoc[d] != 0) {
      scr.Message("DEPARTMENT " + std::to_string(d) + " HAS A PLACE ALREADY");
    } else {
      return d;
    }
  }
}

int ZoneOfLetter(const Planner& p, const std::string& text) {
  for (int z = 1; z <= ZoneCount; ++z)
    if (text == p.Prob.ZoneLetter[z]) return z;
  return 0;
}

// A free place, asked as a zone letter and a side.
Place AskFreePlace(const Planner& p, Screen& scr) {
  for (;;) {
    ClearAskRow(scr);
    const std::string zoneText = scr.AskText("ZONE FOR INSERTION ", true, false);
    ClearAskRow(scr);
    // The zone as typed (the side question at column 40 then covers what stands there); a text
    // so long that the line would pass column 60, as far as row 24 is blanked, is cut there.
    const std::string sides = "  1-LEFT SIDE   2-RIGHT SIDE";
    const std::string echo = "IN ZONE ";
    scr.Print(echo + zoneText.substr(0, AskRowBlanks - echo.size() - sides.size()) + sides, false);
    int side = 0;
    for (;;) {
      scr.Locate(AskRow, SideColumn);
      side = RoundIndex(scr.AskNumber("SELECTION", true, false));
      if (side == SideLeft || side == SideRight) break;
      scr.Message("SIDE MUST BE 1 (LEFT) OR 2 (RIGHT)");
      scr.Locate(AskRow, SideColumn);
      scr.Blanks(TextCols - SideColumn + 1);
    }
    const int zone = ZoneOfLetter(p, zoneText);
    if (zone == 0) {
      // The zone was echoed under the side question; say why it is asked again.
      scr.Message("THE ZONE MUST BE ONE OF THE LETTERS A TO I, IN CAPITALS");
      continue;
    }
    const float holder = PlaceSlot(p.Current, zone, side);
    if (holder != 0) {
      scr.Message("THAT PLACE HOLDS DEPARTMENT " + std::to_string(RoundIndex(holder)));
      continue;
    }
    return Place{zone, side};
  }
}

void PrintFixedEntry(const Planner& p, Screen& scr, int manualCount, int d, Place place) {
  const int index = manualCount - 1;
  const int row = FixedListTop + index % FixedListRows;
  const int col = index < FixedListRows ? 1 : FixedListSecondCol;
  scr.Locate(row, col);
  scr.PrintNumber(static_cast<float>(d), false);
  scr.Print("-" + p.Prob.ZoneLetter[place.Zone] + "-" + (place.Side == SideRight ? "R" : "L"), false);
}

}  // namespace

void ManualPlacementScreen(Planner& p, Screen& scr) {
  scr.Cls();
  scr.SetGraphicsMode();
  p.ManualActive = 0;
  scr.Locate(20, 1);
  PrintDeptList(p, scr);
  DrawZoneGrid(p, scr);
  scr.PrintAt(1, 1, "FIXED", false);
  scr.PrintAt(2, 1, "DEPTS", false);
  int manualCount = 0;
  if (p.Bldg.LWShape >= 5) DrawLegend(scr);
  UpdateBuildingSize(p.Prob, p.Bldg);

  const int n = DeptCountOf(p.Prob);
  while (manualCount < n && CountUnplaced(p) > 0) {
    scr.Locate(AskRow, 1);
    const std::string answer = scr.AskText("WANT TO MANUALLY LOCATE DEPARTMENT (Y/N) ", true, false);
    if (!IsYes(answer)) break;
    p.ManualActive = 1;
    const int d = AskDepartment(p, scr);
    const Place place = AskFreePlace(p, scr);
    PlaceDepartment(p, d, place.Zone, place.Side);
    ++manualCount;
    PrintFixedEntry(p, scr, manualCount, d, place);
    ClearAskRow(scr);
  }
  if (p.ManualActive == 1) SaveFixedLayout(p);
}

void ManualInsertion(Planner& p, Screen& scr, bool fromStartUp) {
  if (!fromStartUp) {
    ClearLayout(p, p.Current);
    ClearLayout(p, p.Fixed);
  }
  ManualPlacementScreen(p, scr);
}

}  // namespace mesa
