// Geometry derived from a layout: band depths and pixel heights, the pixel rectangle and centroid
// of every placed department, and the centroid distances. Building units are the user's length
// unit (x from the building's left side, y from its bottom side); pixels are columns and rows of
// the 640 x 200 drawing surface, the building outline's top-left corner at column 100, row 1.
// All arithmetic is float, in the order of the formulas.
#pragma once

#include <cmath>

#include "core/layout.h"

namespace mesa {

inline constexpr float FrameLeftPix = 100;  // pixel column of the outline's left side
inline constexpr float FrameTopPix = 1;     // pixel row of the outline's top side

// Band values of layout `l`: BandArea, BandDepth, BandPixH, BandCentroidY, BandLineY of bands 1
// and 2, and the text rows of the band labels (BandLabelRow). Zero depths for an empty problem
// or a building without a width.
void ComputeBandValues(const Problem& prob, const Building& b, const Layout& l, Geometry& g);

// Rectangle and DeptCentroidY of department d, placed in `band`, whose left side is at pixel
// column x; x moves on to the rectangle's right side. REQUIRES: the band values are current and
// the band's area is not 0.
inline void ComputeDeptRect(const Problem& prob, const Building& b, int band, int d, float& x, Geometry& g) {
  g.DeptPixX1[d] = x;
  x = x + std::floor((prob.DeptArea[d] / g.BandArea[band]) * b.FramePixW);
  g.DeptPixX2[d] = x;
  switch (band) {
    case 1:
      g.DeptPixY1[d] = FrameTopPix;
      g.DeptPixY2[d] = g.BandLineY[1];
      break;
    case 2:
      g.DeptPixY1[d] = g.BandLineY[1];
      g.DeptPixY2[d] = g.BandLineY[2];
      break;
    default:
      g.DeptPixY1[d] = g.BandLineY[2];
      g.DeptPixY2[d] = b.FramePixH;
      break;
  }
  g.DeptCentroidY[d] = g.BandCentroidY[band];
}

// Visits the placed departments of `l` band by band (bands with area 0 skipped), each band from
// the left side, zone by zone, left place before right place, as visit(department, band).
// REQUIRES: the band values of `g` are those of `l`.
template <typename Visit>
void ForEachPlacedDepartment(const Layout& l, const Geometry& g, Visit&& visit) {
  for (int band = 1; band <= 3; ++band) {
    if (g.BandArea[band] == 0) continue;
    for (int zone = 3 * band - 2; zone <= 3 * band; ++zone) {
      for (int side = SideLeft; side <= SideRight; ++side) {
        const int d = RoundIndex(PlaceSlot(l, zone, side));
        if (d < 1 || d > MaxDepts) continue;
        visit(d, band);
      }
    }
  }
}

// Band values, then the rectangles and DeptCentroidY of all placed departments, in the order of
// ForEachPlacedDepartment. A department without a place keeps the rectangle `g` held before.
void ComputeLayoutGeometry(const Problem& prob, const Building& b, const Layout& l, Geometry& g);

// Text column of the label of a rectangle from pixel column x1 to x2: the column that holds the
// rectangle's middle, less one, so that a number's leading blank stands there.
int LabelColumn(float x1, float x2);

// DeptCentroidX of departments 1..DeptCount from the rectangles in `g`.
void ComputeCentroidX(const Problem& prob, const Building& b, Geometry& g);

// Rectilinear distance between the centroids of departments i and j, in building units.
inline float CentroidDistance(const Geometry& g, int i, int j) {
  return std::fabs(g.DeptCentroidX[i] - g.DeptCentroidX[j]) +
         std::fabs(g.DeptCentroidY[i] - g.DeptCentroidY[j]);
}

// DeptDist (both halves, 0 on the diagonal) and DistList (pairs i < j, i ascending, then j).
void ComputeDistances(const Problem& prob, Geometry& g, LayoutScores& s);

}  // namespace mesa
