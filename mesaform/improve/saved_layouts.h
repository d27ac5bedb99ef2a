// The saved-layout dialogues: saving the current layout, the review of saved layouts (selection 8),
// which also drives the table pass, and the table of saved layouts with its ranks and deletions
// (selection 11). The table itself is core/saved_table.h.
#pragma once

#include "core/saved_table.h"

namespace mesa {

class Screen;

// Stores the current layout as a new entry (core/saved_table.h). With MaxSaved entries already
// saved it replaces the last one, printing "MAXIMUM ALREADY SAVED" at row 10 with a pause.
void SaveCurrentLayout(Planner& p, Screen& scr);

// Empties the current layout and clears the layout-score sum and the display modes: how "T"
// leaves the review and the improvement.
void TerminateLayoutActivity(Planner& p);

// Selection 8: shows the saved layouts from an asked starting point to the last one saved before
// the review began, each with next / analysis / terminate / exchange (and save once changed).
// With TableMode set it is the table pass instead: every entry from 1 is drawn, scored and run
// through the analysis chain without a question or pause, the scores going into the entry.
void ReviewSavedLayouts(Planner& p, Screen& scr);

// The table screen: one row per entry with its four scores (the product movement set to 0 when
// there is no product information) and their ranks.
void DrawSavedLayoutTable(Planner& p, Screen& scr);

// Selection 11: the table pass, the table screen, and deletions one after the other until the
// user declines or no entry is left.
void ShowSavedLayoutTable(Planner& p, Screen& scr);

}  // namespace mesa
