// Ratio and drawing values of the building shapes, and the building size that follows.
#include <gtest/gtest.h>

#include <cmath>

#include "core/building.h"

namespace mesa {
namespace {

struct Frame {
  float Ratio, FramePixW, FramePixH, ZonePixW, ZonePixH, LetterColStep, LetterRowStep, LetterCol0;
};

void ExpectFrame(const Building& b, const Frame& f) {
  EXPECT_FLOAT_EQ(b.LWRatio, f.Ratio);
  EXPECT_EQ(b.FramePixW, f.FramePixW);
  EXPECT_EQ(b.FramePixH, f.FramePixH);
  EXPECT_EQ(b.ZonePixW, f.ZonePixW);
  EXPECT_EQ(b.ZonePixH, f.ZonePixH);
  EXPECT_EQ(b.LetterColStep, f.LetterColStep);
  EXPECT_EQ(b.LetterRowStep, f.LetterRowStep);
  EXPECT_EQ(b.LetterCol0, f.LetterCol0);
}

TEST(BuildingShape, FixedShapes) {
  const Frame want[] = {
      {1.35f, 450, 150, 150, 50, 19, 6, 15},
      {2, 450, 102, 150, 34, 19, 4, 15},
      {1, 333, 150, 111, 50, 17, 6, 15},
      {0.5f, 165, 150, 55, 50, 8, 6, 15},
  };
  for (int shape = 1; shape <= 4; ++shape) {
    SCOPED_TRACE(shape);
    Building b;
    ApplyFixedShape(b, shape);
    ExpectFrame(b, want[shape - 1]);
  }
}

TEST(BuildingShape, CustomRatioRules) {
  // Letter values that the custom rule leaves alone come from the shape chosen before (1 here).
  struct Case {
    float Length, Width;
    Frame Want;
  } cases[] = {
      // Ratio 2 by the custom rule, not the values of fixed shape 2.
      {20, 10, {2, 450, 99, 150, 33, 19, 2, 15}},
      // Exactly 1: the values of fixed shape 3.
      {10, 10, {1, 333, 150, 111, 50, 17, 6, 15}},
      {7, 1, {7, 450, 27, 150, 9, 19, 1, 15}},
      {6.9f, 1, {6.9f, 450, 27, 150, 9, 19, 2, 15}},
      {1, 2, {0.5f, 165, 150, 55, 50, 19, 6, 15}},
      // (202.5 / 1.35) / 3 falls just short of 50 in single precision.
      {1.35f, 1, {1.35f, 450, 147, 150, 49, 19, 2, 15}},
      {1.2f, 1, {1.2f, 399, 150, 133, 50, 19, 6, 15}},
      {60, 1, {60, 450, 3, 150, 1, 19, 1, 15}},
      // Beyond 60 the outline still draws, 3 pixels high, up to the last float below 67.5.
      {65, 1, {65, 450, 3, 150, 1, 19, 1, 15}},
      {67.4999924f, 1, {67.4999924f, 450, 3, 150, 1, 19, 1, 15}},
      {1, 100, {0.01f, 3, 150, 1, 50, 19, 6, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Length << " x " << c.Width);
    Building b;
    ApplyFixedShape(b, 1);
    ApplyCustomRatio(b, c.Length, c.Width);
    ExpectFrame(b, c.Want);
  }
}

TEST(BuildingShape, DrawableCustomRatios) {
  const struct {
    float Ratio;
    bool Drawable;
  } cases[] = {
      {0.01f, true},          {0.0099f, false}, {0.5f, true},
      {1.35f, true},          {60, true},             {67.4999924f, true},
      {67.5f, false},         {1000, false},          {0, false},
      {-2, false},            {1e-45f, false},        {INFINITY, false},
      {NAN, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ratio);
    EXPECT_EQ(IsDrawableCustomRatio(c.Ratio), c.Drawable);
    if (!c.Drawable || !(c.Ratio > 0)) continue;
    // Every ratio taken draws a zone grid of at least one pixel each way.
    Building b;
    ApplyFixedShape(b, 1);
    ApplyCustomRatio(b, c.Ratio, 1);
    EXPECT_GE(b.ZonePixH, 1);
    EXPECT_GE(b.ZonePixW, 1);
  }
  // Just past the largest ratio the rule would draw no height: that is why it is refused.
  Building b;
  ApplyCustomRatio(b, 67.5f, 1);
  EXPECT_EQ(b.FramePixH, 0);
}

TEST(BuildingShape, SizeFollowsAreaAndRatio) {
  Planner p;
  ResetPlanner(p);
  p.Prob.TotalArea = 1350;
  ApplyFixedShape(p.Bldg, 1);
  UpdateBuildingSize(p.Prob, p.Bldg);
  EXPECT_NEAR(p.Bldg.BuildingWidth, 31.6228f, 1e-4);
  EXPECT_NEAR(p.Bldg.BuildingLength, 42.6907f, 1e-4);
  EXPECT_NEAR(p.Bldg.BuildingLength * p.Bldg.BuildingWidth, 1350, 1e-2);

  p.Prob.TotalArea = 200;
  ApplyFixedShape(p.Bldg, 4);
  UpdateBuildingSize(p.Prob, p.Bldg);
  EXPECT_FLOAT_EQ(p.Bldg.BuildingWidth, 20);
  EXPECT_FLOAT_EQ(p.Bldg.BuildingLength, 10);
}

}  // namespace
}  // namespace mesa
