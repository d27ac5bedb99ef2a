// The building-shape screen: the five pictured shapes, the choice among them and the custom
// length and width. The rules that turn a choice into the building are in core/building.h.
#pragma once

#include "core/building.h"

namespace mesa {

class Screen;

// Draws the five shapes on the drawing surface (which the caller has switched to).
void DrawBuildingShapes(Screen& scr);

// The shape screen: draws the shapes, reads the choice (and the custom length and width) and sets
// the building. With MenuReturnFlag 0 (start-up) it also computes the building size, returns to
// the text screen and marks the product information as not supplied.
void SelectBuildingShape(Planner& p, Screen& scr);

}  // namespace mesa
