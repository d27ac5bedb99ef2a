#include "core/building.h"

#include <cmath>

namespace mesa {

namespace {

struct FixedShape {
  float Ratio, FramePixW, FramePixH, ZonePixW, ZonePixH, LetterColStep, LetterRowStep, LetterCol0;
};

// Zone row height of a custom ratio from 1.35 on, in pixels before it is cut down to whole pixels.
float CustomZonePixH(float ratio) { return (202.5f / ratio) * 0.3333333f; }

constexpr FixedShape FixedShapes[4] = {
    {1.35f, 450, 150, 150, 50, 19, 6, 15},
    {2.0f, 450, 102, 150, 34, 19, 4, 15},
    {1.0f, 333, 150, 111, 50, 17, 6, 15},
    {0.5f, 165, 150, 55, 50, 8, 6, 15},
};

}  // namespace

void ApplyFixedShape(Building& b, int shape) {
  const FixedShape& f = FixedShapes[shape - 1];
  b.LWRatio = f.Ratio;
  b.FramePixW = f.FramePixW;
  b.FramePixH = f.FramePixH;
  b.ZonePixW = f.ZonePixW;
  b.ZonePixH = f.ZonePixH;
  b.LetterColStep = f.LetterColStep;
  b.LetterRowStep = f.LetterRowStep;
  b.LetterCol0 = f.LetterCol0;
}

void ApplyCustomRatio(Building& b, float length, float width) {
  const float ratio = length / width;
  if (ratio == 1) {
    ApplyFixedShape(b, 3);
    return;
  }
  b.LWRatio = ratio;
  // The outline keeps FramePixW / FramePixH near (20 / 9) * ratio inside 450 x 150 pixels, cut
  // down to whole thirds so that the zone grid divides it exactly.
  if (ratio >= 1.35f) {
    b.FramePixW = 450;
    b.ZonePixW = 150;
    b.LetterColStep = 19;
    b.ZonePixH = std::floor(CustomZonePixH(ratio));
    b.FramePixH = 3 * b.ZonePixH;
    b.LetterRowStep = ratio >= 7 ? 1 : 2;
  } else {
    b.FramePixH = 150;
    b.ZonePixH = 50;
    b.ZonePixW = std::floor((ratio * 333.3333f) * 0.3333333f);
    b.FramePixW = 3 * b.ZonePixW;
  }
}

bool IsDrawableCustomRatio(float ratio) {
  if (!(ratio >= MinCustomRatio) || !std::isfinite(ratio)) return false;
  return ratio < 1.35f || std::floor(CustomZonePixH(ratio)) >= 1;
}

void UpdateBuildingSize(const Problem& prob, Building& b) {
  // No shape chosen yet: there is no building to measure.
  if (!(b.LWRatio > 0) || !(prob.TotalArea >= 0)) {
    b.BuildingWidth = 0;
    b.BuildingLength = 0;
    return;
  }
  b.BuildingWidth = std::sqrt(prob.TotalArea / b.LWRatio);
  b.BuildingLength = b.LWRatio * b.BuildingWidth;
}

}  // namespace mesa
