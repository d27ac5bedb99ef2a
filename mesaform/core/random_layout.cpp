#include "core/random_layout.h"

#include "core/layout.h"

namespace mesa {

namespace {

bool AnyPlaceFree(const Layout& l) {
  for (int z = 1; z <= ZoneCount; ++z)
    if (l.ZoneLeft[z] == 0 || l.ZoneRight[z] == 0) return true;
  return false;
}

}  // namespace

void PlaceRemainingAtRandom(Planner& p) {
  const int n = DeptCountOf(p.Prob);
  for (int d = 1; d <= n; ++d) {
    if (p.Current.DeptLoc[d] != 0) continue;
    // Never true with the layout's invariants (18 places, at most 18 departments); it keeps the
    // draw loop finite if the places hold departments outside 1..DeptCount.
    if (!AnyPlaceFree(p.Current)) return;
    for (;;) {
      const int zone = static_cast<int>(std::floor(10 * p.Rng.Draw()));
      if (zone < 1 || zone > ZoneCount) continue;
      const int side = p.Rng.Draw() <= 0.5f ? SideLeft : SideRight;
      if (PlaceSlot(p.Current, zone, side) != 0) continue;
      PlaceDepartment(p, d, zone, side);
      break;
    }
  }
}

}  // namespace mesa
