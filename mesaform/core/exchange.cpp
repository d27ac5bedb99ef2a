#include "core/exchange.h"

#include "core/layout.h"

namespace mesa {

namespace {

// A location code's place, or zone 0 for a department without one.
Place PlaceOf(const Layout& l, int d) {
  const Place place = DecodeLocation(l.DeptLoc[d]);
  const bool valid = place.Zone >= 1 && place.Zone <= ZoneCount &&
                     (place.Side == SideLeft || place.Side == SideRight);
  return valid ? place : Place{};
}

}  // namespace

void ExchangeDepartments(const Problem& prob, Layout& l, int first, int second) {
  const Place a = PlaceOf(l, first);
  const Place b = PlaceOf(l, second);
  const float areaA = prob.DeptArea[first];
  const float areaB = prob.DeptArea[second];
  // In this order, so that two departments of one zone leave its area as it was.
  if (a.Zone != 0) l.ZoneArea[a.Zone] = l.ZoneArea[a.Zone] - areaA + areaB;
  if (b.Zone != 0) l.ZoneArea[b.Zone] = l.ZoneArea[b.Zone] - areaB + areaA;
  if (a.Zone != 0) PlaceSlot(l, a.Zone, a.Side) = static_cast<float>(second);
  if (b.Zone != 0) PlaceSlot(l, b.Zone, b.Side) = static_cast<float>(first);
  l.DeptLoc[first] = static_cast<float>(100 * b.Zone + b.Side);
  l.DeptLoc[second] = static_cast<float>(100 * a.Zone + a.Side);
}

ExchangeList ExchangeOrder(const Problem& prob, const Table<float, MaxDepts>& deptFixed) {
  ExchangeList list;
  const int n = DeptCountOf(prob);
  for (int i = 1; i <= n; ++i) {
    if (deptFixed[i] != 0) continue;
    for (int j = i + 1; j <= n; ++j) {
      if (deptFixed[j] != 0) continue;
      list.Pairs[++list.Count] = ExchangePair{i, j};
    }
  }
  return list;
}

}  // namespace mesa
