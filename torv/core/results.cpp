#include "core/results.h"

#include <memory>

#include "core/length_increment.h"
#include "core/model.h"
#include "core/sensitivity.h"
#include "core/zeroed_workspace.h"

namespace torv {

void CollectStationMeasures(Model& m, RunFigures& f) {
  const ZeroedWorkspace<ReducedNormConsts> reduced;
  ComputeReducedNormConsts(m.Network, m.ItemCount, *reduced);
  f.StationCount = 0;
  std::array<int32_t, MaxStations> nodes{};
  std::array<StationMeasures*, MaxStations> measures{};
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const int32_t node = m.NodeOfStation[static_cast<size_t>(i)];
    if (node < 0) continue;
    const size_t k = static_cast<size_t>(f.StationCount++);
    f.Stations[k].Station = i;
    nodes[k] = node;
    measures[k] = &f.Stations[k].Measures;
  }
  ComputeStationMeasures(m.Network, *reduced, m.ItemCount, nodes.data(), f.StationCount, measures.data());
  LengthIncrementSet increments;
  for (int32_t k = 0; k < f.StationCount; ++k) AddLengthIncrement(increments, nodes[k], *measures[k]);
  StoreLengthIncrements(m, increments);
  // Each station's measures show the increment the sensitivities are built on.
  for (int32_t k = 0; k < f.StationCount; ++k) {
    StationFigures& s = f.Stations[static_cast<size_t>(k)];
    s.Measures.LengthIncrement = m.LengthIncrement[static_cast<size_t>(s.Station)];
  }
}

void CollectRunFigures(const Model& m, RunFigures& f) {
  const int32_t n = m.ItemCount;
  const double vf = m.StationAt(m.TransportStation()).VisitFrequency;

  // The report's own rows first, so that the curve holds exactly what the table prints; the
  // rows it leaves out take the same expression as its rows.
  FunctionsOfN table;
  ComputeFunctionsOfN(m, table);
  f.CurveLength = n + 5;
  f.Curve = {};
  f.Curve[1] = table.First;
  for (int32_t row = 2; row <= f.CurveLength; ++row) {
    const float rate = static_cast<float>(m.Network.Ratio(row) * vf * 60.0);
    f.Curve[static_cast<size_t>(row)] = FunctionsRow{row, rate, static_cast<float>(row * 60) / rate};
  }
  for (int32_t r = 0; r < table.RowCount; ++r) {
    const FunctionsRow& row = table.Rows[static_cast<size_t>(r)];
    f.Curve[static_cast<size_t>(row.n)] = row;
  }
  f.LimitProductionRate = table.LimitProductionRate;

  // The station measures as the run's station loop forms them, on a copy of the model that
  // takes their increments: the sensitivities read every LengthIncrement, which the run sets
  // only when its report needs station figures.
  const auto withIncrements = std::make_unique<Model>(m);
  CollectStationMeasures(*withIncrements, f);
  for (int32_t k = 0; k < f.StationCount; ++k) {
    StationFigures& s = f.Stations[static_cast<size_t>(k)];
    s.Page = ComputeStationPage(m, s.Station, s.Measures);
  }
  // The sensitivities read every LengthIncrement, which the run sets only when its report
  // needs station figures.
  ComputeSensitivity(*withIncrements, f.Sensitivity);
}

}  // namespace torv
