// The random placement: every department of the current layout that has no place goes to a free
// place drawn from the planner's generator (zone, then side, drawn again while the place is
// taken). Ends the random layout and the layout algorithm.
#pragma once

#include "core/planner.h"

namespace mesa {

// Places departments 1..DeptCount without a place, in ascending order. Per attempt: r gives the
// zone whole part of 10 r (a 0 is drawn again), s <= 0.5 the left side, else the right side.
// Departments already placed keep their places. Stops early only when no place is free.
void PlaceRemainingAtRandom(Planner& p);

}  // namespace mesa
