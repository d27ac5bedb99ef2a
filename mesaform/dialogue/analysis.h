// The analysis chain that "A-ANALYSIS" starts from every layout screen: centroids, adjacencies
// satisfied, the distance matrix with the rel-dist score, its bounds and the R. score, and the
// product flow when products exist. The centroid screen completes the evaluation of the layout
// the display drew (EvaluateLayout, into Geom and LScores); the screens after it print it.
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

// Runs the screens of the chain in order on the layout shown last and returns; the caller then
// shows the layout again in its mode. REQUIRES: Geom and LScores hold the evaluation of the
// layout shown last.
void AnalysisChain(Planner& p, Screen& scr);

// Every coded pair's letter in a triangle, upper case when the pair was adjacent at the last
// scoring, lower case (in red) when not; waits for ENTER and leaves the graphics screen cleared
// with the cursor at row 20, column 1.
void ShowAdjacencies(Planner& p, Screen& scr);

// The distance matrix (one tenth of each centroid distance), its grid and the department list
// from the cursor, then RelDistScore, the bounds as computed (before the guard that separates
// equal bounds) and the R. score; waits for a reply and ends with
// the screen cleared.
void ShowDistanceMatrix(Planner& p, Screen& scr);

// Text column where row `i` of the distance matrix starts (the distances from department i to
// the departments after it); it follows the grid, whose columns from 10 on are 33 pixels wide.
int DistanceRowColumn(int i);

}  // namespace mesa
