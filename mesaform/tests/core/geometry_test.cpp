// Band values, rectangles, centroids and distances of the current layout.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/geometry.h"
#include "tests/core/test_layout_fixture.h"

namespace mesa {
namespace {

using testing::SetWorkedExample;

// Relative tolerance of a few float ulps for values quoted to seven digits.
void ExpectNear7(float actual, float expected) { EXPECT_NEAR(actual, expected, std::fabs(expected) * 2e-6f + 1e-6f); }

// The five areas sum to 400, and the outline has that area with a length 1.35 times its width. A
// band's depth is its area over the building length, 90 / 23.2379 = 3.872983 for the first.
TEST(Geometry, WorkedExampleBands) {
  Planner p;
  SetWorkedExample(p);
  EXPECT_NEAR(p.Bldg.BuildingWidth, 17.21326f, 1e-4f);
  EXPECT_NEAR(p.Bldg.BuildingLength, 23.23790f, 1e-4f);
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  const Geometry& g = p.Geom;
  struct Band { float area, depth, pixH, centroidY; };
  // Pixel heights share out 150 by area: 230 of 400 gives 86.25, hence 86. Centroids are measured
  // upwards from the bottom edge, so band 1 has the largest, 17.21326 - 3.872983 / 2 = 15.27677,
  // although its pixel rows come first.
  const Band bands[] = {{90, 3.872983f, 34, 15.27677f}, {230, 9.897624f, 86, 8.391464f}, {80, 3.442652f, 30, 1.721326f}};
  for (int b = 1; b <= 3; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(g.BandArea[b], bands[b - 1].area);
    ExpectNear7(g.BandDepth[b], bands[b - 1].depth);
    EXPECT_EQ(g.BandPixH[b], bands[b - 1].pixH);
    ExpectNear7(g.BandCentroidY[b], bands[b - 1].centroidY);
  }
  // 33.75 pixels: rounded to 34 for the height, truncated to 33 for the line.
  EXPECT_EQ(g.BandLineY[1], 33);
  // The second line is the first line plus the rounded height, 33 + 86 = 119, not the 120 that the
  // unrounded heights would give.
  EXPECT_EQ(g.BandLineY[2], 119);
  EXPECT_EQ(g.BandLabelRow[1], 3);
  EXPECT_EQ(g.BandLabelRow[2], 10);
  EXPECT_EQ(g.BandLabelRow[3], 17);
}

TEST(Geometry, WorkedExampleRectanglesAndCentroids) {
  Planner p;
  SetWorkedExample(p);
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  // Must follow ComputeLayoutGeometry, because the x centroids are taken from the pixel rectangles
  // it fills in.
  ComputeCentroidX(p.Prob, p.Bldg, p.Geom);
  const Geometry& g = p.Geom;
  struct Rect { int d; float x1, x2, y1, y2, cx, cy; };
  // Each width is its share of 450 pixels, truncated: department 1 gets 450 * 130 / 230 = 254 and
  // department 2 gets 195, so their band ends at 549 instead of 550. The x centroid inherits that
  // truncation, 127 / 450 * 23.2379 = 6.558252 for department 1, while the y centroid comes from
  // the unrounded band depths.
  const Rect rects[] = {{3, 100, 550, 1, 33, 11.61895f, 15.27677f},
                        {1, 100, 354, 33, 119, 6.558252f, 8.391464f},
                        {2, 354, 549, 33, 119, 18.15138f, 8.391464f},
                        {4, 100, 381, 119, 150, 7.255389f, 1.721326f},
                        {5, 381, 549, 119, 150, 18.84852f, 1.721326f}};
  for (const Rect& r : rects) {
    SCOPED_TRACE(r.d);
    EXPECT_EQ(g.DeptPixX1[r.d], r.x1);
    EXPECT_EQ(g.DeptPixX2[r.d], r.x2);
    EXPECT_EQ(g.DeptPixY1[r.d], r.y1);
    EXPECT_EQ(g.DeptPixY2[r.d], r.y2);
    ExpectNear7(g.DeptCentroidX[r.d], r.cx);
    ExpectNear7(g.DeptCentroidY[r.d], r.cy);
  }
  EXPECT_EQ(LabelColumn(g.DeptPixX1[1], g.DeptPixX2[1]), 28);
}

TEST(Geometry, WorkedExampleDistances) {
  Planner p;
  SetWorkedExample(p);
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  ComputeCentroidX(p.Prob, p.Bldg, p.Geom);
  ComputeDistances(p.Prob, p.Geom, p.LScores);
  const Geometry& g = p.Geom;
  struct Dist { int i, j; float d; };
  // Each distance is the x difference plus the y difference of the centroids. For 1 and 3 that is
  // 5.0607 + 6.8853 = 11.9460.
  for (const Dist& d : {Dist{1, 2, 11.5931f}, Dist{1, 3, 11.9460f}, Dist{1, 4, 7.3673f}, Dist{3, 5, 20.7850f}}) {
    SCOPED_TRACE(d.i * 100 + d.j);
    EXPECT_NEAR(g.DeptDist[d.i][d.j], d.d, 1e-4f);
    EXPECT_EQ(g.DeptDist[d.j][d.i], g.DeptDist[d.i][d.j]);
  }
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(g.DeptDist[i][i], 0);
  // Pairs in the order (1,2), (1,3), (1,4), (1,5), (2,3), ... (4,5).
  ASSERT_EQ(p.LScores.DistListLen, 10);
  EXPECT_EQ(p.LScores.DistList[1], g.DeptDist[1][2]);
  EXPECT_EQ(p.LScores.DistList[4], g.DeptDist[1][5]);
  EXPECT_EQ(p.LScores.DistList[5], g.DeptDist[2][3]);
  EXPECT_EQ(p.LScores.DistList[10], g.DeptDist[4][5]);
  // Rectilinear: two departments of one band differ only in x.
  EXPECT_EQ(g.DeptDist[1][2], std::fabs(g.DeptCentroidX[1] - g.DeptCentroidX[2]));
}

TEST(Geometry, EmptyMiddleBandJoinsTheOuterBands) {
  Planner p;
  testing::SetProblem(p, {100, 100});
  PlaceDepartment(p, 1, 2, 1);
  PlaceDepartment(p, 2, 8, 2);
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  const Geometry& g = p.Geom;
  EXPECT_EQ(g.BandArea[2], 0);
  EXPECT_EQ(g.BandDepth[2], 0);
  EXPECT_EQ(g.BandPixH[2], 0);
  // A band of height 0 leaves the second line on the first, so the department below starts exactly
  // where the one above ends.
  EXPECT_EQ(g.BandLineY[2], g.BandLineY[1]);
  EXPECT_EQ(g.DeptPixY2[1], g.DeptPixY1[2]);
  // One department holding its band's whole area spans the whole outline.
  EXPECT_EQ(g.DeptPixX1[1], 100);
  EXPECT_EQ(g.DeptPixX2[1], 550);
}

TEST(Geometry, EmptyTopBandPutsTheFirstLineOnRowZero) {
  Planner p;
  testing::SetProblem(p, {100, 100});
  PlaceDepartment(p, 1, 5, 1);
  PlaceDepartment(p, 2, 8, 1);
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  EXPECT_EQ(p.Geom.BandLineY[1], 0);
  // A department in band 2 starts on the first line, here row 0, whereas one in band 1 starts at
  // row 1, as department 3 does in the worked example.
  EXPECT_EQ(p.Geom.DeptPixY1[1], 0);
  EXPECT_EQ(p.Geom.BandLabelRow[1], 1);
}

// Rectangles are rewritten only for departments that have a place, so an old one outlives the
// department's removal. Whether a department is placed has to be read from DeptLoc, not from its
// rectangle.
TEST(Geometry, UnplacedDepartmentKeepsItsEarlierRectangle) {
  Planner p;
  SetWorkedExample(p);
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  const Geometry before = p.Geom;
  // Take department 2 out: department 1 now fills band 2 alone, 2 keeps its old rectangle.
  p.Current.ZoneRight[5] = 0;
  // The zone side, the zone area and the location code describe the same placement and are edited
  // together here; 130 is what department 1 alone contributes.
  p.Current.ZoneArea[5] = 130;
  p.Current.DeptLoc[2] = 0;
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  EXPECT_EQ(p.Geom.DeptPixX2[1], 550);
  EXPECT_EQ(p.Geom.DeptPixX1[2], before.DeptPixX1[2]);
  EXPECT_EQ(p.Geom.DeptPixX2[2], before.DeptPixX2[2]);
  EXPECT_EQ(p.Geom.DeptPixY1[2], before.DeptPixY1[2]);
}

TEST(Geometry, EveryBandOfAFullLayoutEndsWithinTheOutline) {
  Planner p;
  std::vector<float> areas;
  // Uneven areas between 3 and 13, never 0, so that truncation really occurs and no rectangle
  // vanishes for want of area.
  for (int i = 1; i <= MaxDepts; ++i) areas.push_back(static_cast<float>(7 * i % 11 + 3));
  testing::SetProblem(p, areas);
  // Fills the zones in order, left side first: 1 and 2 go to zone 1, 3 and 4 to zone 2, and so on.
  for (int d = 1; d <= MaxDepts; ++d) PlaceDepartment(p, d, (d + 1) / 2, d % 2 == 1 ? SideLeft : SideRight);
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  const Geometry& g = p.Geom;
  float depths = 0;
  for (int b = 1; b <= 3; ++b) depths += g.BandDepth[b];
  EXPECT_NEAR(depths, p.Bldg.BuildingWidth, 1e-4f);
  EXPECT_EQ(g.BandPixH[1] + g.BandPixH[2] + g.BandPixH[3], 150);
  for (int z = 1; z <= ZoneCount; z += 3) {
    // Rectangles of a band follow each other without gaps; the band ends at most at 550.
    const int right = RoundIndex(p.Current.ZoneRight[z + 2]);
    EXPECT_LE(g.DeptPixX2[right], 550);
    // Each of the six departments in a band loses less than one pixel to truncation, so together
    // they fall short of 550 by less than 6.
    EXPECT_GT(g.DeptPixX2[right], 550 - 6);
    for (int zz = z; zz < z + 3; ++zz) {
      const int l = RoundIndex(p.Current.ZoneLeft[zz]);
      const int r = RoundIndex(p.Current.ZoneRight[zz]);
      EXPECT_EQ(g.DeptPixX2[l], g.DeptPixX1[r]);
      // The last zone of a band has no right-hand neighbour; the zone numbered next belongs to the
      // band below.
      if (zz < z + 2) {
        EXPECT_EQ(g.DeptPixX2[r], g.DeptPixX1[RoundIndex(p.Current.ZoneLeft[zz + 1])]);
      }
    }
  }
}

// With no departments the total area is 0, so any share of it would be a division by zero; the
// results must still be finite and usable as rows.
TEST(Geometry, EmptyProblemGivesFiniteBands) {
  Planner p;
  testing::SetProblem(p, {});
  ComputeLayoutGeometry(p.Prob, p.Bldg, p.Current, p.Geom);
  for (int b = 1; b <= 3; ++b) {
    EXPECT_EQ(p.Geom.BandDepth[b], 0) << b;
    EXPECT_TRUE(std::isfinite(p.Geom.BandLabelRow[b])) << b;
    EXPECT_GE(p.Geom.BandLabelRow[b], 1) << b;
  }
  // The third band gets the whole 150 although its depth is 0, so a pixel height does not show
  // whether a band is empty.
  EXPECT_EQ(p.Geom.BandPixH[3], 150);
  EXPECT_EQ(p.Geom.BandLineY[2], 0);
}

TEST(Layout, FixedLayoutRoundTrip) {
  Planner p;
  testing::SetWorkedExampleProblem(p);
  PlaceDepartment(p, 3, 5, 2);
  PlaceDepartment(p, 1, 5, 1);
  SaveFixedLayout(p);
  EXPECT_EQ(p.Fixed.DeptLoc[3], 502);
  EXPECT_EQ(p.Fixed.ZoneArea[5], 220);
  // Placed after the save, so restoring must remove it again: the saved layout replaces the
  // current one and is not merged into it.
  PlaceDepartment(p, 2, 1, 1);
  RestoreFixedLayout(p);
  EXPECT_EQ(p.Current.DeptLoc[2], 0);
  EXPECT_EQ(p.Current.ZoneLeft[1], 0);
  EXPECT_EQ(p.Current.ZoneArea[1], 0);
  EXPECT_EQ(p.Current.DeptLoc[1], 501);
  testing::ExpectLayoutInvariants(p, p.Current);
  ClearDeptLocs(p);
  for (int d = 1; d <= 5; ++d) EXPECT_EQ(p.Current.DeptLoc[d], 0);
  EXPECT_EQ(p.Current.ZoneLeft[5], 1);  // zone fields are the caller's to clear
}

TEST(Layout, PlaceCodesDecode) {
  struct Case { float code; bool slot; int zone, side; };
  // A slot code is 10 times the zone plus the side, a location code 100 times the zone plus the
  // side: 51 and 501 both mean zone 5, side 1. The value does not say which form it has, so the
  // caller must pick the matching decoder.
  const Case cases[] = {{11, true, 1, 1}, {92, true, 9, 2}, {51, true, 5, 1}, {82, true, 8, 2}, {61, true, 6, 1},
                        {101, false, 1, 1}, {502, false, 5, 2}, {902, false, 9, 2}, {701, false, 7, 1}};
  for (const Case& c : cases) {
    const Place pl = c.slot ? DecodeSlot(c.code) : DecodeLocation(c.code);
    EXPECT_EQ(pl.Zone, c.zone) << c.code;
    EXPECT_EQ(pl.Side, c.side) << c.code;
  }
}

TEST(Layout, IndexRoundingIsHalfToEvenAndNeverLeavesTheIntRange) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case { float v; int want; };
  // Ties go to the even neighbour, 2.5 to 2 but 3.5 to 4. Converting an out-of-range float or a
  // NaN to int is undefined in C++, so those values must be caught first; NaN ends at the lower
  // limit.
  const Case cases[] = {{2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {12.6f, 13}, {-2.5f, -2},
                        {1e30f, RoundIndexLimit}, {inf, RoundIndexLimit}, {-inf, -RoundIndexLimit},
                        {std::nanf(""), -RoundIndexLimit}};
  for (const Case& c : cases) EXPECT_EQ(RoundIndex(c.v), c.want) << c.v;
}

}  // namespace
}  // namespace mesa
