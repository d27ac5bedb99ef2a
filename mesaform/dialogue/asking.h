// Small building blocks shared by the dialogues: the standard text screen, blanking a stretch of
// a row, a one-letter reply and the yes answer, and a number question that is asked again at its
// place until the answer passes a check.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mesa {

class Screen;

// Text mode, colours 7 on 1 with border 4, cleared.
void SetStandardTextScreen(Screen& scr);

// `count` blanks from (row, col); the cursor is left behind them.
void BlankAt(Screen& scr, int row, int col, int count);

// A one-letter reply: `upper` or its lower-case form, nothing more.
bool IsReplyLetter(const std::string& reply, char upper);

// "Y" or "y"; every other answer, the empty one included, is no.
bool IsYes(const std::string& answer);

// Asks `prompt` at (row, col) until `accept` holds for the answer. A refused answer is blanked
// (`blankCols` columns from (row, col)), `refusal` goes to row 25 and the question is asked again
// at the same place.
float AskNumberUntil(Screen& scr, int row, int col, std::string_view prompt, bool questionMark,
                     int blankCols, const std::function<bool(float)>& accept,
                     std::string_view refusal);

}  // namespace mesa
