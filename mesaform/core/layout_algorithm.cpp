/*
 * Fills free places of the current layout in two greedy passes, neither of which moves a
 * department already placed. One hands the inner slots, in their order, to the top-scoring
 * departments; the other hands the corner slots, two at a time, to the X pairs.
 */
#include "core/layout_algorithm.h"

#include <algorithm>

#include "core/layout.h"

namespace mesa {

namespace {

inline constexpr int InnerSlots = 10;
inline constexpr int CornerSlots = 8;
inline constexpr int UndesirableCode = 6;  // "X"

bool PlaceFree(const Planner& p, Place place) { return PlaceSlot(p.Current, place.Zone, place.Side) == 0; }

}  // namespace

int ScorePlaceCount(const Planner& p) {
  // 12 departments give 4.8, so 4; 2 give 0.8, so 0, which is raised to 1.
  const int count = static_cast<int>(std::floor(p.Prob.DeptCount * 0.4f));
  return count == 0 ? 1 : count;
}

void PlaceByScore(Planner& p) {
  const int n = DeptCountOf(p.Prob);
  const int wanted = ScorePlaceCount(p);
  int inner = 1;
  int placed = 0;
  for (;;) {
    int chosen = 0;
    float best = 0;
    for (int i = 1; i <= n; ++i) {
      if (p.Current.DeptLoc[i] == 0 && p.Scores.DeptScore[i] >= best) {
        chosen = i;
        best = p.Scores.DeptScore[i];
      }
    }
    // Nothing is chosen once everyone has a place or only negative scores remain.
    if (chosen == 0) return;
    while (inner <= InnerSlots && !PlaceFree(p, DecodeSlot(p.Prob.InnerSlotOrder[inner]))) ++inner;
    if (inner > InnerSlots) return;  // hand-placed departments hold the rest of the order
    const Place place = DecodeSlot(p.Prob.InnerSlotOrder[inner]);
    PlaceDepartment(p, chosen, place.Zone, place.Side);
    ++placed;
    if (placed >= wanted) return;
    ++inner;
  }
}

void SeparateUndesirablePairs(Planner& p) {
  const DeptScores& ds = p.Scores;
  const int pairs = std::min(RoundIndex(ds.CodeCount[UndesirableCode]), MaxDepts * MaxDepts);
  const int n = DeptCountOf(p.Prob);
  int corner = 1;
  for (int m = 1; m <= pairs; ++m) {
    const float entry = ds.CodePairs[UndesirableCode][m];
    // An entry packs a pair as 100 * a + b: 307 gives 3 and 7.
    const float aw = std::floor(entry * 0.01f);
    const int a = RoundIndex(aw);
    const int b = RoundIndex(entry - 100 * aw);
    // A code on the chart's diagonal names one department twice; it cannot take two places.
    if (a < 1 || a > n || b < 1 || b > n || a == b) continue;
    if (p.Current.DeptLoc[a] != 0 || p.Current.DeptLoc[b] != 0) continue;
    while (corner + 1 <= CornerSlots) {
      const Place first = DecodeSlot(p.Prob.CornerSlotOrder[corner]);
      const Place second = DecodeSlot(p.Prob.CornerSlotOrder[corner + 1]);
      // Moving on before the test means these corners are never tried again; once corner reaches
      // 9, later pairs stay unplaced.
      corner += 2;
      if (PlaceFree(p, first) && PlaceFree(p, second)) {
        PlaceDepartment(p, a, first.Zone, first.Side);
        PlaceDepartment(p, b, second.Zone, second.Side);
        break;
      }
    }
  }
}

}  // namespace mesa
