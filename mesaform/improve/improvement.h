// Improvement by pairwise exchange (selection 3): every pair of movable departments exchanged in a
// copy of a saved basis layout, one exchange per screen, for the user to judge and save, and the
// manual exchange dialogue of the layout display and the review.
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

// "GIVE DEPT. NUMBERS FOR EXCHANGE, SEPARATED BY COMMA " on row 24 until both numbers, rounded
// halves to even, are departments 1..DeptCount; then exchanges them, clears the screen, and when
// `reviewing` sets LayoutChanged. The caller shows the layout again.
void PromptExchange(Planner& p, Screen& scr, bool reviewing);

// Selection 3: asks the basis and the fixed departments, then shows every exchange (I, J) with
// I < J, neither fixed, I ascending then J, each from the unchanged basis, with the options
// next / analysis / terminate / save. Returns to the menu after the last pair or after "T".
void RunImprovement(Planner& p, Screen& scr);

}  // namespace mesa
