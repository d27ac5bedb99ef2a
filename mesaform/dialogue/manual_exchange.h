// The manual exchange of the layout display and the review ("E"): two department numbers asked
// on row 24, then the two departments trade places in the current layout.
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

// "GIVE DEPT. NUMBERS FOR EXCHANGE, SEPARATED BY COMMA " on row 24 until both numbers, rounded
// halves to even, are departments 1..DeptCount; then exchanges them, clears the screen, and when
// `reviewing` sets LayoutChanged. The caller shows the layout again.
void PromptExchange(Planner& p, Screen& scr, bool reviewing);

}  // namespace mesa
