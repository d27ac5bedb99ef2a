// The product-flow screens: the department flow matrix with its coefficient of variation (from
// the product summary), the centroid screen that opens the analysis chain, and the product-flow
// matrix with the total product movement that closes it. Also the matrix layout that the flow,
// movement and distance screens share: headers, row labels, scaled cells, grid, department list.
#pragma once

#include "core/dept_flows.h"

namespace mesa {

class Screen;

// Column headers from row 1, column 5 (the numbers 1..DeptCount in the free number format, one
// after the other) and row labels (I at row I + 1, column 1).
void PrintMatrixHeaders(const Planner& p, Screen& scr);

// The grid of a department matrix, from pixel (25, 7): the outline, a line under every row, a
// line between columns; columns 1..9 are 24 pixels wide, the rest about 33. Drawn only on the
// graphics screen.
void DrawMatrixGrid(const Planner& p, Screen& scr);

// The common matrix screen: headers, row labels, every cell (I, J) with J >= I divided by the
// scale chosen by `largest` ("###" up to column 9, "####" from column 10, a cell of 0 left
// blank; the cell of column J starts at text column 4 + 3 (J - 1), or 31 + 4 (J - 10) from
// column 10), the grid, and the department list from row 20. Returns the scale (10 .. 10000).
float DrawMatrixScreen(const Planner& p, Screen& scr, const DeptMatrix& cells, float largest);

// "M" at the product summary: the department flows of every pair on the graphics screen with
// "DEPT FLOW/", the scale and "FLOW CV = " (or "UNDEFINED" without pairs or flows); waits for
// ENTER, then leaves the standard text screen cleared for the summary.
void ShowDeptFlowMatrix(Planner& p, Screen& scr);

// First screen of the analysis chain: evaluates the layout drawn last in full (EvaluateLayout,
// into Geom and LScores), then lists both centroids of every department in building units; waits
// for RET and leaves a cleared screen with the cursor at row 20, column 1.
void ShowCentroids(Planner& p, Screen& scr);

// Last screen of the analysis chain when product information exists: the movement of every pair
// (both directions added), "PRODUCT-FLOW/", the scale and "TOTAL PRODUCT MOVEMENT" (TotalMove,
// from the distances in Geom); waits for a reply (ignored).
void ShowProductFlow(Planner& p, Screen& scr);

}  // namespace mesa
