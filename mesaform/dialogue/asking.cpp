/*
 * Puts the repeated screen steps of the dialogues in one place; the number question loops until
 * the caller's `accept` holds, so its result has passed that check.
 */
#include "dialogue/asking.h"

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

bool IsReplyLetter(const std::string& reply, char upper) {
  // With `upper` 'Y' the sum gives 'y'; `upper` must be a capital letter.
  return reply.size() == 1 && (reply[0] == upper || reply[0] == upper - 'A' + 'a');
}

bool IsYes(const std::string& answer) { return IsReplyLetter(answer, 'Y'); }

float AskNumberUntil(Screen& scr, int row, int col, std::string_view prompt, bool questionMark,
                     int blankCols, const std::function<bool(float)>& accept,
                     std::string_view refusal) {
  for (;;) {
    scr.Locate(row, col);
    const float value = scr.AskNumber(prompt, questionMark);
    if (accept(value)) return value;
    // Clears the prompt too, so `blankCols` must cover prompt and answer.
    BlankAt(scr, row, col, blankCols);
    scr.Message(refusal);
  }
}

}  // namespace mesa
