// Every figure of a finished run gathered in one place for the outputs beyond the report (the
// JSON document, the SVG plot, the self-check): the rate and time in system for every n = 1..N+5,
// each station's measures and page figures, and the sensitivity rows. All of them come from the
// run's own functions, so they are the numbers the report prints, whatever its option flags.
#pragma once

#include <array>
#include <cstdint>

#include "core/model.h"
#include "core/network.h"
#include "core/sensitivity.h"

namespace torv {

struct StationFigures {
  int32_t Station = 0;  // station number 1..M+1
  StationMeasures Measures{};
  StationPageFigures Page{};
};

struct RunFigures {
  // Curve[n] for n = 1..CurveLength (N + 5); entry 0 unused. Row 1 and the rows of the report's
  // table are the very values it prints; the others follow the same formula.
  int32_t CurveLength = 0;
  std::array<FunctionsRow, MaxPopulationIndex + 1> Curve{};
  float LimitProductionRate = 0;  // items per hour as n grows without bound

  // Stations with positive workload, in station order.
  int32_t StationCount = 0;
  std::array<StationFigures, MaxStations> Stations{};

  SensitivityTables Sensitivity{};
};

// The measures of every station with work at the model's population, in station order, into
// f.StationCount and each entry's Station and Measures, as the report's station loop and the
// outputs beside it both need them. The increments of the stations' mean numbers are stored as
// the model's LengthIncrement and in each entry's Measures; the page figures, the curve and the
// sensitivities are left as they were.
// REQUIRES: m solved (Network.Status Ok).
void CollectStationMeasures(Model& m, RunFigures& f);

// REQUIRES: m solved (Network.Status Ok) with its system measures computed.
// RunFigures is large (each station holds its distribution): allocate it on the heap.
void CollectRunFigures(const Model& m, RunFigures& f);

}  // namespace torv
