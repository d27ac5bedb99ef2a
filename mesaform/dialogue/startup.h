// The planner's run from its first screen to its end: the title, the choice between a problem
// file and the keyboard, the disk start-up or the keyboard start-up (departments, chart, code
// scores, department scores, building shape, products or hand placement), then the main menu
// until selection 9.
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

// The program's own texts on the title screen.
inline constexpr const char* MakerNoticeLines[3] = {
    "A PLANNER FOR BLOCK LAYOUTS OF PLANTS",
    "FREE TO USE, COPY AND CHANGE",
    "PROVIDED WITHOUT ANY WARRANTY",
};
inline constexpr const char* TitleDateLine = "VERSION 1.0 OF DECEMBER 2026";

// The title screen and its "RETURN KEY TO CONT." question.
void ShowTitleScreen(Screen& scr);

// "DATA FROM DISK (D) OR KEYBOARD (K) ": true for "D" or "d".
bool AskDiskStartUp(Screen& scr);

// The disk start-up: the problem file, the REL file, the department table with its change (which
// discards the saved layouts) and the chart, scores and department scores as selection 4 runs
// them. Returns false, with nothing read, when the user gave an empty problem name and wants the
// disk-or-keyboard question again.
bool DiskStartUp(Planner& p, Screen& scr);

// Departments, chart, code scores, department scores, building shape, then the products or,
// when the user supplies none, the hand placement; the main menu follows.
void KeyboardStartUp(Planner& p, Screen& scr);

// The whole run on a planner reset for it. Returns after selection 9.
void RunPlanner(Planner& p, Screen& scr);

}  // namespace mesa
