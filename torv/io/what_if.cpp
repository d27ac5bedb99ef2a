/*
 * Turns the results of sweeps and design searches into tables, CSV, JSON and SVG, reads the design
 * file that poses a search, and writes a configuration back into a deck. ReadDesignFile fills a
 * DesignProblem whose Stations slots follow the model's 1-based numbering, with vehicles at
 * TransportStation(); the design writers read the same slots to know what was chosen. Results come
 * in by const reference and go out as strings or JSON, so the functions share no mutable state.
 * The plot functions return complete svg elements whose opening characters StackedSvg relies on.
 */
#include "io/what_if.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "io/json.h"

namespace torv {
namespace {

// Shortest digits that read back to the same float; empty for a figure beyond single precision.
std::string FloatText(float v) {
  // Without this test to_chars would write "inf" or "nan", which a CSV reader may not take as a
  // number.
  if (!std::isfinite(v)) return "";
  char buffer[32];
  const auto [ptr, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return error == std::errc() ? std::string(buffer, ptr) : std::string();
}

// Shortest digits that read back to the same double. A float widened to double shows its binary
// error here (0.1f gives 0.10000000149011612), so single-precision figures go through FloatText or
// Fixed instead. The longest such text has 24 characters and fits the buffer.
std::string DoubleText(double v) {
  char buffer[32];
  const auto [ptr, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return error == std::errc() ? std::string(buffer, ptr) : std::string();
}

// JSON has no infinity or NaN, so such a figure becomes null and its key stays in the object.
nlohmann::ordered_json FloatJson(float v) {
  if (!std::isfinite(v)) return nullptr;
  return FloatForJson(v);
}

// The blanks around the deck's name are trimmed, so tables, CSV headings and JSON keys show the
// same text for a station.
std::string StationName(const Model& m, int32_t i) { return ShownName(WholeName(m.StationAt(i))); }

// A fixed number of decimals, unlike DoubleText. The largest float has 39 digits before the point,
// so with 4 decimals it takes 44 characters and fits; snprintf would cut a longer text at 63.
std::string Fixed(double v, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

// Right-aligns by adding blanks in front. A text longer than width is kept whole, so a column may
// be pushed out but no digit is lost.
std::string Padded(const std::string& s, size_t width) { return s.size() >= width ? s : std::string(width - s.size(), ' ') + s; }

}  // namespace

// Trims blanks at both ends and keeps those inside: "  MILL 2  " has first 2 and last 7, so 6
// characters are taken from position 2. A name of blanks alone gives an empty string, and the
// early return keeps npos out of the subtraction.
std::string ShownName(const std::string& name) {
  size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const size_t last = name.find_last_not_of(' ');
  return name.substr(first, last - first + 1);
}

// One line per point, in the order given. Values of a point must have an entry for each axis, in
// the order of axes.
std::string SweepTable(const Model& m, const std::vector<SweepAxis>& axes, const std::vector<SweepPoint>& points) {
  std::string text = "Sweep: " + std::to_string(points.size()) + " point" + (points.size() == 1 ? "" : "s") + "\n";
  std::vector<size_t> widths;
  std::string heading;
  for (const SweepAxis& a : axes) {
    // At least 8 columns, or the full heading when that is longer; the rows reuse these widths to
    // stay under their headings.
    widths.push_back(std::max<size_t>(a.Written.size(), 8));
    heading += Padded(a.Written, widths.back()) + "  ";
  }
  text += heading + "items/hour  min in system  bottleneck\n";
  for (const SweepPoint& p : points) {
    std::string line;
    for (size_t a = 0; a < axes.size(); ++a) line += Padded(DoubleText(p.Values[a]), widths[a]) + "  ";
    // The axis values are already in the line, so the reader sees which point failed; its result
    // fields are not read.
    if (!p.Solved) {
      text += line + "(this point's network cannot be solved)\n";
      continue;
    }
    // The widths 10 and 13 are the lengths of the headings "items/hour" and "min in system". A
    // figure that is not finite shows as an asterisk.
    line += Padded(std::isfinite(p.ProductionRate) ? Fixed(p.ProductionRate, 4) : "*", 10) + "  ";
    line += Padded(std::isfinite(p.TimeInSystem) ? Fixed(p.TimeInSystem, 3) : "*", 13) + "  ";
    text += line + StationName(m, p.Bottleneck) + "\n";
  }
  return text;
}

// The header has one column per axis, three results, then a utilization per station up to and
// including transport. Rows must keep the same count and order.
std::string SweepCsv(const Model& m, const std::vector<SweepAxis>& axes, const std::vector<SweepPoint>& points) {
  std::string text;
  for (const SweepAxis& a : axes) text += a.Written + ",";
  text += "production_rate_items_per_hour,time_in_system_min,bottleneck";
  for (int32_t i = 1; i <= m.TransportStation(); ++i) text += ",utilization:" + StationName(m, i);
  text += "\n";
  for (const SweepPoint& p : points) {
    for (size_t a = 0; a < axes.size(); ++a) text += DoubleText(p.Values[a]) + ",";
    // The figures are written with all their digits, not rounded as in the table, so a program
    // reading them gets the same floats.
    if (p.Solved) {
      text += FloatText(p.ProductionRate) + "," + FloatText(p.TimeInSystem) + "," + StationName(m, p.Bottleneck);
      for (int32_t i = 1; i <= m.TransportStation(); ++i) text += "," + FloatText(p.Utilization[static_cast<size_t>(i)]);
    } else {
      // Empty cells keep an unsolved row as long as the others. With one axis and two stations the
      // row is "4,", then two commas, then two more: five commas, six cells, as in the header.
      text += ",,";
      for (int32_t i = 1; i <= m.TransportStation(); ++i) text += ",";
    }
    text += "\n";
  }
  return text;
}

// The ordered type keeps keys in the order of insertion, so the output is laid out as written
// here. An unsolved point has its values and "solved": false, and no result keys.
nlohmann::ordered_json SweepJson(const Model& m, const std::vector<SweepAxis>& axes,
                                 const std::vector<SweepPoint>& points) {
  nlohmann::ordered_json sweep;
  sweep["parameters"] = nlohmann::ordered_json::array();
  for (const SweepAxis& a : axes) sweep["parameters"].push_back(a.Written);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const SweepPoint& p : points) {
    nlohmann::ordered_json point;
    for (size_t a = 0; a < axes.size(); ++a) point["values"][axes[a].Written] = p.Values[a];
    point["solved"] = p.Solved;
    if (p.Solved) {
      point["production_rate_items_per_hour"] = FloatJson(p.ProductionRate);
      point["time_in_system_min"] = FloatJson(p.TimeInSystem);
      point["bottleneck"] = StationName(m, p.Bottleneck);
      for (int32_t i = 1; i <= m.TransportStation(); ++i)
        point["utilization"][StationName(m, i)] = FloatJson(p.Utilization[static_cast<size_t>(i)]);
      // Set to an empty object first, so that the key is an object even if the loop adds nothing.
      point["rate_by_type_items_per_hour"] = nlohmann::ordered_json::object();
      for (int32_t k = 1; k <= m.ProductTypeCount; ++k)
        point["rate_by_type_items_per_hour"][ShownName(WholeName(m.ProductAt(k)))] =
            FloatJson(p.TypeRate[static_cast<size_t>(k)]);
    }
    list.push_back(std::move(point));
  }
  sweep["points"] = std::move(list);
  return sweep;
}

// ---- The design file ------------------------------------------------------------------------

namespace {

// Thrown by the checks below and caught in ReadDesignFile, which puts the file's label in front.
// The where part is a slash-separated path to the offending value, such as /pallets/cost.
struct Refusal {
  std::string where;
  std::string reason;
};

using Json = nlohmann::json;

// A number as the file gives it: a JSON number, finite.
bool Number(const Json& v, double& out) {
  // A number in quotes is refused, not converted. On a value that is not finite out has already
  // been written, so callers must look at the result first.
  if (!v.is_number()) return false;
  out = v.get<double>();
  return std::isfinite(out);
}

// Zero is allowed: a free server or pallet is a valid choice.
void Cost(const Json& v, const std::string& where, double& out) {
  if (!Number(v, out) || out < 0) throw Refusal{where, "must be a cost of 0 or more"};
}

// The range is tested on the double before the cast, because converting a double outside int32_t
// is undefined. 3.0 passes as 3, while 2.5 and 0 are refused.
void Whole(const Json& v, const std::string& where, int32_t most, int32_t& out) {
  double d = 0;
  if (!Number(v, d) || d != std::floor(d) || d < 1 || d > most)
    throw Refusal{where, "must be a whole number from 1 to " + std::to_string(most)};
  out = static_cast<int32_t>(d);
}

// Every key of an object is one of the known ones.
void KnownKeys(const Json& object, const std::string& where, std::initializer_list<const char*> known) {
  // Also guards the walk over keys below and the later lookups in Required, which need an object.
  // The root has an empty path and is shown as "/".
  if (!object.is_object()) throw Refusal{where.empty() ? "/" : where, "must be an object"};
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool found = false;
    for (const char* k : known) found = found || it.key() == k;
    if (!found) throw Refusal{where + "/" + it.key(), "unknown key"};
  }
}

// The reference points into the parsed document and is valid while that lives. A key present with
// null counts as found here and is refused by the value check that follows.
const Json& Required(const Json& object, const std::string& where, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) throw Refusal{where + "/" + key, "is missing"};
  return *it;
}

}  // namespace

// Returns an empty string on success, otherwise one message naming the first problem met. The
// problem is reset at the start and filled as the checks pass, so after a message it may be half
// filled and must not be used.
std::string ReadDesignFile(std::string_view text, const std::string& label, const Model& m, DesignProblem& problem) {
  problem = DesignProblem{};
  Json doc;
  try {
    doc = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    return label + ": not a JSON document: " + e.what();
  }
  try {
    // Unknown keys are refused before anything is read, so a misspelt optional key such as
    // "vehicle" gives a message instead of being passed over.
    KnownKeys(doc, "", {"target_rate_items_per_hour", "pallets", "vehicles", "stations"});
    double target = 0;
    // The target must be above 0, unlike a cost; without one there is nothing to search for.
    if (!Number(Required(doc, "", "target_rate_items_per_hour"), target) || !(target > 0))
      throw Refusal{"/target_rate_items_per_hour", "must be a positive number of items per hour"};
    problem.TargetRate = target;
    if (const auto p = doc.find("pallets"); p != doc.end()) {
      KnownKeys(*p, "/pallets", {"cost", "max"});
      problem.PalletsChosen = true;
      Cost(Required(*p, "/pallets", "cost"), "/pallets/cost", problem.PalletCost);
      Whole(Required(*p, "/pallets", "max"), "/pallets/max", MaxPopulationIndex - 5, problem.MaxPallets);
    }
    // Vehicles are the servers of the transport station, so they use its slot in Stations rather
    // than fields of their own, and the writers find them there.
    if (const auto v = doc.find("vehicles"); v != doc.end()) {
      KnownKeys(*v, "/vehicles", {"cost", "max"});
      DesignChoice& c = problem.Stations[static_cast<size_t>(m.TransportStation())];
      c.Chosen = true;
      Cost(Required(*v, "/vehicles", "cost"), "/vehicles/cost", c.ServerCost);
      Whole(Required(*v, "/vehicles", "max"), "/vehicles/max", MaxDesignServers, c.MaxServers);
    }
    if (const auto s = doc.find("stations"); s != doc.end()) {
      if (!s->is_object()) throw Refusal{"/stations", "must be an object"};
      // A key is a workstation's name or its number. FindWorkstation answers with the index, 0 for
      // no match and a negative value for an ambiguous name; both must be refused before the index
      // is used.
      for (auto it = s->begin(); it != s->end(); ++it) {
        const std::string where = "/stations/" + it.key();
        const int32_t i = FindWorkstation(m, it.key());
        if (i < 0) throw Refusal{where, "several workstations have this name; give its number"};
        if (i == 0)
          throw Refusal{where, "no workstation of this name or number in the deck (it has " +
                                   std::to_string(m.StationCount) + ")"};
        DesignChoice& c = problem.Stations[static_cast<size_t>(i)];
        // Two different keys can mean one workstation, its name and its number for example; the
        // second would otherwise overwrite the costs and limit of the first.
        if (c.Chosen) throw Refusal{where, "names a workstation already named"};
        KnownKeys(it.value(), where, {"server_cost", "max_servers"});
        c.Chosen = true;
        Cost(Required(it.value(), where, "server_cost"), where + "/server_cost", c.ServerCost);
        Whole(Required(it.value(), where, "max_servers"), where + "/max_servers", MaxDesignServers, c.MaxServers);
      }
    }
  } catch (const Refusal& r) {
    return label + ": " + r.where + ": " + r.reason;
  }
  return "";
}

namespace {

// Lists what the problem left open, pallets first and vehicles last. With nothing chosen the
// configuration is the deck's own, and the text says so rather than being empty.
std::string ConfigurationText(const Model& m, const DesignProblem& problem, const DesignConfiguration& c) {
  std::string text;
  if (problem.PalletsChosen) text += "pallets " + std::to_string(c.Pallets);
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    if (!problem.Stations[static_cast<size_t>(i)].Chosen) continue;
    if (!text.empty()) text += ", ";
    const int32_t s = c.Servers[static_cast<size_t>(i)];
    text += i == m.TransportStation() ? "vehicles " + std::to_string(s)
                                      : StationName(m, i) + " " + std::to_string(s);
  }
  return text.empty() ? "the deck's" : text;
}

// Pallets and vehicles are written whether chosen or not, while "servers" holds just the chosen
// workstations and is an empty object when there are none.
nlohmann::ordered_json ConfigurationJson(const Model& m, const DesignProblem& problem, const DesignConfiguration& c) {
  nlohmann::ordered_json j;
  j["cost"] = c.Cost;
  j["production_rate_items_per_hour"] = FloatJson(c.Rate);
  j["pallets"] = c.Pallets;
  j["vehicles"] = c.Servers[static_cast<size_t>(m.TransportStation())];
  j["servers"] = nlohmann::ordered_json::object();
  for (int32_t i = 1; i <= m.StationCount; ++i)
    if (problem.Stations[static_cast<size_t>(i)].Chosen) j["servers"][StationName(m, i)] = c.Servers[static_cast<size_t>(i)];
  return j;
}

}  // namespace

std::string DesignText(const Model& m, const DesignProblem& problem, const DesignResult& r) {
  // The target goes through float to drop digits beyond single precision: 12.3456789 shows as
  // 12.345679.
  std::string text = "Design: the cheapest configuration reaching " + FloatText(static_cast<float>(problem.TargetRate)) +
                     " items per hour\n";
  // Best and the frontier are not read when nothing was found; the highest rate tells how far the
  // limits fall short.
  if (!r.Found) {
    return text + "  none within the limits: the highest rate they allow is " + Fixed(r.HighestRate, 4) +
           " items per hour\n";
  }
  text += "  configuration: " + ConfigurationText(m, problem, r.Best) + "\n";
  text += "  cost " + DoubleText(r.Best.Cost) + ", production rate " + Fixed(r.Best.Rate, 4) + " items per hour\n";
  if (r.ProvedCheapest) {
    text += "  proved cheapest";
  } else {
    // The part of the cost that might still be saved: a cost of 200 with a lower bound of 190
    // gives 5.00 %. A cost of 0 would divide by zero and cannot be beaten, so its gap is 0.
    const double gap = r.Best.Cost > 0 ? (r.Best.Cost - r.LowerBound) / r.Best.Cost * 100 : 0.0;
    text += "  not proved cheapest in the time given: no configuration costs less than " + DoubleText(r.LowerBound) +
            " (gap " + Fixed(gap, 2) + " %)";
  }
  text += "; " + std::to_string(r.ConfigurationsSolved) + " configurations solved\n";
  text += "Frontier (cost, items/hour, configuration): each faster than every cheaper one found\n";
  for (const DesignConfiguration& c : r.Frontier)
    text += Padded(DoubleText(c.Cost), 14) + "  " + Padded(Fixed(c.Rate, 4), 10) + "  " +
            ConfigurationText(m, problem, c) + "\n";
  return text;
}

// The "found" key tells which form follows: the highest rate when it is false, the best
// configuration and the frontier when it is true.
nlohmann::ordered_json DesignJson(const Model& m, const DesignProblem& problem, const DesignResult& r) {
  nlohmann::ordered_json j;
  j["found"] = r.Found;
  j["target_rate_items_per_hour"] = problem.TargetRate;
  if (!r.Found) {
    j["highest_rate_items_per_hour"] = FloatJson(r.HighestRate);
    j["configurations_solved"] = r.ConfigurationsSolved;
    return j;
  }
  j["proved_cheapest"] = r.ProvedCheapest;
  const nlohmann::ordered_json best = ConfigurationJson(m, problem, r.Best);
  // The best configuration's fields are copied into the top level, not nested, while frontier
  // entries keep the same fields as objects of their own.
  for (auto it = best.begin(); it != best.end(); ++it) j[it.key()] = *it;
  j["cost_lower_bound"] = r.LowerBound;
  j["configurations_solved"] = r.ConfigurationsSolved;
  j["frontier"] = nlohmann::ordered_json::array();
  for (const DesignConfiguration& c : r.Frontier) j["frontier"].push_back(ConfigurationJson(m, problem, c));
  return j;
}

namespace {

// Columns 6-10 of a record line, right-aligned, the rest of the line as it was.
void SetColumns6To10(std::string& line, int32_t value) {
  // The longest int32_t has 11 characters, so 16 are enough. The width 5 is a minimum: a value up
  // to 99999 fills exactly the five columns.
  char field[16];
  std::snprintf(field, sizeof field, "%5d", value);
  // A carriage return from a deck with CR LF line ends is set aside, so that padding a short line
  // goes before it and not after.
  const bool cr = !line.empty() && line.back() == '\r';
  if (cr) line.pop_back();
  // Columns 6 to 10 are positions 5 to 9, so the line needs 10 characters before replace may touch
  // them.
  if (line.size() < 10) line.resize(10, ' ');
  line.replace(5, 5, field);
  if (cr) line += '\r';
}

}  // namespace

// Returns the deck with the configuration's pallets, vehicles and servers put in. The records are
// found by position, so the deck must be the one m was read from; text outside the edited columns
// is carried over as it is.
std::string DesignDeck(std::string_view deck, const Model& m, const DesignConfiguration& c) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Equality is allowed so that a deck ending in a line feed yields a last empty line: "a\nb\n"
  // splits into "a", "b" and "", and joining them gives the same text back.
  while (start <= deck.size()) {
    const size_t end = deck.find('\n', start);
    lines.emplace_back(deck.substr(start, end == std::string_view::npos ? deck.npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Title, options, sizes, transport, then one record per workstation.
  if (lines.size() > 2) SetColumns6To10(lines[2], c.Pallets);
  // The transport record holds the vehicles, which Servers keeps under the transport station's
  // index.
  if (lines.size() > 3) SetColumns6To10(lines[3], c.Servers[static_cast<size_t>(m.TransportStation())]);
  // Workstation 1 is at lines[4], right after the transport record. The bound on lines.size()
  // stops the loop when the deck has fewer lines than stations.
  for (int32_t i = 1; i <= m.StationCount && static_cast<size_t>(3 + i) < lines.size(); ++i)
    SetColumns6To10(lines[static_cast<size_t>(3 + i)], c.Servers[static_cast<size_t>(i)]);
  std::string text;
  for (size_t k = 0; k < lines.size(); ++k) {
    text += lines[k];
    // Line feeds go between lines, not after the last, which mirrors the split above.
    if (k + 1 < lines.size()) text += '\n';
  }
  return text;
}

// ---- Pictures -------------------------------------------------------------------------------

namespace {

// StackedSvg gives the whole stacked picture this width, the first picture included.
constexpr int32_t PanelWidth = 720;
// Also the step from one stacked panel to the next.
constexpr int32_t PanelHeight = 400;
// The plot area runs from 80 to 660 across and from 60 to 330 down. The margins hold the title
// above, tick figures and axis label below, and the curve labels at the right.
constexpr double PlotLeft = 80, PlotTop = 60, PlotWidth = 580, PlotHeight = 270;
// The number of colours also limits how many curves SweepPlotSvg draws, so no two curves share
// one.
const char* const Colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b",
                               "#e377c2", "#17becf", "#7f7f7f", "#bcbd22"};

// For text placed in the SVG from axis names and titles. It goes through the input once, so the
// ampersands it writes are not escaped again.
std::string Escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A coordinate to a tenth of a pixel, which keeps the path data short.
std::string Px(double v) { return Fixed(v, 1); }

// Maps data to the plot area; a range of width 0 is widened so that it has a middle.
struct Frame {
  double x0, x1, y0, y1;
  double X(double x) const { return PlotLeft + (x - x0) / (x1 - x0) * PlotWidth; }
  // SVG counts y downwards, so the value is taken off the bottom edge: y0 lands at 330 and y1 at
  // 60.
  double Y(double y) const { return PlotTop + PlotHeight - (y - y0) / (y1 - y0) * PlotHeight; }
};

// The negated comparisons also catch NaN. The widening keeps X and Y from dividing by zero, so
// frames should be made here.
Frame MakeFrame(double x0, double x1, double y1) {
  if (!(x1 > x0)) x1 = x0 + 1;
  if (!(y1 > 0)) y1 = 1;
  // The vertical axis starts at 0 with a tenth of headroom: a top of 50 gives y1 = 55, and the
  // highest point lies near 84.5, clear of the frame at 60.
  return Frame{x0, x1, 0.0, y1 * 1.1};
}

// Draws the background, title, plot border, ticks and labels, and leaves the svg element open: the
// caller adds its curves and the closing tag.
std::string PanelStart(const std::string& title, const std::string& xLabel, const std::string& yLabel, const Frame& f) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(PanelWidth) + "\" height=\"" +
                    std::to_string(PanelHeight) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "  <rect width=\"" + std::to_string(PanelWidth) + "\" height=\"" + std::to_string(PanelHeight) +
         "\" fill=\"white\"/>\n";
  svg += "  <text x=\"360\" y=\"28\" text-anchor=\"middle\" font-size=\"15\">" + Escaped(title) + "</text>\n";
  svg += "  <rect x=\"" + Px(PlotLeft) + "\" y=\"" + Px(PlotTop) + "\" width=\"" + Px(PlotWidth) + "\" height=\"" +
         Px(PlotHeight) + "\" fill=\"none\" stroke=\"black\"/>\n";
  // Five ticks at the quarters of each range, both ends included.
  for (int32_t k = 0; k <= 4; ++k) {
    const double x = f.x0 + (f.x1 - f.x0) * k / 4, y = f.y1 * k / 4;
    // Rounding to three decimals keeps long fractions from a divided range out of the tick text.
    svg += "  <text x=\"" + Px(f.X(x)) + "\" y=\"" + Px(PlotTop + PlotHeight + 16) + "\" text-anchor=\"middle\">" +
           Escaped(DoubleText(std::round(x * 1000) / 1000)) + "</text>\n";
    svg += "  <text x=\"" + Px(PlotLeft - 6) + "\" y=\"" + Px(f.Y(y) + 4) + "\" text-anchor=\"end\">" + Fixed(y, 2) +
           "</text>\n";
  }
  svg += "  <text x=\"" + Px(PlotLeft + PlotWidth / 2) + "\" y=\"" + Px(PlotTop + PlotHeight + 36) +
         "\" text-anchor=\"middle\">" + Escaped(xLabel) + "</text>\n";
  svg += "  <text x=\"20\" y=\"" + Px(PlotTop + PlotHeight / 2) + "\" text-anchor=\"middle\" transform=\"rotate(-90 20 " +
         Px(PlotTop + PlotHeight / 2) + ")\">" + Escaped(yLabel) + "</text>\n";
  return svg;
}

}  // namespace

// Needs at least one axis, no axis without values, and points in full grid order with the last
// axis running fastest; the divisions and indexing below rest on that.
std::string SweepPlotSvg(const std::vector<SweepAxis>& axes, const std::vector<SweepPoint>& points) {
  const size_t n0 = axes[0].Values.size();
  const size_t n1 = axes.size() > 1 ? axes[1].Values.size() : 1;
  // How many points share one pair of values on the first two axes. Axes of 4, 3 and 2 values give
  // 24 points and a rest of 2.
  const size_t rest = points.size() / (n0 * n1);  // further axes at their first value
  const size_t curves = std::min<size_t>(n1, std::size(Colours));
  double x0 = INFINITY, x1 = -INFINITY, top = 0;
  for (const double v : axes[0].Values) x0 = std::min(x0, v), x1 = std::max(x1, v);
  for (const SweepPoint& p : points)
    if (p.Solved && std::isfinite(p.ProductionRate)) top = std::max(top, static_cast<double>(p.ProductionRate));
  const Frame f = MakeFrame(x0, x1, top);
  std::string svg = PanelStart("Production rate against " + axes[0].Written, axes[0].Written, "items per hour", f);
  for (size_t c = 0; c < curves; ++c) {
    std::string line;
    for (size_t i = 0; i < n0; ++i) {
      // With those sizes, i = 2 and c = 1 give (2 * 3 + 1) * 2 = 14, the first of the two points
      // with that pair.
      const SweepPoint& p = points[(i * n1 + c) * rest];
      // A point without a usable rate is left out, and the polyline joins its neighbours directly.
      if (!p.Solved || !std::isfinite(p.ProductionRate)) continue;
      line += Px(f.X(p.Values[0])) + "," + Px(f.Y(p.ProductionRate)) + " ";
    }
    svg += "  <polyline fill=\"none\" stroke=\"" + std::string(Colours[c]) + "\" stroke-width=\"2\" points=\"" + line +
           "\"/>\n";
    // With a single axis there is one curve and the title says it all; otherwise a label in the
    // curve's colour names its value of the second axis, 16 pixels below the one before.
    if (axes.size() > 1)
      svg += "  <text x=\"" + Px(PlotLeft + PlotWidth + 8) + "\" y=\"" + Px(PlotTop + 14 + 16 * c) + "\" fill=\"" +
             Colours[c] + "\">" + Escaped(axes[1].Written + " " + DoubleText(axes[1].Values[c])) + "</text>\n";
  }
  return svg + "</svg>\n";
}

std::string DesignPlotSvg(const DesignProblem& problem, const DesignResult& r) {
  // Starting from the target keeps its dashed line inside the plot even when every rate found lies
  // below it.
  double x0 = INFINITY, x1 = -INFINITY, top = problem.TargetRate;
  for (const DesignConfiguration& c : r.Frontier) {
    x0 = std::min(x0, c.Cost), x1 = std::max(x1, c.Cost);
    if (std::isfinite(c.Rate)) top = std::max(top, static_cast<double>(c.Rate));
  }
  const Frame f = MakeFrame(x0, x1, top);
  std::string svg = PanelStart("Cost against production rate: the frontier of the design search", "cost",
                               "items per hour", f);
  svg += "  <line x1=\"" + Px(PlotLeft) + "\" x2=\"" + Px(PlotLeft + PlotWidth) + "\" y1=\"" + Px(f.Y(problem.TargetRate)) +
         "\" y2=\"" + Px(f.Y(problem.TargetRate)) + "\" stroke=\"gray\" stroke-dasharray=\"6 4\"/>\n";
  svg += "  <text x=\"" + Px(PlotLeft + 4) + "\" y=\"" + Px(f.Y(problem.TargetRate) - 4) + "\" fill=\"gray\">target " +
         Fixed(problem.TargetRate, 3) + "</text>\n";
  std::string line;
  for (const DesignConfiguration& c : r.Frontier) {
    if (!std::isfinite(c.Rate)) continue;
    // The line joins the points in the order of Frontier, so that order decides its shape.
    line += Px(f.X(c.Cost)) + "," + Px(f.Y(c.Rate)) + " ";
    // Exact comparison marks a point as best when both figures equal those of Best, which has a
    // meaning only when Found is set.
    const bool best = r.Found && c.Cost == r.Best.Cost && c.Rate == r.Best.Rate;
    svg += "  <circle cx=\"" + Px(f.X(c.Cost)) + "\" cy=\"" + Px(f.Y(c.Rate)) + "\" r=\"" + (best ? "6" : "3") +
           "\" fill=\"" + (best ? "#d62728" : "#1f77b4") + "\"/>\n";
  }
  // Written after the circles, so it is painted over them. With a single point it draws nothing
  // and the circle alone shows.
  svg += "  <polyline fill=\"none\" stroke=\"#1f77b4\" points=\"" + line + "\"/>\n";
  return svg + "</svg>\n";
}

// The first picture must be firstHeight tall for the panels to clear it. With 500 and two panels
// the whole is 1300 high and the panels start at 500 and 900. Without panels the first picture is
// returned untouched.
std::string StackedSvg(const std::string& first, int32_t firstHeight, const std::vector<std::string>& panels) {
  if (panels.empty()) return first;
  const int32_t height = firstHeight + static_cast<int32_t>(panels.size()) * PanelHeight;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(PanelWidth) + "\" height=\"" +
         std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(PanelWidth) + " " + std::to_string(height) + "\">\n";
  // Each picture as a nested svg placed below the one before.
  auto place = [&](std::string doc, int32_t y) {
    // An XML declaration may stand only at the very start of a document, so a nested picture's own
    // is cut off; it is expected on a line by itself.
    if (doc.rfind("<?xml", 0) == 0) doc.erase(0, doc.find('\n') + 1);
    // Replaces the four characters "<svg" to add the offset, so the picture must begin with
    // exactly those and carry no y of its own, since an attribute may not appear twice.
    doc.replace(0, 4, "<svg y=\"" + std::to_string(y) + "\"");
    svg += doc;
  };
  place(first, 0);
  for (size_t k = 0; k < panels.size(); ++k) place(panels[k], firstHeight + static_cast<int32_t>(k) * PanelHeight);
  return svg + "</svg>\n";
}

}  // namespace torv
