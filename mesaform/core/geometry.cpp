#include "core/geometry.h"

#include <algorithm>

namespace mesa {

void ComputeBandValues(const Problem& prob, const Building& b, const Layout& cur, Geometry& g) {
  const float w = b.BuildingWidth;
  const float a = prob.TotalArea;
  const float fh = b.FramePixH;

  for (int band = 1; band <= 3; ++band) {
    const int z = 3 * band - 2;
    g.BandArea[band] = cur.ZoneArea[z] + cur.ZoneArea[z + 1] + cur.ZoneArea[z + 2];
    // Areas are refused at entry unless positive; the guard keeps an empty problem from
    // turning every value below into NaN (and the pixel indexes into undefined conversions).
    g.BandDepth[band] = a > 0 && w > 0 ? (g.BandArea[band] * w) / a : 0;
  }
  // The label rows and separators use rounded heights; the band lines use truncated ones.
  g.BandPixH[1] = std::floor(w > 0 ? g.BandDepth[1] * fh / w + 0.5f : 0);
  g.BandPixH[2] = std::floor(w > 0 ? g.BandDepth[2] * fh / w + 0.5f : 0);
  g.BandPixH[3] = fh - g.BandPixH[1] - g.BandPixH[2];

  g.BandCentroidY[1] = w - 0.5f * g.BandDepth[1];
  g.BandCentroidY[2] = 0.5f * g.BandDepth[2] + g.BandDepth[3];
  g.BandCentroidY[3] = 0.5f * g.BandDepth[3];

  g.BandLineY[1] = std::floor(w > 0 ? g.BandDepth[1] * fh / w : 0);
  g.BandLineY[2] = std::floor(w > 0 ? g.BandDepth[2] * fh / w : 0) + g.BandLineY[1];

  // A text row is 8 pixels; 0.0625 is half a row, so each label row holds its band's middle.
  const float h1 = g.BandPixH[1];
  const float h2 = g.BandPixH[2];
  const float h3 = g.BandPixH[3];
  g.BandLabelRow[1] = std::floor(h1 * 0.0625f) + 1;
  g.BandLabelRow[2] = std::floor(h1 * 0.125f + h2 * 0.0625f) + 1;
  g.BandLabelRow[3] = std::min(std::floor((h1 + h2) * 0.125f + h3 * 0.0625f) + 1, 19.0f);
  for (int band = 1; band <= 3; ++band) g.BandLabelRow[band] = std::max(g.BandLabelRow[band], 1.0f);
}

void ComputeLayoutGeometry(const Problem& prob, const Building& b, const Layout& l, Geometry& g) {
  ComputeBandValues(prob, b, l, g);
  // The running x of each band starts at the outline's left side; bands come in order, so the
  // first department of a band is the first visit with that band.
  int band = 0;
  float x = 0;
  ForEachPlacedDepartment(l, g, [&](int d, int bandOfDept) {
    if (bandOfDept != band) {
      band = bandOfDept;
      x = FrameLeftPix;
    }
    ComputeDeptRect(prob, b, band, d, x, g);
  });
}

int LabelColumn(float x1, float x2) {
  return static_cast<int>(std::floor((x2 - x1) * 0.0625f + x1 * 0.125f));
}

void ComputeCentroidX(const Problem& prob, const Building& b, Geometry& g) {
  const int n = DeptCountOf(prob);
  for (int d = 1; d <= n; ++d)
    g.DeptCentroidX[d] =
        ((g.DeptPixX1[d] + g.DeptPixX2[d]) * 0.5f - FrameLeftPix) * b.BuildingLength / b.FramePixW;
}

void ComputeDistances(const Problem& prob, Geometry& g, LayoutScores& s) {
  const int n = DeptCountOf(prob);
  s.DistListLen = 0;
  for (int i = 1; i <= n; ++i) {
    for (int j = i; j <= n; ++j) {
      const float d = CentroidDistance(g, i, j);
      g.DeptDist[i][j] = d;
      g.DeptDist[j][i] = d;
      if (j != i) s.DistList[++s.DistListLen] = d;
    }
  }
}

}  // namespace mesa
