// The building's shape: its length-to-width ratio chosen from five pictured shapes, the size of
// its outline on the 640 x 200 drawing surface, the placement of the zone letters, and the real
// length and width that follow from the total department area.
#pragma once

#include "problem/planner.h"

namespace mesa {

class Screen;

// Limits of a custom ratio: outside them the outline would be less than a pixel wide or high.
inline constexpr float MinCustomRatio = 0.01f;
inline constexpr float MaxCustomRatio = 60.0f;

// Sets the ratio and drawing values of fixed shape 1..4. REQUIRES: 1 <= shape <= 4.
void ApplyFixedShape(Building& b, int shape);

// Sets the ratio length / width and the drawing values of the custom rule. REQUIRES: length and
// width positive and their ratio within [MinCustomRatio, MaxCustomRatio].
void ApplyCustomRatio(Building& b, float length, float width);

// BuildingWidth = sqrt(TotalArea / LWRatio), BuildingLength = LWRatio * BuildingWidth.
void UpdateBuildingSize(Planner& p);

// Draws the five shapes on the drawing surface (which the caller has switched to).
void DrawBuildingShapes(Screen& scr);

// The shape screen: draws the shapes, reads the choice (and the custom length and width) and sets
// the building. With MenuReturnFlag 0 (start-up) it also computes the building size, returns to
// the text screen and marks the product information as not supplied.
void SelectBuildingShape(Planner& p, Screen& scr);

}  // namespace mesa
