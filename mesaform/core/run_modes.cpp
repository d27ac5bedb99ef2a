/*
 * Refreshes the building size and clears the mode flags, then calls RestoreFixedLayout only while
 * ManualActive is 1.
 */
#include "core/run_modes.h"

#include "core/building.h"
#include "core/layout.h"

namespace mesa {

void EnterMainMenuState(Planner& p) {
  UpdateBuildingSize(p.Prob, p.Bldg);
  p.ReviewMode = 0;
  p.ImproveMode = 0;
  p.TableMode = 0;
  p.LScores.AdjScoreSum = 0;
  p.MenuReturnFlag = 0;
  p.DeptFixed.fill(0);
  if (p.ManualActive == 1) RestoreFixedLayout(p);
}

}  // namespace mesa
