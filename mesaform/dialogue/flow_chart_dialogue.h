// Selections 12 and 13: the relationship chart derived from the product flows in place of the
// user's chart, and the user's chart brought back from the REL file. Both go on like selection 4
// (chart, code scores, department scores).
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

// Selection 12: every pair I < J gets the code of its product flow, FlowChartActive becomes 1
// (the REL file keeps the user's chart and the menu shows "*"), then AdjustRelInfo.
void UseProdFlowChart(Planner& p, Screen& scr);

// Selection 13: the upper half of the chart from REL.MSF, FlowChartActive back to 0, then
// AdjustRelInfo. A REL file that is missing, cannot be read or was written for another number of
// departments is reported on row 25 and the menu follows with the chart and FlowChartActive as
// they were.
void RestoreRelChart(Planner& p, Screen& scr);

}  // namespace mesa
