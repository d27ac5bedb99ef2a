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
  if (!std::isfinite(v)) return "";
  char buffer[32];
  const auto [ptr, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return error == std::errc() ? std::string(buffer, ptr) : std::string();
}

std::string DoubleText(double v) {
  char buffer[32];
  const auto [ptr, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return error == std::errc() ? std::string(buffer, ptr) : std::string();
}

nlohmann::ordered_json FloatJson(float v) {
  if (!std::isfinite(v)) return nullptr;
  return FloatForJson(v);
}

std::string StationName(const Model& m, int32_t i) { return ShownName(m.StationAt(i).StationName); }

std::string Fixed(double v, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

std::string Padded(const std::string& s, size_t width) { return s.size() >= width ? s : std::string(width - s.size(), ' ') + s; }

}  // namespace

std::string ShownName(const std::string& name) {
  size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const size_t last = name.find_last_not_of(' ');
  return name.substr(first, last - first + 1);
}

std::string SweepTable(const Model& m, const std::vector<SweepAxis>& axes, const std::vector<SweepPoint>& points) {
  std::string text = "Sweep: " + std::to_string(points.size()) + " point" + (points.size() == 1 ? "" : "s") + "\n";
  std::vector<size_t> widths;
  std::string heading;
  for (const SweepAxis& a : axes) {
    widths.push_back(std::max<size_t>(a.Written.size(), 8));
    heading += Padded(a.Written, widths.back()) + "  ";
  }
  text += heading + "items/hour  min in system  bottleneck\n";
  for (const SweepPoint& p : points) {
    std::string line;
    for (size_t a = 0; a < axes.size(); ++a) line += Padded(DoubleText(p.Values[a]), widths[a]) + "  ";
    if (!p.Solved) {
      text += line + "(this point's network cannot be solved)\n";
      continue;
    }
    line += Padded(std::isfinite(p.ProductionRate) ? Fixed(p.ProductionRate, 4) : "*", 10) + "  ";
    line += Padded(std::isfinite(p.TimeInSystem) ? Fixed(p.TimeInSystem, 3) : "*", 13) + "  ";
    text += line + StationName(m, p.Bottleneck) + "\n";
  }
  return text;
}

std::string SweepCsv(const Model& m, const std::vector<SweepAxis>& axes, const std::vector<SweepPoint>& points) {
  std::string text;
  for (const SweepAxis& a : axes) text += a.Written + ",";
  text += "production_rate_items_per_hour,time_in_system_min,bottleneck";
  for (int32_t i = 1; i <= m.TransportStation(); ++i) text += ",utilization:" + StationName(m, i);
  text += "\n";
  for (const SweepPoint& p : points) {
    for (size_t a = 0; a < axes.size(); ++a) text += DoubleText(p.Values[a]) + ",";
    if (p.Solved) {
      text += FloatText(p.ProductionRate) + "," + FloatText(p.TimeInSystem) + "," + StationName(m, p.Bottleneck);
      for (int32_t i = 1; i <= m.TransportStation(); ++i) text += "," + FloatText(p.Utilization[static_cast<size_t>(i)]);
    } else {
      text += ",,";
      for (int32_t i = 1; i <= m.TransportStation(); ++i) text += ",";
    }
    text += "\n";
  }
  return text;
}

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
      point["rate_by_type_items_per_hour"] = nlohmann::ordered_json::object();
      for (int32_t k = 1; k <= m.ProductTypeCount; ++k)
        point["rate_by_type_items_per_hour"][ShownName(m.ProductAt(k).ProductTypeName)] =
            FloatJson(p.TypeRate[static_cast<size_t>(k)]);
    }
    list.push_back(std::move(point));
  }
  sweep["points"] = std::move(list);
  return sweep;
}

// ---- The design file ------------------------------------------------------------------------

namespace {

struct Refusal {
  std::string where;
  std::string reason;
};

using Json = nlohmann::json;

// A number as the file gives it: a JSON number, finite.
bool Number(const Json& v, double& out) {
  if (!v.is_number()) return false;
  out = v.get<double>();
  return std::isfinite(out);
}

void Cost(const Json& v, const std::string& where, double& out) {
  if (!Number(v, out) || out < 0) throw Refusal{where, "must be a cost of 0 or more"};
}

void Whole(const Json& v, const std::string& where, int32_t most, int32_t& out) {
  double d = 0;
  if (!Number(v, d) || d != std::floor(d) || d < 1 || d > most)
    throw Refusal{where, "must be a whole number from 1 to " + std::to_string(most)};
  out = static_cast<int32_t>(d);
}

// Every key of an object is one of the known ones.
void KnownKeys(const Json& object, const std::string& where, std::initializer_list<const char*> known) {
  if (!object.is_object()) throw Refusal{where.empty() ? "/" : where, "must be an object"};
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool found = false;
    for (const char* k : known) found = found || it.key() == k;
    if (!found) throw Refusal{where + "/" + it.key(), "unknown key"};
  }
}

const Json& Required(const Json& object, const std::string& where, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) throw Refusal{where + "/" + key, "is missing"};
  return *it;
}

}  // namespace

std::string ReadDesignFile(std::string_view text, const std::string& label, const Model& m, DesignProblem& problem) {
  problem = DesignProblem{};
  Json doc;
  try {
    doc = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    return label + ": not a JSON document: " + e.what();
  }
  try {
    KnownKeys(doc, "", {"target_rate_items_per_hour", "pallets", "vehicles", "stations"});
    double target = 0;
    if (!Number(Required(doc, "", "target_rate_items_per_hour"), target) || !(target > 0))
      throw Refusal{"/target_rate_items_per_hour", "must be a positive number of items per hour"};
    problem.TargetRate = target;
    if (const auto p = doc.find("pallets"); p != doc.end()) {
      KnownKeys(*p, "/pallets", {"cost", "max"});
      problem.PalletsChosen = true;
      Cost(Required(*p, "/pallets", "cost"), "/pallets/cost", problem.PalletCost);
      Whole(Required(*p, "/pallets", "max"), "/pallets/max", MaxPopulationIndex - 5, problem.MaxPallets);
    }
    if (const auto v = doc.find("vehicles"); v != doc.end()) {
      KnownKeys(*v, "/vehicles", {"cost", "max"});
      DesignChoice& c = problem.Stations[static_cast<size_t>(m.TransportStation())];
      c.Chosen = true;
      Cost(Required(*v, "/vehicles", "cost"), "/vehicles/cost", c.ServerCost);
      Whole(Required(*v, "/vehicles", "max"), "/vehicles/max", MaxDesignServers, c.MaxServers);
    }
    if (const auto s = doc.find("stations"); s != doc.end()) {
      if (!s->is_object()) throw Refusal{"/stations", "must be an object"};
      for (auto it = s->begin(); it != s->end(); ++it) {
        const std::string where = "/stations/" + it.key();
        const int32_t i = FindWorkstation(m, it.key());
        if (i < 0) throw Refusal{where, "several workstations have this name; give its number"};
        if (i == 0)
          throw Refusal{where, "no workstation of this name or number in the deck (it has " +
                                   std::to_string(m.StationCount) + ")"};
        DesignChoice& c = problem.Stations[static_cast<size_t>(i)];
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
  std::string text = "Design: the cheapest configuration reaching " + FloatText(static_cast<float>(problem.TargetRate)) +
                     " items per hour\n";
  if (!r.Found) {
    return text + "  none within the limits: the highest rate they allow is " + Fixed(r.HighestRate, 4) +
           " items per hour\n";
  }
  text += "  configuration: " + ConfigurationText(m, problem, r.Best) + "\n";
  text += "  cost " + DoubleText(r.Best.Cost) + ", production rate " + Fixed(r.Best.Rate, 4) + " items per hour\n";
  if (r.ProvedCheapest) {
    text += "  proved cheapest";
  } else {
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
  char field[16];
  std::snprintf(field, sizeof field, "%5d", value);
  const bool cr = !line.empty() && line.back() == '\r';
  if (cr) line.pop_back();
  if (line.size() < 10) line.resize(10, ' ');
  line.replace(5, 5, field);
  if (cr) line += '\r';
}

}  // namespace

std::string DesignDeck(std::string_view deck, const Model& m, const DesignConfiguration& c) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= deck.size()) {
    const size_t end = deck.find('\n', start);
    lines.emplace_back(deck.substr(start, end == std::string_view::npos ? deck.npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Title, options, sizes, transport, then one record per workstation.
  if (lines.size() > 2) SetColumns6To10(lines[2], c.Pallets);
  if (lines.size() > 3) SetColumns6To10(lines[3], c.Servers[static_cast<size_t>(m.TransportStation())]);
  for (int32_t i = 1; i <= m.StationCount && static_cast<size_t>(3 + i) < lines.size(); ++i)
    SetColumns6To10(lines[static_cast<size_t>(3 + i)], c.Servers[static_cast<size_t>(i)]);
  std::string text;
  for (size_t k = 0; k < lines.size(); ++k) {
    text += lines[k];
    if (k + 1 < lines.size()) text += '\n';
  }
  return text;
}

}  // namespace torv
