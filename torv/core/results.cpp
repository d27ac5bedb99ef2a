#include "core/results.h"

#include <memory>

#include "core/length_increment.h"
#include "core/model.h"
#include "core/sensitivity.h"

namespace torv {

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

  // Station measures for every station with work, as the station loop of the run forms them.
  const auto reduced = std::make_unique<ReducedNormConsts>();
  ComputeReducedNormConsts(m.Network, n, *reduced);
  const auto withIncrements = std::make_unique<Model>(m);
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
  ComputeStationMeasures(m.Network, *reduced, n, nodes.data(), f.StationCount, measures.data());
  LengthIncrementSet increments;
  for (int32_t k = 0; k < f.StationCount; ++k) AddLengthIncrement(increments, nodes[k], *measures[k]);
  StoreLengthIncrements(*withIncrements, increments);
  for (int32_t k = 0; k < f.StationCount; ++k) {
    StationFigures& s = f.Stations[static_cast<size_t>(k)];
    s.Page = ComputeStationPage(m, s.Station, s.Measures);
    // The increment as the sensitivities use it, so that the outputs show the one they are built on.
    s.Measures.LengthIncrement = withIncrements->LengthIncrement[static_cast<size_t>(s.Station)];
  }
  // The sensitivities read every LengthIncrement, which the run sets only when its report
  // needs station figures.
  ComputeSensitivity(*withIncrements, f.Sensitivity);
}

}  // namespace torv
