/*
 * Keeps two views of one placement in step: DeptLoc by department, and the left, right and area
 * fields by zone. PlaceDepartment updates both views, and saving or restoring copies both between
 * the current and fixed layouts. ClearDeptLocs resets only the first.
 */
#include "core/layout.h"

namespace mesa {

namespace {

Place DecodeCode(float code, float scale, float base) {
  const float zone = std::floor(code * scale);
  // Location 302 gives zone 3, and 302 - 100 * 3 leaves side 2.
  return Place{RoundIndex(zone), RoundIndex(code - base * zone)};
}


}  // namespace

Place DecodeLocation(float locationCode) { return DecodeCode(locationCode, 0.01f, 100.0f); }
Place DecodeSlot(float slotCode) { return DecodeCode(slotCode, 0.1f, 10.0f); }

void PlaceDepartment(Planner& p, int d, int zone, int side) {
  Layout& cur = p.Current;
  PlaceSlot(cur, zone, side) = static_cast<float>(d);
  cur.DeptLoc[d] = static_cast<float>(100 * zone + side);
  // The area is added on, so placing a department twice would count it twice.
  cur.ZoneArea[zone] = cur.ZoneArea[zone] + p.Prob.DeptArea[d];
}

// A placed department's code is at least 101, so 0 can only mean no place.
int CountUnplaced(const Planner& p) {
  int count = 0;
  for (int d = 1; d <= DeptCountOf(p.Prob); ++d)
    if (p.Current.DeptLoc[d] == 0) ++count;
  return count;
}

void SaveFixedLayout(Planner& p) {
  for (int d = 1; d <= DeptCountOf(p.Prob); ++d) p.Fixed.DeptLoc[d] = p.Current.DeptLoc[d];
  for (int z = 1; z <= ZoneCount; ++z) {
    p.Fixed.ZoneLeft[z] = p.Current.ZoneLeft[z];
    p.Fixed.ZoneRight[z] = p.Current.ZoneRight[z];
    p.Fixed.ZoneArea[z] = p.Current.ZoneArea[z];
  }
}

void RestoreFixedLayout(Planner& p) {
  for (int d = 1; d <= DeptCountOf(p.Prob); ++d) p.Current.DeptLoc[d] = p.Fixed.DeptLoc[d];
  for (int z = 1; z <= ZoneCount; ++z) {
    p.Current.ZoneArea[z] = p.Fixed.ZoneArea[z];
    p.Current.ZoneRight[z] = p.Fixed.ZoneRight[z];
    p.Current.ZoneLeft[z] = p.Fixed.ZoneLeft[z];
  }
}

void ClearDeptLocs(Planner& p) {
  for (int d = 1; d <= DeptCountOf(p.Prob); ++d) p.Current.DeptLoc[d] = 0;
}

void ClearLayout(Planner& p, Layout& l) {
  for (int z = 1; z <= ZoneCount; ++z) {
    l.ZoneRight[z] = 0;
    l.ZoneLeft[z] = 0;
    l.ZoneArea[z] = 0;
  }
  for (int d = 1; d <= DeptCountOf(p.Prob); ++d) l.DeptLoc[d] = 0;
}

}  // namespace mesa
