// The constructive placement of the layout algorithm: the best-scoring departments into the
// centre and edge places, then the two departments of each undesirable ("X") pair into opposite
// corners. Departments it leaves without a place go to the random placement.
#pragma once

#include "core/planner.h"

namespace mesa {

// Whole part of DeptCount * 0.4, at least 1.
int ScorePlaceCount(const Planner& p);

// Places up to ScorePlaceCount departments without a place, best DeptScore first (ties to the
// higher number; negative scores never), each in the next free place of InnerSlotOrder. Stops
// early when the order has no free place left.
void PlaceByScore(Planner& p);

// For each "X" pair in list order whose departments both have no place: the next two entries of
// CornerSlotOrder (opposite corners), used up whether or not they are free; the pair goes there
// when both places are free, otherwise the next two entries are tried. A pair that finds no
// free pair of corners is left to the random placement.
void SeparateUndesirablePairs(Planner& p);

}  // namespace mesa
