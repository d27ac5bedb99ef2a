/*
 * Scales the length increment of each station with work into changes of the production rate, then
 * weights the increments by each product's part of the station workloads to get the product rows.
 * Nothing is solved again, so system measures and length increments must already be in the model.
 */
#include "sensitivity.h"

namespace torv {

void ComputeSensitivity(const Model& m, SensitivityTables& tables) {
  tables = SensitivityTables{};
  const double rate = m.System.ProductionRate;
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const Station& st = m.StationAt(i);
    // A zero workload would be a divisor below. Skipping it packs the rows, so row.Station, not
    // the index, identifies the station.
    if (st.Workload <= 0.0) continue;
    const double li = m.LengthIncrement[static_cast<size_t>(i)];
    StationSensitivity& row = tables.Stations[static_cast<size_t>(tables.StationRowCount++)];
    row.Station = i;
    row.MinuteRateChange = static_cast<float>(rate * li / st.ProcessingTime);
    row.MinutePercent = static_cast<float>(100.0 * li / st.ProcessingTime);
    row.PercentRateChange = static_cast<float>(0.01 * rate * li);
    row.PercentPercent = li;
    row.UtilRateChange = static_cast<float>(rate * li / st.Workload);
    row.UtilPercent = static_cast<float>(100.0 * li / st.Workload);
  }
  const double totalValue = m.System.TotalValue;
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    const ProductType& p = m.ProductAt(k);
    float s = 0.0f;  // summed in single precision
    for (int32_t j = 1; j <= m.TransportStation(); ++j) {
      const Station& st = m.StationAt(j);
      if (st.Workload <= 0.0) continue;
      const size_t ix = static_cast<size_t>(j);
      s = static_cast<float>(s + p.ProductWorkload[ix] / st.Workload * m.LengthIncrement[ix]);
    }
    ProductSensitivity& row = tables.Products[static_cast<size_t>(k)];
    const float e = static_cast<float>(p.ProductOperations / m.OperationsPerItem * s);
    row.Percent = e;
    row.RateChange = static_cast<float>(rate * 0.01 * e);
    // The two terms oppose, so the result can be negative: total value 200, e 0.5, rate 10 and
    // item value 30 give (100 - 300) * 0.01 = -2.
    row.ValueChange = (totalValue * e - rate * p.ItemValue) * 0.01;
    row.ValuePercentDefined = totalValue != 0.0;
    if (row.ValuePercentDefined) row.ValuePercent = static_cast<float>(100.0 * row.ValueChange / totalValue);
  }
}

}  // namespace torv
