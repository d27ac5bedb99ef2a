// The department-score screen: "COMPUTING", then every department's score, until ENTER.
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

// The "COMPUTING" stage: computes the tables, shows the department scores and waits for ENTER.
void ComputeDeptScores(Planner& p, Screen& scr);

}  // namespace mesa
