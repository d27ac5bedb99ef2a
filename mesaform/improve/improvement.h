// Improvement by pairwise exchange (selection 3): every pair of movable departments exchanged in a
// copy of a saved basis layout, one exchange per screen, for the user to judge and save. Also the
// exchange itself and the manual exchange dialogue of the layout display and the review.
#pragma once

#include "problem/planner.h"

namespace mesa {

class Screen;

// Exchanges the places of departments `first` and `second` in the current layout: slots, location
// codes and zone areas. A department without a place counts as standing in "no place", so that
// exchanging it with a placed one moves it into that place and leaves the other without one.
// Exchanging a department with itself changes nothing. REQUIRES: 1 <= first, second <= MaxDepts.
void ExchangeDepartments(Planner& p, int first, int second);

// "GIVE DEPT. NUMBERS FOR EXCHANGE, SEPARATED BY COMMA " on row 24 until both numbers, rounded
// halves to even, are departments 1..DeptCount; then exchanges them, clears the screen and the
// layout-score sum, and when `reviewing` sets LayoutChanged. The caller shows the layout again.
void PromptExchange(Planner& p, Screen& scr, bool reviewing);

// Selection 3: asks the basis and the fixed departments, then shows every exchange (I, J) with
// I < J, neither fixed, I ascending then J, each from the unchanged basis, with the options
// next / analysis / terminate / save. Returns to the menu after the last pair or after "T".
void RunImprovement(Planner& p, Screen& scr);

}  // namespace mesa
