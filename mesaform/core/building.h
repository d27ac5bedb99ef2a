// The building rules: the length-to-width ratio and drawing frame of the four fixed shapes and of
// a custom length and width, and the real length and width that follow from the total
// department area. The shape screen asks; these rules set the building.
#pragma once

#include "core/planner.h"

namespace mesa {

// Limits of a custom ratio: outside them the outline would be less than a pixel wide or high.
inline constexpr float MinCustomRatio = 0.01f;
inline constexpr float MaxCustomRatio = 60.0f;

// Sets the ratio and drawing values of fixed shape 1..4. REQUIRES: 1 <= shape <= 4.
void ApplyFixedShape(Building& b, int shape);

// Sets the ratio length / width and the drawing values of the custom rule. REQUIRES: length and
// width positive and their ratio within [MinCustomRatio, MaxCustomRatio].
void ApplyCustomRatio(Building& b, float length, float width);

// BuildingWidth = sqrt(TotalArea / LWRatio), BuildingLength = LWRatio * BuildingWidth; both 0
// while no shape is chosen.
void UpdateBuildingSize(const Problem& prob, Building& b);

}  // namespace mesa
