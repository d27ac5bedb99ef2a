// Drawings of the layout just shown, in building units, for pasting into a report: the building's
// outline (BuildingLength x BuildingWidth), the band boundaries, every placed department's
// rectangle with its number and name, and the layout score. Also the writer behind --svg.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "core/planner.h"
#include "files/output_folder.h"

namespace mesa {

// A department's rectangle in building units. x runs along the building's length from its left
// side, y across its width from its top side (band 1 at the top, as on the screen; the planner's
// own y, measured from the bottom side, is BuildingWidth - y).
struct UnitRect {
  int Dept = 0;
  int Band = 0;
  float X = 0;
  float Y = 0;
  float Width = 0;
  float Height = 0;
};

// The rectangles of the placed departments of the current layout, in the display's order (band
// by band, zone by zone, left place first; bands of area 0 left out). They come from the band
// values of the last display: the height is the band's BandDepth, and the width is the
// department's share of its band's area (DeptArea / BandArea) times BuildingLength, so each
// rectangle's area is the department's area. The screen truncates the same widths to whole
// pixels, so its rectangles end up to a pixel short per department.
// REQUIRES: the layout display has just computed the band values of the current layout.
std::vector<UnitRect> LayoutRectsInUnits(const Planner& p);

// `text` made safe as XML character data and attribute values: & < > " ' as entity references,
// control characters as "?", bytes that are not UTF-8 taken as Latin-1 and written as character
// references, so that a name typed on any code page still gives a well-formed file.
std::string XmlText(std::string_view text);

// The SVG document of the layout just shown: a viewBox in building units with a margin for the
// texts, the outline, the two band lines, one group per department (class "dept", attribute
// data-dept) holding its rectangle, number and name, the header of the review ("LAYOUT n") or
// the improvement ("ITERATION n") when one was shown, and "LAYOUT SCORE" with the score as the
// screen prints it. REQUIRES: as LayoutRectsInUnits.
std::string FormatLayoutSvg(const Planner& p);

// --svg DIR: writes DIR/layout-K.svg for every layout the display shows, K counting the layouts
// shown during the run from 1 (the table pass shows several without reading an answer, so the
// transcript's frame numbers would not tell them apart).
class LayoutSvgWriter {
 public:
  // Creates the folder when it is missing. Throws SessionEnd (status 2) naming the folder and the
  // reason when it cannot be made, is not a folder or cannot be written.
  explicit LayoutSvgWriter(std::filesystem::path dir);

  // Writes the drawing of the layout `p` has just shown. A drawing is a record of the session,
  // not part of it: a file that cannot be written is reported once on `err`, no further drawings
  // are written and the session goes on.
  void Write(const Planner& p, std::ostream& err);

  // Layouts shown so far (the K of the last file).
  int Shown() const { return shown_; }
  bool Writing() const { return writing_; }

 private:
  OutputFolder folder_;
  int shown_ = 0;
  bool writing_ = true;
};

}  // namespace mesa
