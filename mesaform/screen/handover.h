// The start of the planner: the start flag that a launcher passes in the environment
// (MESAFORM_START_FLAG=1), and the hand-over to the separate program LOGO otherwise.
#pragma once

#include <filesystem>

namespace mesa {

// True when the environment holds MESAFORM_START_FLAG=1.
bool StartFlagGiven();

// Without the start flag: replaces the process by the executable LOGO in the folder of the
// running program (/proc/self/exe), passing the environment; nothing is looked up on PATH.
// Returns (the planner goes on as if the flag were 1) when the flag is given or there is no
// LOGO that can be started.
void HandOverUnlessStarted();

// Replaces the process by folder/LOGO with the current environment; returns false when that
// file is missing, not executable or cannot be started.
bool ExecLogoIn(const std::filesystem::path& folder);

}  // namespace mesa
