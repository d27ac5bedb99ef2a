/*
 * Turns the text of a sweep into a checked axis and then solves the network at each point of the
 * grid the axes span. Work runs in stages: ParseSweepAxis reads and range-checks one axis without
 * a model, CheckSweepGrid bounds the axes together, ResolveSweepAxes turns names into station or
 * type numbers, and RunSweep relies on all three having passed. The text stages return an empty
 * string for success or the reason for refusal. RunSweep keeps one scratch model for the whole
 * grid, and SolvePoint puts the swept inputs back to the base before it applies a point's values.
 */
#include "core/sweep.h"

#include <charconv>
#include <cmath>
#include <memory>

namespace torv {
namespace {

// The number must use up the whole text, so "12x", " 3" and an empty item are refused. from_chars
// also reads "inf" and "nan", which is why the result must be finite as well.
bool ParseNumber(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && ptr == end && std::isfinite(value);
}

std::string Shown(double v) {
  char buffer[32];
  const auto [ptr, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return error == std::errc() ? std::string(buffer, ptr) : std::string("?");
}

// These are the values SolvePoint casts to int32_t, so a fraction has to be refused beforehand or
// the cast would drop it silently.
bool IsWholeParameter(SweepParameter p) {
  return p == SweepParameter::Population || p == SweepParameter::Vehicles || p == SweepParameter::Servers;
}

// The values of a list; "" or the reason it is refused.
std::string ParseValues(std::string_view text, std::vector<double>& values) {
  values.clear();
  const size_t dots = text.find("..");
  if (dots == std::string_view::npos) {
    // An empty text or a trailing comma yields an empty item, which ParseNumber refuses, so a list
    // that is accepted holds at least one value.
    size_t start = 0;
    while (true) {
      const size_t comma = text.find(',', start);
      const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
      double v = 0;
      if (!ParseNumber(item, v)) return "'" + std::string(item) + "' is not a number";
      if (static_cast<int32_t>(values.size()) >= MaxSweepPoints)
        return "more than " + std::to_string(MaxSweepPoints) + " values";
      values.push_back(v);
      if (comma == std::string_view::npos) return "";
      start = comma + 1;
    }
  }
  const std::string_view from = text.substr(0, dots);
  std::string_view to = text.substr(dots + 2);
  std::string_view count;
  if (const size_t slash = to.find('/'); slash != std::string_view::npos) {
    count = to.substr(slash + 1);
    to = to.substr(0, slash);
  }
  double a = 0, b = 0;
  if (!ParseNumber(from, a)) return "'" + std::string(from) + "' is not a number";
  if (!ParseNumber(to, b)) return "'" + std::string(to) + "' is not a number";
  if (b < a) return "the range " + Shown(a) + ".." + Shown(b) + " ends below its start";
  if (count.empty()) {
    // Steps of 1 start at a and stop at or below b: 0.5..3 gives floor(2.5) = 2 steps and the
    // values 0.5, 1.5, 2.5, so b itself may not be reached.
    const double steps = std::floor(b - a);
    // Compared as doubles before the cast below, so a huge or infinite span is refused rather than
    // overflowing int32_t.
    if (steps + 1 > MaxSweepPoints) return "more than " + std::to_string(MaxSweepPoints) + " values";
    for (int32_t i = 0; i <= static_cast<int32_t>(steps); ++i) values.push_back(a + i);
    return "";
  }
  double k = 0;
  if (!ParseNumber(count, k) || k != std::floor(k) || k < 1)
    return "'" + std::string(count) + "' is not a number of points of 1 or more";
  if (k > MaxSweepPoints) return "more than " + std::to_string(MaxSweepPoints) + " values";
  if (k == 1 && a != b) return "one point cannot run from " + Shown(a) + " to " + Shown(b);
  const int32_t points = static_cast<int32_t>(k);
  // 1..2/5 divides the span by 4 and gives 1, 1.25, 1.5, 1.75, 2. A single point takes a directly,
  // since points - 1 would be a division by zero.
  for (int32_t i = 0; i < points; ++i) values.push_back(points == 1 ? a : a + (b - a) * i / (points - 1));
  values.back() = b;  // the last point is b as written, whatever the rounding of the steps
  return "";
}

// Returns "" or the reason for the first bad value. The limits here depend on the parameter alone;
// whatever needs the model waits for ResolveSweepAxes.
std::string CheckValues(const SweepAxis& axis) {
  for (const double v : axis.Values) {
    if (IsWholeParameter(axis.Parameter) && v != std::floor(v)) return Shown(v) + " is not a whole number";
    switch (axis.Parameter) {
      case SweepParameter::Population:
        // The production rates are computed up to N + 5 in arrays whose last index is
        // MaxPopulationIndex, so N has to stay 5 below it.
        if (v < 1 || v > MaxPopulationIndex - 5)
          return "N = " + Shown(v) + " is outside 1.." + std::to_string(MaxPopulationIndex - 5);
        break;
      case SweepParameter::Vehicles:
      case SweepParameter::Servers:
        if (v < 1) return "servers below 1 (" + Shown(v) + ")";
        if (v > MaxSweepServers) return Shown(v) + " servers is more than " + std::to_string(MaxSweepServers);
        break;
      case SweepParameter::Time:
        if (!(v > 0)) return "a time or time factor must be positive, not " + Shown(v);
        break;
      case SweepParameter::Mix:
        if (v < 0 || v > 1) return "the fraction " + Shown(v) + " is outside 0..1";
        break;
    }
  }
  return "";
}

// Only spaces at the two ends are dropped; case and inner spaces still count, so "Mill 1" and
// "MILL 1" are different names.
bool SameName(std::string_view a, std::string_view b) {
  // Names are compared without the blanks the deck's columns pad them with.
  auto trim = [](std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
  };
  return trim(a) == trim(b);
}

// A number 1..count, or the one entry whose name is the text; 0 when there is none, -1 when
// several entries have that name.
template <typename NameOf>
int32_t FindByNameOrNumber(const std::string& text, int32_t count, NameOf nameOf) {
  // Names win over numbers: if entry 5 is named "2", the text "2" finds entry 5 and not entry 2.
  // The loop goes on after a match because a second one makes the name ambiguous.
  int32_t found = 0;
  for (int32_t i = 1; i <= count; ++i) {
    if (!SameName(nameOf(i), text)) continue;
    if (found != 0) return -1;
    found = i;
  }
  if (found != 0) return found;
  int32_t number = 0;
  const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be the number, so "2a" is not taken as 2.
  if (error == std::errc() && ptr == text.data() + text.size() && number >= 1 && number <= count) return number;
  return 0;
}

}  // namespace

std::string WholeName(const Station& s) { return s.Name.empty() ? s.StationName : s.Name; }
std::string WholeName(const ProductType& p) { return p.Name.empty() ? p.ProductTypeName : p.Name; }

int32_t FindWorkstation(const Model& m, const std::string& text) {
  return FindByNameOrNumber(text, m.StationCount, [&](int32_t i) { return WholeName(m.StationAt(i)); });
}

int32_t FindProductType(const Model& m, const std::string& text) {
  return FindByNameOrNumber(text, m.ProductTypeCount, [&](int32_t k) { return WholeName(m.ProductAt(k)); });
}

// "servers:MILL=1..4" gives Written "servers:MILL", Target "MILL" and the values 1, 2, 3, 4. Index
// stays 0 until the axis is resolved. After a refusal the axis may be partly filled and is not to
// be used.
std::string ParseSweepAxis(std::string_view text, SweepAxis& axis) {
  axis = SweepAxis{};
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return "no '=' between the parameter and its values";
  const std::string_view name = text.substr(0, equals);
  axis.Written = std::string(name);
  // The first colon separates kind and target, so later ones belong to the name: "time:A:B=2"
  // targets "A:B". Without a colon, substr takes the whole name as the kind.
  const size_t colon = name.find(':');
  const std::string_view kind = name.substr(0, colon);
  const std::string target = colon == std::string_view::npos ? "" : std::string(name.substr(colon + 1));
  struct Kind {
    std::string_view name;
    SweepParameter parameter;
    bool named;  // takes :STATION or :TYPE
  };
  constexpr Kind kinds[] = {{"N", SweepParameter::Population, false},
                            {"vehicles", SweepParameter::Vehicles, false},
                            {"servers", SweepParameter::Servers, true},
                            {"time", SweepParameter::Time, true},
                            {"mix", SweepParameter::Mix, true}};
  const Kind* found = nullptr;
  for (const Kind& k : kinds)
    if (k.name == kind) found = &k;
  if (found == nullptr)
    return "unknown parameter '" + std::string(kind) + "' (N, vehicles, servers:STATION, time:STATION, mix:TYPE)";
  if (found->named && target.empty())
    return "'" + std::string(kind) + "' needs a " + (found->parameter == SweepParameter::Mix ? "type" : "station") +
           ": " + std::string(kind) + ":NAME";
  // Tests the colon and not the target, so that "N:=5" is refused too.
  if (!found->named && colon != std::string_view::npos) return "'" + std::string(kind) + "' takes no name";
  axis.Parameter = found->parameter;
  axis.Target = target;
  if (std::string reason = ParseValues(text.substr(equals + 1), axis.Values); !reason.empty()) return reason;
  return CheckValues(axis);
}

// No axes give 1, the base model itself as a single point. Above the limit the result is just
// MaxSweepPoints + 1, a sign of "too many" and not the true count.
int64_t SweepPointCount(const std::vector<SweepAxis>& axes) {
  int64_t count = 1;
  for (const SweepAxis& a : axes) {
    count *= static_cast<int64_t>(a.Values.size());
    if (count > MaxSweepPoints) return MaxSweepPoints + 1;  // no overflow, whatever the axes
  }
  return count;
}

std::string CheckSweepGrid(const std::vector<SweepAxis>& axes) {
  // SweepPoint::Values and the index array in RunSweep have MaxSweepAxes entries and are indexed
  // by axis, so this limit keeps both in bounds.
  if (static_cast<int32_t>(axes.size()) > MaxSweepAxes) return "more than " + std::to_string(MaxSweepAxes) + " sweeps";
  for (size_t i = 0; i < axes.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (axes[i].Written == axes[j].Written) return "'" + axes[i].Written + "' is swept twice";
  if (SweepPointCount(axes) > MaxSweepPoints)
    return "the grid has more than " + std::to_string(MaxSweepPoints) + " points";
  return "";
}

// Stops at the first axis refused. N and vehicles name no entry, so their Index stays 0 and
// SolvePoint does not read it.
std::string ResolveSweepAxes(const Model& m, std::vector<SweepAxis>& axes) {
  for (SweepAxis& a : axes) {
    if (a.Parameter == SweepParameter::Population || a.Parameter == SweepParameter::Vehicles) continue;
    if (a.Parameter == SweepParameter::Mix) {
      a.Index = FindProductType(m, a.Target);
      if (a.Index < 0) return a.Written + ": several product types are named '" + a.Target + "'; give its number";
      if (a.Index == 0)
        return a.Written + ": no product type '" + a.Target + "' (the deck has " + std::to_string(m.ProductTypeCount) +
               ")";
      // SolvePoint rescales the other types by a quotient whose divisor is the sum of their
      // fractions; with all of them 0 it would divide by zero.
      bool othersWork = false;
      for (int32_t k = 1; k <= m.ProductTypeCount; ++k)
        if (k != a.Index && m.ProductAt(k).ProductionFraction > 0) othersWork = true;
      if (!othersWork) return a.Written + ": the other product types all have fraction 0, so the mix cannot change";
      continue;
    }
    a.Index = FindWorkstation(m, a.Target);
    if (a.Index < 0) return a.Written + ": several workstations are named '" + a.Target + "'; give its number";
    if (a.Index == 0)
      return a.Written + ": no workstation '" + a.Target + "' (the deck has " + std::to_string(m.StationCount) + ")";
  }
  return "";
}

namespace {

// The model of one point: base with the point's values, completed and solved.
bool SolvePoint(const Model& base, const std::vector<SweepAxis>& axes, const SweepPoint& point, Model& m) {
  // m still holds the previous point. The fields the switch below can change are restored first;
  // otherwise changes would pile up, each mix being scaled from the last one.
  m.ItemCount = base.ItemCount;
  m.Stations = base.Stations;
  for (int32_t k = 1; k <= base.ProductTypeCount; ++k)
    m.ProductAt(k).ProductionFraction = base.ProductAt(k).ProductionFraction;
  // One multiplier per station number for the processing times, handed to RebuildWorkloadModel;
  // 1.0 stands for a station that is not swept.
  std::array<double, MaxStations + 1> factor;
  factor.fill(1.0);
  bool workChanged = false;
  for (size_t a = 0; a < axes.size(); ++a) {
    const SweepAxis& axis = axes[a];
    const double v = point.Values[a];
    switch (axis.Parameter) {
      case SweepParameter::Population: m.ItemCount = static_cast<int32_t>(v); break;
      case SweepParameter::Vehicles: m.StationAt(m.TransportStation()).ServerCount = static_cast<int32_t>(v); break;
      case SweepParameter::Servers: m.StationAt(axis.Index).ServerCount = static_cast<int32_t>(v); break;
      case SweepParameter::Time:
        // Without product types the value is the processing time itself; with them it is a factor
        // on the station's times. A value of 2 thus means a time of 2 in one case and doubled
        // times in the other.
        if (m.ProductTypeCount == 0) {
          m.StationAt(axis.Index).ProcessingTime = v;
        } else {
          factor[static_cast<size_t>(axis.Index)] = v;
        }
        break;
      case SweepParameter::Mix: {
        // The type takes v, the others keep their proportions and the sum of all fractions.
        // Several mix sweeps apply one after the other.
        double sum = 0.0;
        for (int32_t k = 1; k <= m.ProductTypeCount; ++k) sum += m.ProductAt(k).ProductionFraction;
        const double old = m.ProductAt(axis.Index).ProductionFraction;
        // With fractions 0.5, 0.3, 0.2 and the first set to 0.2, scale = (1 - 0.2) / (1 - 0.5) =
        // 1.6; the others become 0.48 and 0.32, and the sum stays 1.
        const double scale = (sum - v) / (sum - old);
        // An earlier mix axis can leave the other types at 0, which makes scale infinite or NaN,
        // and v above the sum makes it negative. The negated test catches NaN as well, and the
        // point is reported as unsolved.
        if (!(scale >= 0) || !std::isfinite(scale)) return false;
        for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
          double& f = m.ProductAt(k).ProductionFraction;
          f = k == axis.Index ? v : f * scale;
        }
        break;
      }
    }
    // N does not enter the workloads, so a sweep of N alone skips the rebuild and keeps those
    // copied from the base.
    workChanged = workChanged || axis.Parameter != SweepParameter::Population;
  }
  if (workChanged) {
    // Server counts move the bottleneck; times and fractions the workloads. Without product
    // types the stations hold the values as read, and completing the model again keeps them.
    if (m.ProductTypeCount > 0) {
      RebuildWorkloadModel(m, factor);
    } else {
      CompleteWorkloadModel(m);
    }
  }
  // Written as a negation so that NaN fails too. These tests come before the solver, so that a
  // point without work or with an infinite workload does not reach it.
  if (!(m.OperationsPerItem > 0.0f) || !std::isfinite(m.OperationsPerItem)) return false;
  for (int32_t i = 1; i <= m.TransportStation(); ++i)
    if (!std::isfinite(m.StationAt(i).Workload)) return false;
  if (CountStationsWithWork(m) == 0) return false;
  SolveModelNetwork(m);
  if (m.Network.Status != SolveStatus::Ok) return false;
  // Run only after a solution with status Ok; RunSweep reads m.System once this function has
  // returned true.
  ComputeSystemMeasures(m);
  return true;
}

}  // namespace

void RunSweep(const Model& base, const std::vector<SweepAxis>& axes, std::vector<SweepPoint>& points) {
  points.clear();
  const int64_t count = SweepPointCount(axes);
  // Leaves points empty when the grid is too large.
  if (count > MaxSweepPoints) return;
  points.reserve(static_cast<size_t>(count));
  const auto scratch = std::make_unique<Model>(base);
  std::array<size_t, MaxSweepAxes> at{};  // the value index of each axis, the last fastest
  for (int64_t p = 0; p < count; ++p) {
    SweepPoint& point = points.emplace_back();
    // Filled before SolvePoint, which takes the values from the point and not from the axes.
    for (size_t a = 0; a < axes.size(); ++a) point.Values[a] = axes[a].Values[at[a]];
    Model& m = *scratch;
    // An unsolved point stays in the list with its figures at 0, so points has one entry per grid
    // position, in grid order.
    point.Solved = SolvePoint(base, axes, point, m);
    if (point.Solved) {
      point.ProductionRate = m.System.ProductionRate;
      point.TimeInSystem = m.System.TimeInSystem;
      point.Bottleneck = m.BottleneckStation;
      for (int32_t i = 1; i <= m.TransportStation(); ++i)
        point.Utilization[static_cast<size_t>(i)] = ComputeStationTableRow(m, i).ServerUtilization;
      for (int32_t k = 1; k <= m.ProductTypeCount; ++k)
        point.TypeRate[static_cast<size_t>(k)] = m.System.NumberPerHour[static_cast<size_t>(k)];
    }
    // Counts like an odometer: axes of 2 and 3 values give (0,0), (0,1), (0,2), (1,0) and so on.
    // An index that still has values left ends the carry; one that runs out returns to 0 and
    // advances the axis before it.
    for (size_t a = axes.size(); a-- > 0;) {
      if (++at[a] < axes[a].Values.size()) break;
      at[a] = 0;
    }
  }
}

}  // namespace torv
