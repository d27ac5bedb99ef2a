#include "dialogue/building_shape.h"

#include <cmath>
#include <string>

#include "base/number_format.h"
#include "dialogue/asking.h"
#include "screen/screen.h"

namespace mesa {

namespace {

struct ShapeLabel {
  const char* Text;
  int Row, Col;
};

// Each outline is drawn from its top left corner; the label above it is its length, the one to
// its right its width.
struct ShapePicture {
  float PenX, PenY;
  const char* Commands;
  ShapeLabel Labels[3];
};

constexpr ShapePicture ShapePictures[5] = {
    {50, 20, "R90 D30 L90 U30", {{"1.35", 2, 11}, {"1", 5, 20}, {"SEL. 1", 8, 11}}},
    {50, 90, "R131 D30 L131 U30", {{"2", 11, 15}, {"1", 14, 25}, {"SEL. 2", 17, 13}}},
    {250, 20, "R66 D30 L66 U30", {{"1", 2, 36}, {"1", 5, 42}, {"SEL. 3", 8, 33}}},
    {250, 90, "R66 D60 L66 U60", {{"1", 11, 36}, {"2", 15, 42}, {"SEL. 4", 20, 34}}},
    {400, 58, "R95 D50 L95 U 50", {{"SEL.5", 15, 55}, {"L", 7, 57}, {"W", 11, 64}}},
};



}  // namespace

void DrawBuildingShapes(Screen& scr) {
  for (const ShapePicture& shape : ShapePictures) {
    scr.PenTo(shape.PenX, shape.PenY);
    scr.Draw(shape.Commands);
    for (const ShapeLabel& label : shape.Labels) scr.PrintAt(label.Row, label.Col, label.Text, false);
  }
}

namespace {

bool IsPositive(float v) { return v > 0; }

// The custom shape: a length and a width, each positive, whose ratio keeps the outline at least a
// pixel wide and high.
void AskCustomShape(Building& b, Screen& scr) {
  scr.Cls();
  for (;;) {
    const float length = AskNumberUntil(scr, 1, 1, "LENGTH ", true, 80, IsPositive,
                                        "THE LENGTH MUST BE A POSITIVE NUMBER");
    const float width = AskNumberUntil(scr, 2, 1, "WIDTH ", true, 80, IsPositive,
                                       "THE WIDTH MUST BE A POSITIVE NUMBER");
    const float ratio = length / width;
    if (IsDrawableCustomRatio(ratio)) {
      ApplyCustomRatio(b, length, width);
      // The menu's length and width will differ from the numbers typed: say so before it shows.
      scr.Message("ONLY THE RATIO " + PlainNumber(b.LWRatio) +
                  " IS KEPT: LENGTH AND WIDTH FOLLOW FROM THE TOTAL AREA");
      return;
    }
    BlankAt(scr, 1, 1, 80);
    BlankAt(scr, 2, 1, 80);
    scr.Message(std::string("LENGTH / WIDTH MUST BE FROM ") + CustomRatioRange + " FOR AN OUTLINE TO DRAW");
  }
}

}  // namespace

void SelectBuildingShape(Planner& p, Screen& scr) {
  Building& b = p.Bldg;
  DrawBuildingShapes(scr);
  scr.Locate(23, 1);
  b.LWShape = scr.AskNumber("SELECT DESIRED L/W RATIO (1,2,3,4,5) ");
  // Only an exact 1 to 4 picks a fixed shape; any other number (1.5, 0, 6) is the custom one.
  const float reply = b.LWShape;
  if (reply == 1 || reply == 2 || reply == 3 || reply == 4)
    ApplyFixedShape(b, static_cast<int>(reply));
  else
    AskCustomShape(b, scr);

  if (p.MenuReturnFlag == 1) return;
  UpdateBuildingSize(p.Prob, p.Bldg);
  SetStandardTextScreen(scr);
  scr.Locate(5, 3);
  p.Prob.ProdInfoSupplied = 0;
}

}  // namespace mesa
