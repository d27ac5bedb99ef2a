// The main menu: the screen with the thirteen selections and the building's status lines, the
// selection rules, and the loop that runs one activity per selection until selection 9.
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

inline constexpr int StopSelection = 9;

// What every entry to the menu does before drawing it: the standard text screen, then
// EnterMainMenuState (the building size, the display modes, MenuReturnFlag and the improvement
// marks cleared, and the hand placement restored when there is one).
void PrepareMainMenu(Planner& p, Screen& scr);

// The menu lines, the "*" of a flow-derived chart and the status lines.
void ShowMainMenu(const Planner& p, Screen& scr);

// "MAKE SELECTION " at row 22, column 10 until the answer is 1 to 13; returns it rounded to the
// nearest whole number, halves to even.
int AskMenuSelection(Planner& p, Screen& scr);

// Runs the activity of `selection` (1..13 but 9), which returns when it is done.
void RunSelection(Planner& p, Screen& scr, int selection);

// The menu loop: draws the menu, runs the selected activity, and again, until selection 9.
void MainMenu(Planner& p, Screen& scr);

}  // namespace mesa
