// The saved-layout dialogues: saving the current layout, the review of saved layouts (selection 8)
// and the table of saved layouts with its ranks and deletions (selection 11). The table itself is
// core/saved_table.h, its scoring ScoreSavedLayouts in core/evaluate.h.
#pragma once

#include "core/saved_table.h"

namespace mesa {

class Screen;

// Stores the current layout as a new entry (core/saved_table.h). With MaxSaved entries already
// saved it replaces the last one, printing "MAXIMUM ALREADY SAVED" at row 10 with a pause.
void SaveCurrentLayout(Planner& p, Screen& scr);

// Empties the current layout and clears the display modes: how "T" leaves the review and the
// improvement.
void TerminateLayoutActivity(Planner& p);

// Selection 8: shows the saved layouts from an asked starting point to the last one saved before
// the review began, each with next / analysis / terminate / exchange (and save once changed).
void ReviewSavedLayouts(Planner& p, Screen& scr);

// The table screen: one row per entry with its four scores and their ranks (no product-movement
// rank without product information).
void DrawSavedLayoutTable(const Planner& p, Screen& scr);

// Selection 11: the table pass (ScoreSavedLayouts, the layouts shown to the observers as the
// review shows them), the table screen, and deletions one after the other until the user
// declines or no entry is left.
void ShowSavedLayoutTable(Planner& p, Screen& scr);

}  // namespace mesa
