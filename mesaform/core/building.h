// The building rules: the length-to-width ratio and drawing frame of the four fixed shapes and of
// a custom length and width, and the real length and width that follow from the total
// department area. The shape screen asks; these rules set the building.
#pragma once

#include "core/planner.h"

namespace mesa {

// Smallest custom ratio: its outline is 3 pixels wide.
inline constexpr float MinCustomRatio = 0.01f;
// The text that states the accepted custom ratios, for refusals on the screen and in file reports.
inline constexpr const char* CustomRatioRange = ".01 TO BELOW 67.5";

// True when the custom rule draws `ratio` with an outline at least a pixel high: from
// MinCustomRatio up to the last float below 67.5, where (202.5 / ratio) / 3, cut down to a whole
// zone row, would reach 0 pixels. The bound is the custom rule itself, evaluated as it draws, so
// no ratio that draws is refused and none that does not is taken.
bool IsDrawableCustomRatio(float ratio);

// Sets the ratio and drawing values of fixed shape 1..4. REQUIRES: 1 <= shape <= 4.
void ApplyFixedShape(Building& b, int shape);

// Sets the ratio length / width and the drawing values of the custom rule. REQUIRES: length and
// width positive and IsDrawableCustomRatio(length / width).
void ApplyCustomRatio(Building& b, float length, float width);

// BuildingWidth = sqrt(TotalArea / LWRatio), BuildingLength = LWRatio * BuildingWidth; both 0
// while no shape is chosen.
void UpdateBuildingSize(const Problem& prob, Building& b);

}  // namespace mesa
