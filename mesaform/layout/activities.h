// The main-menu activities that build a layout: the random layout, the layout algorithm and the
// manual insertion of departments. Each runs to its end and returns; the menu loop then draws
// the menu again.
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

// Selection 7 (fromStartUp false: both layouts are cleared first) and the keyboard start-up
// without product information (fromStartUp true: the layouts are left as they are). Runs the
// manual placement screen; the placed departments become the fixed layout.
void ManualInsertion(Planner& p, Screen& scr, bool fromStartUp);

}  // namespace mesa
