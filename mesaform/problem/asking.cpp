/*
 * Text-screen helpers for questions: resetting the display, blanking a stretch, testing for yes,
 * and asking for a number until the caller's test accepts it.
 */
#include "problem/asking.h"

#include "screen/screen.h"

namespace mesa {

void SetStandardTextScreen(Screen& scr) {
  scr.SetTextMode();
  scr.SetColors(DefaultForeground, DefaultBackground, DefaultBorder);
  scr.Cls();
}

void BlankAt(Screen& scr, int row, int col, int count) {
  scr.Locate(row, col);
  scr.Blanks(count);
}

bool IsYes(const std::string& answer) { return answer == "Y" || answer == "y"; }

float AskNumberUntil(Screen& scr, int row, int col, std::string_view prompt, bool questionMark,
                     int blankCols, const std::function<bool(float)>& accept,
                     std::string_view refusal) {
  for (;;) {
    // Needed on every pass, since BlankAt moves the position while wiping a refused entry.
    scr.Locate(row, col);
    const float value = scr.AskNumber(prompt, questionMark);
    if (accept(value)) return value;
    BlankAt(scr, row, col, blankCols);
    scr.Message(refusal);
  }
}

}  // namespace mesa
