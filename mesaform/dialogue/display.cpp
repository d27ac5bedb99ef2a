/*
 * Draws the current layout and turns the user's key or the display mode into a LayoutReply. The
 * evaluation comes first, because the band lines, separators and score are taken from the Geom and
 * LScores it fills. ShowLayout then runs the OnLayoutShown hook and picks the result. Review is
 * tested before improvement, and a key is read when neither mode applies.
 */
#include "dialogue/display.h"

#include <algorithm>
#include <string>

#include "dialogue/asking.h"
#include "dialogue/dept_list.h"
#include "core/evaluate.h"
#include "core/geometry.h"
#include "core/layout.h"
#include "screen/screen.h"

namespace mesa {

namespace {

LayoutReply ReadNormalReply(Screen& scr) {
  scr.PrintAt(9, 1, "S-TO SAVE");
  scr.PrintAt(11, 1, "RET FOR MENU");
  scr.PrintAt(13, 1, "A-ANALYSIS");
  scr.PrintAt(15, 1, "E-EXCHANGE");
  // The choices stand from row 9 down; the cursor goes back above them, so the reply is typed at
  // row 7.
  scr.Locate(7, 1);
  const std::string reply = scr.AskText("", true, false);
  if (IsReplyLetter(reply, 'A')) return LayoutReply::Analysis;
  if (IsReplyLetter(reply, 'E')) return LayoutReply::Exchange;
  if (IsReplyLetter(reply, 'S')) return LayoutReply::Save;
  if (IsReplyLetter(reply, 'T')) return LayoutReply::Clear;
  return LayoutReply::Menu;
}

}  // namespace

void DrawLayout(Planner& p, Screen& scr) {
  const Building& b = p.Bldg;
  // What the display shows; the analysis completes the evaluation when it is asked for, since
  // most layouts shown are never analysed.
  EvaluateLayoutDrawing(p.Prob, p.Bldg, p.Scores, p.Current, p.Geom, p.LScores);
  const Geometry& g = p.Geom;

  scr.Cls();
  scr.PenTo(FrameLeftPix, FrameTopPix);
  // Review wins when both modes are set; in normal mode the title is left out.
  if (p.ReviewMode != 0) {
    scr.PrintAt(1, 1, "LAYOUT ", false);
    scr.PrintNumber(p.ReviewEntry);
  } else if (p.ImproveMode != 0) {
    scr.PrintAt(1, 1, "ITERATION ", false);
    scr.PrintNumber(p.ImproveIteration);
  }

  scr.SetGraphicsMode();
  scr.PenTo(FrameLeftPix, FrameTopPix);
  // Right, down, left and up by the same two lengths brings the pen back to its start, which
  // closes the outline.
  scr.Draw("R= D= L= U=", {b.FramePixW, b.FramePixH, b.FramePixW, b.FramePixH});

  scr.Locate(20, 1);
  PrintDeptList(p, scr);

  // Both band lines are drawn, also for an empty band.
  scr.PenTo(FrameLeftPix, g.BandLineY[1]);
  scr.Draw("R=", {b.FramePixW});
  scr.PenTo(FrameLeftPix, g.BandLineY[2]);
  scr.Draw("R=", {b.FramePixW});

  // Each separator starts at the top of its department's band, so the start and length depend on
  // the band, while the column is the department's right edge.
  ForEachPlacedDepartment(p.Current, g, [&](int d, int band) {
    float top = 0;
    float length = 0;
    switch (band) {
      case 1:
        top = FrameTopPix;
        length = g.BandLineY[1] - 1;
        break;
      case 2:
        top = g.BandLineY[1];
        length = g.BandPixH[2] - 1;
        break;
      default:
        top = g.BandLineY[2];
        length = g.BandPixH[3];
        break;
    }
    // The right-hand separator; a band less than a pixel high gets a single point.
    scr.PenTo(g.DeptPixX2[d], top);
    // A middle band 0.4 pixels high gives a length of -0.6; the clamp makes it 0, so no negative
    // length reaches Draw.
    scr.Draw("D=", {std::max(length, 0.0f)});
    scr.Locate(RoundIndex(g.BandLabelRow[band]), LabelColumn(g.DeptPixX1[d], g.DeptPixX2[d]));
    scr.PrintNumber(static_cast<float>(d));
  });

  scr.PrintAt(3, 1, "LAYOUT SCORE");
  scr.Locate(4, 1);
  scr.PrintUsing("###.##", p.LScores.LayoutScore);
}

LayoutReply ShowLayout(Planner& p, Screen& scr) {
  DrawLayout(p, scr);
  // The hook is optional. It runs before any reply is read, so it sees the scores and geometry of
  // the layout now on the screen.
  if (p.OnLayoutShown) p.OnLayoutShown(p);
  if (p.ReviewMode == 1) return LayoutReply::Review;
  if (p.ImproveMode == 1) return LayoutReply::Improvement;
  return ReadNormalReply(scr);
}

}  // namespace mesa
