// The table of saved layouts: saving a layout as a new entry (with the table full, the save
// replaces entry 20 and says so), loading an entry into the current layout, deleting one, and
// the ranks of an entry's four scores among all entries.
#pragma once

#include "core/planner.h"

namespace mesa {

// Where a save went: the entry that now holds the layout, and whether the table was full so
// that the save replaced its last entry (the dialogue then prints "MAXIMUM ALREADY SAVED").
struct SaveResult {
  int Entry = 0;
  bool ReplacedLast = false;
};

// Stores `l` (zones 1..9, DeptLoc of departments 1..DeptCount) as entry SavedCount + 1 with its
// scores cleared; with MaxSaved entries already saved it replaces the last entry.
SaveResult SaveLayout(Planner& p, const Layout& l);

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

}  // namespace mesa
