// The planner's state between activities: what every return to the main menu resets, so that the
// dialogues and the batch jobs start an activity from the same state.
#pragma once

#include "core/planner.h"

namespace mesa {

// The building size from the total area, the display modes, the layout-score sum, MenuReturnFlag
// and the improvement's fixed departments cleared, and the hand placement restored into the
// current layout when there is one.
void EnterMainMenuState(Planner& p);

}  // namespace mesa
