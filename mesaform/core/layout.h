// Operations on the layout record: putting a department into a place, and copying between the
// current layout and the fixed layout of hand-placed departments. Every operation keeps the
// record's invariants: a place holds at most one department, a department is in at most one
// place, DeptLoc = 100 * zone + side exactly for the placed departments, and ZoneArea is the area
// of the zone's departments.
#pragma once

#include "core/planner.h"

namespace mesa {

inline constexpr int SideLeft = 1;
inline constexpr int SideRight = 2;

// Band 1..3 of zone 1..9.
inline int BandOfZone(int zone) { return (zone - 1) / 3 + 1; }

// The department in place `side` of `zone` (0 = free). REQUIRES: 1 <= zone <= 9, side 1 or 2.
inline float& PlaceSlot(Layout& l, int zone, int side) {
  return side == SideLeft ? l.ZoneLeft[zone] : l.ZoneRight[zone];
}
inline float PlaceSlot(const Layout& l, int zone, int side) {
  return side == SideLeft ? l.ZoneLeft[zone] : l.ZoneRight[zone];
}

// Zone and side of a place code: location code 100 * zone + side (scale 0.01) or slot code
// 10 * zone + side (scale 0.1). The zone is the whole part of code * scale, in float as stored.
struct Place {
  int Zone = 0;
  int Side = 0;
};
Place DecodeLocation(float locationCode);
Place DecodeSlot(float slotCode);

// Puts department d into place `side` of `zone` of the current layout and adds its area to the
// zone. REQUIRES: the place is free and d has no place.
void PlaceDepartment(Planner& p, int d, int zone, int side);

// Number of departments 1..DeptCount without a place in the current layout.
int CountUnplaced(const Planner& p);

// Current layout -> fixed layout (DeptLoc of departments 1..DeptCount, the zone fields of 1..9).
void SaveFixedLayout(Planner& p);

// Fixed layout -> current layout (DeptLoc of departments 1..DeptCount, the zone fields of 1..9).
void RestoreFixedLayout(Planner& p);

// DeptLoc of departments 1..DeptCount becomes 0; the zone fields are left to the caller.
void ClearDeptLocs(Planner& p);

// Zone fields of all nine zones and DeptLoc of departments 1..DeptCount become 0.
void ClearLayout(Planner& p, Layout& l);

}  // namespace mesa
