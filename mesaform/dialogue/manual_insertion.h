// The manual placement screen: the empty building with its nine-zone grid, and the dialogue
// that puts departments into chosen zones and sides. The departments placed become the fixed
// layout, from which every later construction starts.
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

// The screen and its dialogue on the current layout as it stands. Refuses (asks again, with a
// short message on row 25) a department number outside 1..DeptCount or of a department that has
// a place, a side other than 1 or 2 and a place that is taken; a zone that is not one of the
// letters A to I is asked again. Ends at the first answer other than yes, or when no department
// is left without a place; when the user said yes, the current layout becomes the fixed layout.
void ManualPlacementScreen(Planner& p, Screen& scr);

// Selection 7 (fromStartUp false: both layouts are cleared first) and the keyboard start-up
// without product information (fromStartUp true: the layouts are left as they are). Runs the
// manual placement screen; the placed departments become the fixed layout.
void ManualInsertion(Planner& p, Screen& scr, bool fromStartUp);

}  // namespace mesa
