// The department dialogues: entry of the department count, names and areas at the keyboard
// start-up, the department table, and the loop in which the user changes a department's name
// and area on that table.
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

// Asks the department count (1..18) and, one screen per department, its name and its area
// (positive); TotalArea is their sum.
void EnterDepartments(Planner& p, Screen& scr);

// The table: number, name (13-character field) and area (8 characters, whole) of every
// department, and the total area on row 21.
void ShowDeptTable(const Planner& p, Screen& scr);

// "DO YOU WANT TO CHANGE DEPARTMENT INFORMATION " until no. Each yes asks a department number
// and the department's new name and area in its table row. With `discardsSaved` (after a
// problem file was read) a yes discards the saved layouts, whose areas no longer fit.
void ChangeDeptInfo(Planner& p, Screen& scr, bool discardsSaved);

}  // namespace mesa
