// The main-menu activities that build a layout: the random layout and the layout algorithm. Each
// runs to its end and returns; the menu loop then draws the menu again.
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

// Selection 1: places every department without a place at random and shows the layout.
void RunRandomLayout(Planner& p, Screen& scr);

// Selection 2: places the best-scoring departments in the centre and edge places, sends the
// departments of undesirable pairs to opposite corners, places the rest at random and shows the
// layout.
void RunLayoutAlgorithm(Planner& p, Screen& scr);

}  // namespace mesa
