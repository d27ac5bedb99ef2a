// The layout display in normal mode, after a random layout or the layout algorithm: the layout
// again and again while the user analyses it or exchanges departments, until a save or the menu.
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

// Normal mode: clears the screen, shows the layout and acts on the reply until the user leaves
// it. "A" runs the analysis chain and "E" the manual exchange, each followed by the layout again;
// "S" saves it and, like RET (and any unknown reply), restores the fixed layout and leaves; "T"
// empties the current layout and clears the display modes.
void RunLayoutDisplay(Planner& p, Screen& scr);

}  // namespace mesa
