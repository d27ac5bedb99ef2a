/*
 * Keeps the saved layouts packed in entries 1..SavedCount. Saving and loading share CopyLayout,
 * which moves places but no scores; the ranks compare whatever scores the entries hold at that
 * moment.
 */
#include "core/saved_table.h"

namespace mesa {

namespace {

void CopyLayout(const Layout& from, Layout& to, int deptCount) {
  for (int z = 1; z <= ZoneCount; ++z) {
    to.ZoneRight[z] = from.ZoneRight[z];
    to.ZoneLeft[z] = from.ZoneLeft[z];
    to.ZoneArea[z] = from.ZoneArea[z];
  }
  // Places beyond deptCount keep what the target held before.
  for (int d = 1; d <= deptCount; ++d) to.DeptLoc[d] = from.DeptLoc[d];
}

}  // namespace

SaveResult SaveLayout(Planner& p, const Layout& l) {
  SaveResult result;
  // With 20 saved, the count goes to 21 and back to 20, so entry 20 is overwritten.
  p.SavedCount = p.SavedCount + 1;
  if (p.SavedCount > MaxSaved) {
    p.SavedCount = MaxSaved;
    result.ReplacedLast = true;
  }
  result.Entry = SavedCountOf(p);
  SavedLayout& entry = p.Saved[result.Entry];
  CopyLayout(l, entry.Place, DeptCountOf(p.Prob));
  // A new entry has no scores until the next table pass; none of a former occupant's remain.
  entry.SavedAdjScore = 0;
  entry.SavedRScore = 0;
  entry.SavedRelDist = 0;
  entry.SavedProdMove = 0;
  return result;
}

void LoadSavedLayout(Planner& p, int entry) { CopyLayout(p.Saved[entry].Place, p.Current, DeptCountOf(p.Prob)); }

void DeleteSavedLayout(Planner& p, int entry) {
  const int count = SavedCountOf(p);
  // Ascending order reads each entry before overwriting it: deleting 2 of 4 moves 3 to 2, then 4
  // to 3.
  for (int k = entry; k < count; ++k) p.Saved[k] = p.Saved[k + 1];
  p.Saved[count] = SavedLayout{};
  p.SavedCount = static_cast<float>(count - 1);
}

SavedRanks RankSavedLayout(const Planner& p, int entry) {
  const SavedLayout& e = p.Saved[entry];
  SavedRanks r;
  // The entry also meets itself, but a strict comparison adds nothing: adjacency scores 90, 80,
  // 80, 70 rank 1, 2, 2, 4.
  for (int k = 1; k <= SavedCountOf(p); ++k) {
    const SavedLayout& o = p.Saved[k];
    if (o.SavedAdjScore > e.SavedAdjScore) ++r.Adj;
    if (o.SavedRScore > e.SavedRScore) ++r.RScore;
    if (o.SavedRelDist < e.SavedRelDist) ++r.RelDist;
    if (o.SavedProdMove < e.SavedProdMove) ++r.ProdMove;
  }
  return r;
}

}  // namespace mesa
