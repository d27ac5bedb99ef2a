/*
 * Turns a solved run into an SVG picture and into text lines saying how many items bring the
 * production rate near its limit. PlotSvg scans the curve for its largest finite figures, sizes
 * one Panel per graph from them, and appends frame, marks and curve to one string; later elements
 * are painted over earlier ones, so the order of the appends is also the stacking order. Both
 * RateReachLine overloads rest on SmallestItemsReaching, and the longer one solves a wider copy of
 * the network when the run's curve falls short. The model and the figures are only read, and no
 * state is kept between calls.
 */
#include "io/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace torv {

// The curve is indexed by n itself, so entry 0 is not read and 0 is free to mean "none". The scan
// goes upwards and stops at the first hit. With a limit of 60 and percent 90 the target is 54, and
// the first n whose rate is 54 or more is returned.
int32_t SmallestItemsReaching(const RunFigures& f, int32_t percent) {
  const double target = percent / 100.0 * static_cast<double>(f.LimitProductionRate);
  for (int32_t n = 1; n <= f.CurveLength; ++n)
    if (static_cast<double>(f.Curve[static_cast<size_t>(n)].Rate) >= target) return n;
  return 0;
}

namespace {

// The format must take exactly one double. Text beyond 63 characters is cut off, but the largest
// single precision figure with three decimals needs only 43.
std::string Format(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

std::string Rate3(double v) { return Format("%.3f", v); }

// Length of the well-formed UTF-8 sequence at s[i], 0 when it is not one.
size_t Utf8Length(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14,
  // so three; 0xF0 >> 3 is 30, so four. A continuation byte such as 0x80 fits none of these and
  // gives 0.
  const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  // A sequence cut off by the end of the string is rejected here, before the loop could read past
  // it.
  if (len == 0 || i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return 0;
  return len;
}

// Text for an SVG element or attribute: the five XML specials escaped, control characters (not
// allowed in XML 1.0) dropped, and a byte that is not UTF-8 shown as '?', so that any deck title
// gives a well-formed document.
std::string Escaped(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    const size_t len = Utf8Length(s, i);
    if (len == 0) {
      out += '?';
      // Only the one bad byte is skipped, so a good character after it survives: 0xC3 followed by
      // 'a' becomes "?a".
      ++i;
      continue;
    }
    // Longer sequences are copied whole, since their bytes are all 0x80 or above and cannot be one
    // of the characters escaped below.
    if (len > 1) {
      out.append(s, i, len);
      i += len;
      continue;
    }
    ++i;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
  return out;
}

// Only trailing blanks go; leading ones stay. A string of nothing but blanks has no last
// non-blank, and gives an empty string.
std::string Trimmed(const std::string& s) {
  const size_t last = s.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : s.substr(0, last + 1);
}

// A tick step of 1, 2 or 5 times a power of ten giving about five intervals up to top.
double TickStep(double top) {
  // Written as a negated test so that NaN also takes this way out; the logarithm below needs a
  // positive number.
  if (!(top > 0.0)) return 1.0;
  const double raw = top / 5.0;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double m = raw / power;
  // The step is rounded up, so there are at most about five intervals. For top = 13, raw is 2.6,
  // power is 1 and m is 2.6, which gives a step of 5; for top = 40, m is 8 and the step is 10.
  return (m <= 1.0 ? 1.0 : m <= 2.0 ? 2.0 : m <= 5.0 ? 5.0 : 10.0) * power;
}

// Pixel frame of one panel and its value ranges (both axes start at 0).
struct Panel {
  double Left, Top, Width, Height;
  double MaxX, MaxY, StepX, StepY;
  double X(double v) const { return Left + v / MaxX * Width; }
  // SVG y grows downwards, so value 0 lands on the bottom edge, Top + Height, and MaxY on Top.
  double Y(double v) const { return Top + Height - v / MaxY * Height; }
};

// headroom: the share of the largest value left free above it (room for labels).
Panel MakePanel(double top, int32_t maxN, double maxValue, double headroom) {
  Panel p{90, top, 520, 210, 0, 0, 0, 0};
  // Items are whole, so the step is at least 1: two items alone would give 0.5 and label half
  // items.
  p.StepX = std::max(1.0, TickStep(maxN));
  // The range is rounded up to a whole number of steps so that the last tick falls on the frame:
  // 13 items with a step of 5 give an axis to 15.
  p.MaxX = std::ceil(maxN / p.StepX) * p.StepX;
  // Figures beyond single precision (the report shows asterisks) are left out of the scale.
  if (!(maxValue > 0.0) || !std::isfinite(maxValue)) maxValue = 1.0;
  // A largest value of 50 with headroom 1.3 asks for 65, which gives a step of 20 and an axis up
  // to 80.
  p.StepY = TickStep(maxValue * headroom);
  p.MaxY = std::ceil(maxValue * headroom / p.StepY) * p.StepY;
  return p;
}

std::string Px(double v) { return Format("%.1f", v); }

// yLabel goes into the markup unescaped, so callers must pass text free of XML specials.
void Axes(std::string& svg, const Panel& p, const std::string& yLabel) {
  svg += "  <rect x=\"" + Px(p.Left) + "\" y=\"" + Px(p.Top) + "\" width=\"" + Px(p.Width) + "\" height=\"" +
         Px(p.Height) + "\" fill=\"none\" stroke=\"#444\"/>\n";
  // The quotient is whole by construction but may come out a hair off in floating point, so it is
  // rounded, not truncated, or the last tick could be lost.
  const int32_t xs = static_cast<int32_t>(std::lround(p.MaxX / p.StepX));
  for (int32_t i = 0; i <= xs; ++i) {
    const double v = i * p.StepX;
    const std::string x = Px(p.X(v));
    svg += "  <line x1=\"" + x + "\" y1=\"" + Px(p.Top + p.Height) + "\" x2=\"" + x + "\" y2=\"" +
           Px(p.Top + p.Height + 5) + "\" stroke=\"#444\"/>\n";
    svg += "  <text x=\"" + x + "\" y=\"" + Px(p.Top + p.Height + 18) + "\" text-anchor=\"middle\">" +
           Format("%g", v) + "</text>\n";
  }
  const int32_t ys = static_cast<int32_t>(std::lround(p.MaxY / p.StepY));
  for (int32_t i = 0; i <= ys; ++i) {
    const double v = i * p.StepY;
    const std::string y = Px(p.Y(v));
    svg += "  <line x1=\"" + Px(p.Left) + "\" y1=\"" + y + "\" x2=\"" + Px(p.Left + p.Width) + "\" y2=\"" + y +
           "\" stroke=\"#ddd\"/>\n";
    svg += "  <text x=\"" + Px(p.Left - 8) + "\" y=\"" + Px(p.Y(v) + 4) + "\" text-anchor=\"end\">" +
           Format("%g", v) + "</text>\n";
  }
  svg += "  <text x=\"" + Px(p.Left + p.Width / 2) + "\" y=\"" + Px(p.Top + p.Height + 38) +
         "\" text-anchor=\"middle\">number of items in system, n</text>\n";
  // The same point serves as text anchor and as centre of rotation, so the label turns in place.
  const std::string cx = Px(p.Left - 55);
  const std::string cy = Px(p.Top + p.Height / 2);
  svg += "  <text x=\"" + cx + "\" y=\"" + cy + "\" text-anchor=\"middle\" transform=\"rotate(-90 " + cx + " " + cy +
         ")\">" + yLabel + "</text>\n";
}

// One curve: a polyline and a marker per n whose tooltip gives the exact figure.
void Curve(std::string& svg, const Panel& p, const RunFigures& f, bool rate) {
  const char* cls = rate ? "rate" : "time";
  const char* colour = rate ? "#1f5fa8" : "#b5471b";
  std::string points;
  std::string markers;
  for (int32_t n = 1; n <= f.CurveLength; ++n) {
    const FunctionsRow& r = f.Curve[static_cast<size_t>(n)];
    const double v = rate ? r.Rate : r.Time;
    // A figure that is not finite has no place on the panel; the polyline then joins its
    // neighbours directly across the gap.
    if (!std::isfinite(v)) continue;
    const std::string x = Px(p.X(n));
    const std::string y = Px(p.Y(v));
    if (!points.empty()) points += ' ';
    points += x + "," + y;
    markers += "  <circle class=\"" + std::string(cls) + "\" cx=\"" + x + "\" cy=\"" + y + "\" r=\"3\" fill=\"" +
               colour + "\"><title>n = " + std::to_string(n) + ": " + Rate3(v) +
               (rate ? " items per hour" : " minutes") + "</title></circle>\n";
  }
  svg += "  <polyline class=\"" + std::string(cls) + "\" fill=\"none\" stroke=\"" + colour +
         "\" stroke-width=\"2\" points=\"" + points + "\"/>\n";
  // The markers follow the line so that they lie on top of it and the pointer reaches their
  // tooltips.
  svg += markers;
}

void ItemCountMark(std::string& svg, const Panel& p, int32_t n) {
  const std::string x = Px(p.X(n));
  svg += "  <line class=\"items\" x1=\"" + x + "\" y1=\"" + Px(p.Top) + "\" x2=\"" + x + "\" y2=\"" +
         Px(p.Top + p.Height) + "\" stroke=\"#888\" stroke-dasharray=\"2 3\"/>\n";
  svg += "  <text x=\"" + Px(p.X(n) + 4) + "\" y=\"" + Px(p.Top + 14) + "\" fill=\"#555\">N = " + std::to_string(n) +
         "</text>\n";
}

}  // namespace

std::string RateReachLine(const RunFigures& f, int32_t percent) {
  // Without this test a limit of zero would count as reached at n = 1, because the target would be
  // zero as well.
  if (!std::isfinite(f.LimitProductionRate) || !(f.LimitProductionRate > 0.0f))
    return std::to_string(percent) +
           " % of the asymptotic production rate: not known, the rate is beyond single precision";
  const std::string share = std::to_string(percent) + " % of the asymptotic production rate (" +
                            Rate3(percent / 100.0 * f.LimitProductionRate) + " of " +
                            Rate3(f.LimitProductionRate) + " items per hour)";
  const int32_t n = SmallestItemsReaching(f, percent);
  // The overload below cuts its line at the words ": not reached", so the wording here and the
  // search there must change together.
  if (n == 0) return share + ": not reached by any n = 1.." + std::to_string(f.CurveLength);
  return share + ": reached with n = " + std::to_string(n) + " items";
}

std::string RateReachLine(const Model& m, const RunFigures& f, int32_t percent) {
  // The short line is the answer unless a wider search can help: the limit must be usable, the
  // share not yet reached, and the curve shorter than the largest population.
  std::string line = RateReachLine(f, percent);
  if (!std::isfinite(f.LimitProductionRate) || !(f.LimitProductionRate > 0.0f) ||
      SmallestItemsReaching(f, percent) != 0 || f.CurveLength >= MaxPopulationIndex)
    return line;
  // A copy is widened and solved, so the network of the run keeps its own size and results.
  NormConstTable wide = m.Network;
  wide.MaxN = MaxPopulationIndex;
  SolveNetwork(wide);
  const std::string share = line.substr(0, line.find(": not reached"));
  if (wide.Status != SolveStatus::Ok) return line;
  const double vf = m.StationAt(m.TransportStation()).VisitFrequency;
  // This is the same target as in SmallestItemsReaching, so both searches apply one threshold. The
  // scan then starts just after the curve, whose entries have already failed it.
  const double target = percent / 100.0 * static_cast<double>(f.LimitProductionRate);
  for (int32_t n = f.CurveLength + 1; n <= wide.MaxN; ++n) {
    // The same formula and rounding as the rows of the functions-of-n table.
    const float rate = static_cast<float>(wide.Ratio(n) * vf * 60.0);
    if (static_cast<double>(rate) >= target)
      return share + ": reached with n = " + std::to_string(n) + " items, beyond the 1.." +
             std::to_string(f.CurveLength) + " of the report";
  }
  return share + ": not reached by any n = 1.." + std::to_string(wide.MaxN);
}

std::string PlotSvg(const Model& m, const RunFigures& f) {
  const bool limitKnown = std::isfinite(f.LimitProductionRate);
  // The limit takes part in the scale so that the dashed line falls inside the frame; when it is
  // not finite, the curve alone sets the scale.
  double maxRate = limitKnown ? f.LimitProductionRate : 0.0;
  double maxTime = 0.0;
  for (int32_t n = 1; n <= f.CurveLength; ++n) {
    const FunctionsRow& r = f.Curve[static_cast<size_t>(n)];
    if (std::isfinite(r.Rate)) maxRate = std::max(maxRate, static_cast<double>(r.Rate));
    if (std::isfinite(r.Time)) maxTime = std::max(maxTime, static_cast<double>(r.Time));
  }
  // The rate curve stays below its asymptote, so the two labels go above the dashed line.
  const Panel rate = MakePanel(80, f.CurveLength, maxRate, 1.3);
  // Both panels get the same number of items, hence the same horizontal scale. The upper frame
  // ends at 80 + 210 = 290 and its axis title at 328, clear of this one at 390.
  const Panel time = MakePanel(390, f.CurveLength, maxTime, 1.05);

  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string height = std::to_string(RunPlotHeight);
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"" + height + "\" viewBox=\"0 0 720 " +
         height + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "  <rect width=\"720\" height=\"" + height + "\" fill=\"white\"/>\n";
  svg += "  <text x=\"360\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">Production rate and average time in "
         "system against the number of items</text>\n";
  svg += "  <text x=\"360\" y=\"44\" text-anchor=\"middle\">" + Escaped(Trimmed(m.DeckTitle)) + "</text>\n";

  Axes(svg, rate, "production rate (items per hour)");
  // With no limit to draw, the two labels still need a place: 30 below the top edge puts them at 8
  // and 24 inside the frame.
  const double asymptote = limitKnown ? rate.Y(f.LimitProductionRate) : rate.Top + 30;
  if (limitKnown)
    svg += "  <line class=\"asymptote\" x1=\"" + Px(rate.Left) + "\" y1=\"" + Px(asymptote) + "\" x2=\"" +
         Px(rate.Left + rate.Width) + "\" y2=\"" + Px(asymptote) +
         "\" stroke=\"#2a8a3a\" stroke-dasharray=\"6 4\"/>\n";
  const Station& b = m.StationAt(m.BottleneckStation);
  svg += "  <text class=\"asymptote\" x=\"" + Px(rate.Left + rate.Width - 4) + "\" y=\"" + Px(asymptote - 22) +
         "\" text-anchor=\"end\" fill=\"#2a8a3a\">asymptotic rate " +
         (limitKnown ? Rate3(f.LimitProductionRate) + " items per hour" : std::string("beyond single precision")) +
         "</text>\n";
  // The station name is deck text and is escaped like the title. At the 1.3 headroom at least 48
  // pixels are free above the dashed line, enough for both labels.
  svg += "  <text class=\"bottleneck\" x=\"" + Px(rate.Left + rate.Width - 4) + "\" y=\"" + Px(asymptote - 6) +
         "\" text-anchor=\"end\" fill=\"#2a8a3a\">bottleneck: station " + std::to_string(m.BottleneckStation) + " " +
         Escaped(b.Name) + " (" + Rate3(m.PeakServerWorkload) +
         " min of work per operation and server)</text>\n";
  // Drawn before the curve, so that the curve and its markers stay on top of the dashed mark.
  ItemCountMark(svg, rate, m.ItemCount);
  Curve(svg, rate, f, true);

  Axes(svg, time, "average time in system (minutes)");
  ItemCountMark(svg, time, m.ItemCount);
  Curve(svg, time, f, false);
  svg += "</svg>\n";
  return svg;
}

}  // namespace torv
