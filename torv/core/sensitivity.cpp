/*
 * Turns the length increments of a solved model into sensitivity rows, one for each station with
 * work and one for each product type. The increments must already be stored in the model, as
 * CollectStationMeasures does, because the station rows scale them and the product rows sum them
 * weighted by workload share. Rows are formed in ordinary precision first, and one with a figure
 * that is not finite is formed again from the long double system figures.
 */
#include "core/sensitivity.h"

#include <cmath>
#include <initializer_list>

namespace torv {

namespace {

bool AllFinite(std::initializer_list<float> figures) {
  for (const float f : figures)
    if (!std::isfinite(f)) return false;
  return true;
}

// The production rate and the total value in long double, for the rows whose single-precision
// figures are not finite.
struct ExactFigures {
  long double Rate = 0.0L;
  long double TotalValue = 0.0L;
};

// Starts from the network's constants instead of m.System, so an infinity stored there does not
// carry over; the factor 60 turns operations per minute into an hourly rate.
ExactFigures ExactSystemFigures(const Model& m) {
  ExactFigures x;
  x.Rate = static_cast<long double>(m.Network.Ratio(m.ItemCount)) * m.StationAt(m.TransportStation()).VisitFrequency *
           60.0L;
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k)
    x.TotalValue += x.Rate * m.ProductAt(k).ProductionFraction * m.ProductAt(k).ItemValue;
  return x;
}

}  // namespace

void ComputeSensitivity(const Model& m, SensitivityTables& tables) {
  tables = SensitivityTables{};
  const double rate = m.System.ProductionRate;
  const ExactFigures exact = ExactSystemFigures(m);
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const Station& st = m.StationAt(i);
    // Skipping here also keeps the divisions by Workload below defined. Rows are packed, so
    // row.Station holds the station number.
    if (st.Workload <= 0.0) continue;
    const double li = m.LengthIncrement[static_cast<size_t>(i)];
    StationSensitivity& row = tables.Stations[static_cast<size_t>(tables.StationRowCount++)];
    row.Station = i;
    // With rate 60, li 0.2 and a processing time of 4, the rate change is 60 * 0.2 / 4 = 3 and the
    // percentage 5.
    row.MinuteRateChange = static_cast<float>(rate * li / st.ProcessingTime);
    row.MinutePercent = static_cast<float>(100.0 * li / st.ProcessingTime);
    row.PercentRateChange = static_cast<float>(0.01 * rate * li);
    row.PercentPercent = li;
    row.UtilRateChange = static_cast<float>(rate * li / st.Workload);
    row.UtilPercent = static_cast<float>(100.0 * li / st.Workload);
    // A rate, time or workload beyond single precision can give inf x 0 or a ratio of two
    // infinities where the figure is moderate: the row is then formed in long double.
    if (!AllFinite({row.MinuteRateChange, row.MinutePercent, row.PercentRateChange, row.UtilRateChange,
                    row.UtilPercent})) {
      const long double lli = li;
      row.MinuteRateChange = static_cast<float>(exact.Rate * lli / st.ProcessingTime);
      row.MinutePercent = static_cast<float>(100.0L * lli / st.ProcessingTime);
      row.PercentRateChange = static_cast<float>(0.01L * exact.Rate * lli);
      row.UtilRateChange = static_cast<float>(exact.Rate * lli / st.Workload);
      row.UtilPercent = static_cast<float>(100.0L * lli / st.Workload);
    }
  }
  const double totalValue = m.System.TotalValue;
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    const ProductType& p = m.ProductAt(k);
    float s = 0.0f;  // summed in single precision
    for (int32_t j = 1; j <= m.TransportStation(); ++j) {
      const Station& st = m.StationAt(j);
      if (st.Workload <= 0.0) continue;
      const size_t ix = static_cast<size_t>(j);
      // Rounded to float after each addition, so the station order can affect the last digits.
      // Shares 0.5 and 0.25 with increments 0.2 and 0.4 give 0.2.
      s = static_cast<float>(s + p.ProductWorkload[ix] / st.Workload * m.LengthIncrement[ix]);
    }
    ProductSensitivity& row = tables.Products[static_cast<size_t>(k)];
    const float e = static_cast<float>(p.ProductOperations / m.OperationsPerItem * s);
    row.Percent = e;
    row.RateChange = static_cast<float>(rate * 0.01 * e);
    // Can be negative while e is positive: with total value 600, e 0.3, rate 60 and item value 2
    // it is (180 - 120) * 0.01 = 0.6.
    row.ValueChange = (totalValue * e - rate * p.ItemValue) * 0.01;
    row.ValuePercentDefined = totalValue != 0.0;
    if (row.ValuePercentDefined) row.ValuePercent = static_cast<float>(100.0 * row.ValueChange / totalValue);
    // ValueChange is tested as a float, so one beyond single precision also sends the row to long
    // double.
    if (!AllFinite({row.Percent, row.RateChange, static_cast<float>(row.ValueChange)}) ||
        (row.ValuePercentDefined && !std::isfinite(row.ValuePercent))) {
      // The sum is taken again from the stations, since s may itself have overflowed.
      long double ls = 0.0L;
      for (int32_t j = 1; j <= m.TransportStation(); ++j) {
        const Station& st = m.StationAt(j);
        const size_t ix = static_cast<size_t>(j);
        if (st.Workload > 0.0)
          ls += p.ProductWorkload[ix] / static_cast<long double>(st.Workload) * m.LengthIncrement[ix];
      }
      const long double le = p.ProductOperations / static_cast<long double>(m.OperationsPerItem) * ls;
      row.Percent = static_cast<float>(le);
      const long double valueChange = (exact.TotalValue * le - exact.Rate * p.ItemValue) * 0.01L;
      row.RateChange = static_cast<float>(exact.Rate * 0.01L * le);
      row.ValueChange = static_cast<double>(valueChange);
      row.ValuePercentDefined = exact.TotalValue != 0.0L;
      if (row.ValuePercentDefined) row.ValuePercent = static_cast<float>(100.0L * valueChange / exact.TotalValue);
    }
  }
}

}  // namespace torv
