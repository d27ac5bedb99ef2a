#include "batch/layout_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <utility>

#include "base/utf8.h"
#include "core/layout.h"
#include "base/number_format.h"
#include "files/text_file.h"

namespace mesa {

namespace {

// Widest side of the picture in the page, in CSS pixels; the other side follows the viewBox.
constexpr float PagePixels = 800;

// Shortest text that reads back as the same float; a value that is not finite (an empty
// building) is drawn at 0 so that the file stays valid SVG.
std::string Num(float v) {
  if (!std::isfinite(v)) v = 0;
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

struct Frame {
  float L, W;   // building length and width, building units
  float Unit;   // the picture's scale: the longer side; texts and strokes are sized from it
  float Font;   // size of the header and score texts
  float Stroke;
};

Frame FrameOf(const Planner& p) {
  Frame f{};
  f.L = std::isfinite(p.Bldg.BuildingLength) ? std::max(p.Bldg.BuildingLength, 0.0f) : 0;
  f.W = std::isfinite(p.Bldg.BuildingWidth) ? std::max(p.Bldg.BuildingWidth, 0.0f) : 0;
  f.Unit = std::max(f.L, f.W);
  if (!(f.Unit > 0)) f.Unit = 1;
  f.Font = f.Unit / 32;
  f.Stroke = f.Unit / 400;
  return f;
}

// A department's number and name, each as large as the rectangle allows (the name's glyphs are
// taken as 0.6 of the font size wide), centred in the rectangle.
void AppendDept(std::string& svg, const Planner& p, const UnitRect& r, const Frame& f) {
  const std::string& name = p.Prob.DeptName[r.Dept];
  const std::string number = std::to_string(r.Dept);
  const float cx = r.X + r.Width / 2;
  const float cy = r.Y + r.Height / 2;
  const float numberFont = std::min({f.Font * 1.4f, r.Height * 0.4f,
                                     r.Width * 0.8f / (0.6f * static_cast<float>(number.size()))});
  const float nameFont =
      name.empty() ? 0
                   : std::min({f.Font, r.Height * 0.25f,
                               r.Width * 0.9f / (0.6f * static_cast<float>(name.size()))});

  svg += "<g class=\"dept\" data-dept=\"" + number + "\" data-band=\"" + std::to_string(r.Band) + "\">\n";
  svg += "<title>" + number + " " + XmlText(name) + ", area " + PlainNumber(p.Prob.DeptArea[r.Dept]) +
         "</title>\n";
  svg += "<rect x=\"" + Num(r.X) + "\" y=\"" + Num(r.Y) + "\" width=\"" + Num(r.Width) + "\" height=\"" +
         Num(r.Height) + "\" fill=\"#eef2f7\" stroke=\"#000\" stroke-width=\"" + Num(f.Stroke) + "\"/>\n";
  svg += "<text class=\"number\" x=\"" + Num(cx) + "\" y=\"" + Num(cy) + "\" font-size=\"" + Num(numberFont) +
         "\" font-weight=\"bold\">" + number + "</text>\n";
  if (!name.empty())
    svg += "<text class=\"name\" x=\"" + Num(cx) + "\" y=\"" + Num(cy + numberFont * 0.5f + nameFont) +
           "\" font-size=\"" + Num(nameFont) + "\">" + XmlText(name) + "</text>\n";
  svg += "</g>\n";
}

}  // namespace

std::vector<UnitRect> LayoutRectsInUnits(const Planner& p) {
  const Geometry& g = p.Geom;
  const float length = p.Bldg.BuildingLength;
  std::vector<UnitRect> rects;
  rects.reserve(MaxDepts);
  float top = 0;
  for (int band = 1; band <= 3; ++band) {
    const float depth = g.BandDepth[band];
    if (g.BandArea[band] != 0) {
      float x = 0;
      for (int zone = 3 * band - 2; zone <= 3 * band; ++zone) {
        for (int side = SideLeft; side <= SideRight; ++side) {
          const int d = RoundIndex(PlaceSlot(p.Current, zone, side));
          if (d < 1 || d > MaxDepts) continue;
          // The share is formed first, as the display forms its pixel widths.
          const float width = (p.Prob.DeptArea[d] / g.BandArea[band]) * length;
          rects.push_back(UnitRect{d, band, x, top, width, depth});
          x = x + width;
        }
      }
    }
    top = top + depth;
  }
  return rects;
}

std::string XmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      switch (b) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += (b < 0x20 || b == 0x7F) ? '?' : static_cast<char>(b); break;
      }
      ++i;
      continue;
    }
    if (const std::size_t len = Utf8Length(text, i); len != 0) {
      out.append(text.substr(i, len));
      i += len;
      continue;
    }
    char ref[8];
    std::snprintf(ref, sizeof ref, "&#x%X;", b);
    out += ref;
    ++i;
  }
  return out;
}

std::string FormatLayoutSvg(const Planner& p) {
  const Frame f = FrameOf(p);
  const Geometry& g = p.Geom;
  // Room above the building for the header and the score, below it for the building's size.
  const float margin = f.Font;
  const float above = f.Font * 2.5f;
  const float below = f.Font * 2.5f;
  const float vbW = f.L + 2 * margin;
  const float vbH = f.W + above + below;
  const float scale = PagePixels / std::max(vbW, vbH);

  std::string svg;
  svg.reserve(4096);
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + Num(-margin) + " " + Num(-above) + " " +
         Num(vbW) + " " + Num(vbH) + "\" width=\"" + Num(std::round(vbW * scale)) + "\" height=\"" +
         Num(std::round(vbH * scale)) +
         "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\" text-anchor=\"middle\">\n";

  std::string header;
  if (p.ReviewMode != 0)
    header = "LAYOUT " + PlainNumber(p.ReviewEntry);
  else if (p.ImproveMode != 0)
    header = "ITERATION " + PlainNumber(p.ImproveIteration);
  const std::string score = Trimmed(UsingNumber("###.##", p.LScores.LayoutScore));
  svg += "<title>" + (header.empty() ? std::string() : header + ", ") + "layout score " + score + "</title>\n";
  svg += "<desc>Block layout in building units: length " + PlainNumber(f.L) + " along x, width " +
         PlainNumber(f.W) + " along y, y from the top side.</desc>\n";

  const float textY = -f.Font * 0.8f;
  if (!header.empty())
    svg += "<text class=\"header\" x=\"0\" y=\"" + Num(textY) + "\" font-size=\"" + Num(f.Font) +
           "\" text-anchor=\"start\">" + XmlText(header) + "</text>\n";
  svg += "<text class=\"score\" x=\"" + Num(f.L) + "\" y=\"" + Num(textY) + "\" font-size=\"" + Num(f.Font) +
         "\" text-anchor=\"end\">LAYOUT SCORE " + score + "</text>\n";

  for (const UnitRect& r : LayoutRectsInUnits(p)) AppendDept(svg, p, r, f);

  // Outline and band lines over the rectangles, so that they stay whole where a band's last
  // rectangle ends a rounding short of the right side.
  svg += "<rect class=\"outline\" x=\"0\" y=\"0\" width=\"" + Num(f.L) + "\" height=\"" + Num(f.W) +
         "\" fill=\"none\" stroke=\"#000\" stroke-width=\"" + Num(2 * f.Stroke) + "\"/>\n";
  const float line1 = g.BandDepth[1];
  const float line2 = g.BandDepth[1] + g.BandDepth[2];
  for (const float y : {line1, line2})
    svg += "<line class=\"band-line\" x1=\"0\" y1=\"" + Num(y) + "\" x2=\"" + Num(f.L) + "\" y2=\"" + Num(y) +
           "\" stroke=\"#000\" stroke-width=\"" + Num(2 * f.Stroke) + "\"/>\n";

  svg += "<text class=\"size\" x=\"" + Num(f.L / 2) + "\" y=\"" + Num(f.W + f.Font * 1.6f) + "\" font-size=\"" +
         Num(f.Font * 0.8f) + "\">LENGTH " + PlainNumber(f.L) + ", WIDTH " + PlainNumber(f.W) + "</text>\n";
  svg += "</svg>\n";
  return svg;
}

LayoutSvgWriter::LayoutSvgWriter(std::filesystem::path dir) : folder_(std::move(dir), "drawing folder") {}

void LayoutSvgWriter::Write(const Planner& p, std::ostream& err) {
  ++shown_;
  if (!writing_) return;
  const Status st = folder_.Replace("layout-" + std::to_string(shown_) + ".svg", FormatLayoutSvg(p));
  if (!st.Ok) {
    err << DiagnosticText("mesaform: " + st.Message) << "; no further drawings are written\n";
    writing_ = false;
  }
}

}  // namespace mesa
