/*
 * Shows the current layout in a loop: analysis and exchange lead back to a redraw, while the other
 * replies leave after restoring the fixed layout or emptying the current one.
 */
#include "dialogue/normal_display.h"

#include "core/layout.h"
#include "dialogue/analysis.h"
#include "dialogue/display.h"
#include "dialogue/manual_exchange.h"
#include "dialogue/saved_layouts.h"
#include "screen/screen.h"

namespace mesa {

void RunLayoutDisplay(Planner& p, Screen& scr) {
  for (;;) {
    scr.Cls();
    scr.SetGraphicsMode();
    switch (ShowLayout(p, scr)) {
      case LayoutReply::Analysis:
        AnalysisChain(p, scr);
        continue;
      case LayoutReply::Exchange:
        // False leaves LayoutChanged untouched.
        PromptExchange(p, scr, false);
        continue;
      case LayoutReply::Save:
        // Saving comes before the restore, which would otherwise replace the layout to be saved.
        SaveCurrentLayout(p, scr);
        RestoreFixedLayout(p);
        return;
      case LayoutReply::Clear:
        ClearLayout(p, p.Current);
        p.LScores.AdjScoreSum = 0;
        p.ImproveMode = 0;
        p.MenuReturnFlag = 0;
        p.ReviewMode = 0;
        return;
      case LayoutReply::Menu:
      case LayoutReply::Review:
      case LayoutReply::Improvement:
        RestoreFixedLayout(p);
        return;
    }
  }
}

}  // namespace mesa
