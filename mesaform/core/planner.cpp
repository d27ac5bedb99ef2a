/*
 * Puts a planner into its start state, refilling the 1-based constant tables that a new Problem
 * leaves empty, and totals department areas.
 */
#include "core/planner.h"

#include <utility>

namespace mesa {

void ResetPlanner(Planner& p) {
  // Moved out first, because assigning a new Planner would empty it.
  auto observer = std::move(p.OnLayoutShown);
  p = Planner{};
  p.OnLayoutShown = std::move(observer);
  Problem& prob = p.Prob;
  static const char* const letters[CodeKinds] = {"A", "E", "I", "O", "U", "X"};
  static const float scores[CodeKinds] = {10, 5, 2, 1, 0, -10};
  for (int k = 1; k <= CodeKinds; ++k) {
    prob.CodeLetter[k] = letters[k - 1];
    prob.CodeScore[k] = scores[k - 1];
  }
  for (int z = 1; z <= ZoneCount; ++z) prob.ZoneLetter[z] = std::string(1, static_cast<char>('A' + z - 1));
  // Slot 51 is zone 5, side 1.
  static const float inner[10] = {51, 52, 42, 61, 21, 82, 22, 81, 62, 41};
  static const float corner[8] = {11, 92, 32, 71, 12, 91, 31, 72};
  for (int i = 1; i <= 10; ++i) prob.InnerSlotOrder[i] = inner[i - 1];
  for (int i = 1; i <= 8; ++i) prob.CornerSlotOrder[i] = corner[i - 1];
}

void RecomputeTotalArea(Problem& prob) {
  float total = 0;
  const int n = DeptCountOf(prob);
  // Adds in the same order as ReadProblemRecords, so float rounding gives the same total.
  for (int i = 1; i <= n; ++i) total += prob.DeptArea[i];
  prob.TotalArea = total;
}

}  // namespace mesa
