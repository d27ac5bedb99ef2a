// What-if sweeps: the deck's network solved at every point of a grid of parameter values (N,
// vehicles, servers or times of a station, the fraction of a product type), with the figures of
// each point. The text of a sweep is checked here too, so that a bad one is refused before any
// output is written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace torv {

inline constexpr int32_t MaxSweepPoints = 100000;
inline constexpr int32_t MaxSweepAxes = 16;
inline constexpr int32_t MaxSweepServers = 1000000;

enum class SweepParameter : int32_t { Population, Vehicles, Servers, Time, Mix };

struct SweepAxis {
  SweepParameter Parameter = SweepParameter::Population;
  std::string Written;  // the parameter as written: "N", "servers:MILL"
  std::string Target;   // the station or type as written (a name or a number); empty for N, vehicles
  int32_t Index = 0;    // the station (1..M) or type (1..P) it names, set by ResolveSweepAxes
  std::vector<double> Values;
};

// Reads "PARAM=VALUES": PARAM is N, vehicles, servers:STATION, time:STATION or mix:TYPE; VALUES
// a,b,c or a..b (whole steps from a) or a..b/k (k points from a to b). Returns "" or why the text
// is refused (a malformed list, servers below 1, N outside 1..245, a fraction outside 0..1 ...).
std::string ParseSweepAxis(std::string_view text, SweepAxis& axis);

// The axes together: at most MaxSweepAxes, no parameter twice, at most MaxSweepPoints points.
std::string CheckSweepGrid(const std::vector<SweepAxis>& axes);

// Names the stations and types against the model (a name, or a number 1..M or 1..P); refuses an
// unknown one, and a mix whose other types all have fraction 0.
std::string ResolveSweepAxes(const Model& m, std::vector<SweepAxis>& axes);

struct SweepPoint {
  std::array<double, MaxSweepAxes> Values{};  // one per axis, in the axes' order
  bool Solved = false;  // false when the point's network cannot be solved (no work, out of range)
  float ProductionRate = 0;  // items per hour
  float TimeInSystem = 0;    // minutes
  int32_t Bottleneck = 0;    // station number 1..M+1
  std::array<float, MaxStations + 1> Utilization{};      // 1..M+1 (transport last)
  std::array<float, MaxProductTypes + 1> TypeRate{};     // items per hour, 1..P
};

// Every point of the grid, the first axis varying slowest. Each point's figures are those of a
// run of the deck with the point's values: the same model, solved the same way.
// REQUIRES: axes parsed, checked and resolved; base a completed model of a deck.
void RunSweep(const Model& base, const std::vector<SweepAxis>& axes, std::vector<SweepPoint>& points);

// The whole name of a station or type (the 5 report columns of a model that has none).
std::string WholeName(const Station& s);
std::string WholeName(const ProductType& p);

// A workstation (1..M) or product type (1..P) named by its whole name (blanks on either side not
// counted) or its number: 0 when there is none, -1 when several have that name.
int32_t FindWorkstation(const Model& m, const std::string& text);
int32_t FindProductType(const Model& m, const std::string& text);

// The number of points of the grid.
int64_t SweepPointCount(const std::vector<SweepAxis>& axes);

}  // namespace torv
