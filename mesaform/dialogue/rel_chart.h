// The relationship-chart and code-score dialogues: the chart screen (a dot grid with a cell per
// department pair at row I + 2, column 3J + 24), the entry of every pair's code at the keyboard
// start-up, the change loops, the code-score screen, and AdjustRelInfo, the menu path that
// shows the chart in memory, lets the user change it and the scores, and scores it again.
#pragma once

#include <utility>

#include "core/planner.h"

namespace mesa {

class Screen;

// Screen column of the chart cell of department j.
inline int ChartCellCol(int j) { return 3 * j + 24; }

// Builds the chart screen: title, headings, the legend (entry only), the dot grid, the row labels
// and, unless `entry`, the codes in memory.
void DrawRelChart(const Planner& p, Screen& scr, bool entry);

// Asks the coordinates of a code to change at row 23 until they name a pair of two different
// departments; returns them as (I, J) with I < J.
std::pair<int, int> AskChangedCodeCoordinates(const Planner& p, Screen& scr);

// Keyboard start-up: the chart screen, one code per pair I < J, then the change loop; the chart
// is then written to the REL file.
void EnterRelChart(Planner& p, Screen& scr);

// The six code scores at rows 6..11, letter at column 24, score in free format from column 27.
void ShowCodeScores(const Planner& p, Screen& scr);

// "WANT TO CHANGE SCORE VECTOR (Y/N) " until no; each yes asks all six scores in turn.
void ChangeCodeScores(Planner& p, Screen& scr);

// Keyboard start-up after the chart: the default scores, their change loop, then the department
// scores.
void EnterCodeScores(Planner& p, Screen& scr);

// The junction after the department-score screen: clears it and switches to the drawing
// surface. Returns true, with MenuReturnFlag reset to 0, when the main menu comes next.
bool LeaveDeptScores(Planner& p, Screen& scr);

// Selection 4, and the end of the disk start-up: the chart in memory with its change loop (then
// the REL file, unless the chart was derived from product flows), the code scores and their
// change loop, the department scores; MenuReturnFlag is set so that the junction after the
// scores leads back to the main menu.
void AdjustRelInfo(Planner& p, Screen& scr);

}  // namespace mesa
