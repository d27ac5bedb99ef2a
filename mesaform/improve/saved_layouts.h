// The saved-layout table: saving the current layout as a new entry (the 21st save replaces entry
// 20), loading an entry, the review of saved layouts (selection 8), which also drives the table
// pass, and the table of saved layouts with its ranks and deletions (selection 11).
#pragma once

#include "problem/planner.h"

namespace mesa {

class Screen;

// Stores the current layout as entry SavedCount + 1 with its scores cleared. With MaxSaved entries
// already saved it prints "MAXIMUM ALREADY SAVED" at row 10, pauses, and replaces the last entry.
void SaveCurrentLayout(Planner& p, Screen& scr);

// Copies entry `entry` (zones 1..9, DeptLoc of departments 1..DeptCount) into the current layout.
// REQUIRES: 1 <= entry <= SavedCount.
void LoadSavedLayout(Planner& p, int entry);

// Removes entry `entry`; the later entries, with their scores, move one place down.
// REQUIRES: 1 <= entry <= SavedCount.
void DeleteSavedLayout(Planner& p, int entry);

// Ranks of an entry among entries 1..SavedCount: 1 + the number of entries with a strictly better
// value (higher adjacency score and R. score, lower rel-dist score and product movement), so equal
// values share a rank.
struct SavedRanks {
  int Adj = 1;
  int RScore = 1;
  int RelDist = 1;
  int ProdMove = 1;
};
SavedRanks RankSavedLayout(const Planner& p, int entry);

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
