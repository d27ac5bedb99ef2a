// Improvement by pairwise exchange (selection 3): every pair of movable departments exchanged in a
// copy of a saved basis layout, one exchange per screen, for the user to judge and save.
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

// Selection 3: asks the basis and the fixed departments, then shows every exchange (I, J) with
// I < J, neither fixed, I ascending then J, each from the unchanged basis, with the options
// next / analysis / terminate / save. Returns to the menu after the last pair or after "T".
void RunImprovement(Planner& p, Screen& scr);

}  // namespace mesa
