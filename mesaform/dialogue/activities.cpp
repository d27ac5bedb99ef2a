/*
 * Runs the placement steps on the current layout and then displays it; the random step follows the
 * others because it fills only departments still without a place.
 */
#include "dialogue/activities.h"

#include "core/random_layout.h"
#include "dialogue/display.h"
#include "core/layout_algorithm.h"
#include "dialogue/normal_display.h"

namespace mesa {

void RunRandomLayout(Planner& p, Screen& scr) {
  PlaceRemainingAtRandom(p);
  RunLayoutDisplay(p, scr);
}

void RunLayoutAlgorithm(Planner& p, Screen& scr) {
  p.ImproveMode = 0;
  PlaceByScore(p);
  SeparateUndesirablePairs(p);
  PlaceRemainingAtRandom(p);
  RunLayoutDisplay(p, scr);
}

}  // namespace mesa
