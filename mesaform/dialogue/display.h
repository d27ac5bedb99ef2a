// The one layout display: evaluates the current layout, draws it (outline, band lines, department
// separators and numbers, the department list), prints the layout score and hands the user's
// reply, or the display mode's turn, back to the activity that asked for it. The activity loops;
// the display never calls onwards.
#pragma once

#include "core/planner.h"

namespace mesa {

class Screen;

// What ShowLayout hands back. The first five are the normal-mode replies; the last two are the
// modes whose owners act next (the display asks nothing in them).
enum class LayoutReply {
  Save,        // "S": store the layout, then back to the menu
  Menu,        // RET or any other reply: back to the menu
  Analysis,    // "A": the analysis chain, then the same layout again
  Exchange,    // "E": exchange two departments, then the layout again
  Clear,       // "T" (not offered on the screen): empty the current layout, back to the menu
  Review,      // ReviewMode: the review options follow
  Improvement  // ImproveMode: the improvement options follow
};

// Evaluates the current layout as far as the display shows it (EvaluateLayoutDrawing from the
// geometry last shown, into Geom and LScores), draws it from that geometry and prints "LAYOUT SCORE". REQUIRES: TotalArea and the
// building size positive.
void DrawLayout(Planner& p, Screen& scr);

// DrawLayout, then tells p.OnLayoutShown; then by mode: review and improvement return at once,
// normal mode offers the four choices and reads the reply.
LayoutReply ShowLayout(Planner& p, Screen& scr);

}  // namespace mesa
