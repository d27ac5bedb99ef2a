// The department list that the layout display, the matrix screens, the fixed-department question
// and the product summary print: number and name, five to a line.
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

// The department list from the cursor: number, " ", name, tab to column 15 * (I mod 5), five to
// a line. A name is cut where it would run into the next entry's column.
void PrintDeptList(const Planner& p, Screen& scr);

}  // namespace mesa
