#include "core/model.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace torv {

namespace {

bool IsNormalFloat(float v) { return std::isfinite(v) && std::fabs(v) >= FLT_MIN; }

bool AllFinite(std::initializer_list<float> figures) {
  for (const float f : figures)
    if (!std::isfinite(f)) return false;
  return true;
}

}  // namespace

void AddRoutingOperation(Model& m, int32_t k, int32_t s, float t, float f) {
  Station& st = m.StationAt(s);
  const double freq = f;
  st.StationVisits += freq;
  st.StationTotalTime += static_cast<double>(t) * freq;
  m.ProductAt(k).ProductOperations += freq;
}

void SummariseProductType(Model& m, int32_t k, WorkloadSummary& summary) {
  ProductType& p = m.ProductAt(k);
  m.OperationsPerItem =
      static_cast<float>(static_cast<double>(m.OperationsPerItem) + p.ProductOperations * p.ProductionFraction);
  summary.LineCount = 0;
  for (int32_t j = 1; j <= m.StationCount; ++j) {
    Station& st = m.StationAt(j);
    if (k == 1) {
      st.ReadVisitFrequency = st.VisitFrequency;
      st.ReadProcessingTime = st.ProcessingTime;
    }
    p.RoutingVisits[static_cast<size_t>(j)] = st.StationVisits;
    p.RoutingTime[static_cast<size_t>(j)] = st.StationTotalTime;
    const float v = static_cast<float>(st.StationVisits / p.ProductOperations);
    const float a = st.StationVisits > 0.0 ? static_cast<float>(st.StationTotalTime / st.StationVisits) : 0.0f;
    // The product of two floats is exact in double, so this is the correctly rounded float product.
    const float r = static_cast<float>(static_cast<double>(v) * static_cast<double>(a));
    if (st.StationVisits > 0.0) {
      WorkloadLine& line = summary.Lines[static_cast<size_t>(summary.LineCount++)];
      line = WorkloadLine{j, st.StationVisits, v, st.StationTotalTime, a, r};
    }
    p.ProductWorkload[static_cast<size_t>(j)] = r;
    st.ProcessingTime += p.ProductionFraction * st.StationTotalTime;
    st.VisitFrequency += p.ProductionFraction * st.StationVisits;
    st.StationTotalTime = 0.0;
    st.StationVisits = 0.0;
  }
}

void CompleteWorkloadModel(Model& m) {
  const int32_t t = m.TransportStation();
  Station& transport = m.StationAt(t);
  const double opi = m.OperationsPerItem;
  transport.VisitFrequency = 1.0 / opi;
  transport.Workload = transport.ProcessingTime;
  m.PeakServerWorkload = static_cast<float>(transport.Workload / transport.ServerCount);
  m.BottleneckStation = t;
  for (int32_t i = 1; i <= m.StationCount; ++i) {
    Station& st = m.StationAt(i);
    if (m.ProductTypeCount > 0 && st.VisitFrequency > 0.0) st.ProcessingTime /= st.VisitFrequency;
    if (m.ProductTypeCount > 0) st.VisitFrequency /= opi;
    st.Workload = st.ProcessingTime * st.VisitFrequency;
    const float w = static_cast<float>(st.Workload / st.ServerCount);
    // Strict: on equal workloads per server the earlier candidate (transport first) stays.
    if (m.PeakServerWorkload < w) {
      m.PeakServerWorkload = w;
      m.BottleneckStation = i;
    }
  }
  // Workloads per server outside the range of single precision look alike as held (all 0 or all
  // infinite), and the transport station, the first candidate, would stay the bottleneck even
  // without work: the choice is then made on the double workloads, by the same strict rule.
  if (!IsNormalFloat(m.PeakServerWorkload)) {
    double peak = transport.Workload / transport.ServerCount;
    m.BottleneckStation = t;
    for (int32_t i = 1; i <= m.StationCount; ++i) {
      const double w = m.StationAt(i).Workload / m.StationAt(i).ServerCount;
      if (peak < w) {
        peak = w;
        m.BottleneckStation = i;
      }
    }
    m.PeakServerWorkload = static_cast<float>(peak);
  }
}

void RebuildWorkloadModel(Model& m, const std::array<double, MaxStations + 1>& timeFactor) {
  // The sums of the product phase, type by type in the deck's order, as SummariseProductType forms
  // them.
  m.OperationsPerItem = 0.0f;
  for (int32_t j = 1; j <= m.StationCount; ++j) {
    Station& st = m.StationAt(j);
    st.VisitFrequency = st.ReadVisitFrequency;
    st.ProcessingTime = st.ReadProcessingTime;
  }
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    const ProductType& p = m.ProductAt(k);
    m.OperationsPerItem =
        static_cast<float>(static_cast<double>(m.OperationsPerItem) + p.ProductOperations * p.ProductionFraction);
    for (int32_t j = 1; j <= m.StationCount; ++j) {
      const size_t ix = static_cast<size_t>(j);
      Station& st = m.StationAt(j);
      const double time = p.RoutingTime[ix] * timeFactor[ix];  // exact with a factor of 1
      st.ProcessingTime += p.ProductionFraction * time;
      st.VisitFrequency += p.ProductionFraction * p.RoutingVisits[ix];
    }
  }
  CompleteWorkloadModel(m);
}

int32_t CountStationsWithWork(const Model& m) {
  int32_t count = 0;
  for (int32_t i = 1; i <= m.TransportStation(); ++i)
    if (m.StationAt(i).Workload > 0.0) ++count;
  return count;
}

double ProductionFractionSum(const Model& m) {
  double sum = 0.0;
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) sum += m.ProductAt(k).ProductionFraction;
  return sum;
}

void SolveModelNetwork(Model& m) {
  NormConstTable& t = m.Network;
  t = NormConstTable{};
  m.NodeOfStation.fill(-1);
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const Station& st = m.StationAt(i);
    if (st.Workload <= 0.0) continue;
    m.NodeOfStation[static_cast<size_t>(i)] = t.NodeCount;
    t.Nodes[static_cast<size_t>(t.NodeCount++)] = NetworkNode{i, st.Workload, st.ServerCount};
  }
  t.MaxN = m.ItemCount + 5;
  SolveNetwork(t);
}

void ComputeSystemMeasures(Model& m) {
  SystemMeasures& s = m.System;
  s = SystemMeasures{};
  const int32_t n = m.ItemCount;
  const double vf = m.StationAt(m.TransportStation()).VisitFrequency;
  const double transportWork = m.StationAt(m.TransportStation()).Workload;
  const double ratio = m.Network.Ratio(n);  // g(N-1) / g(N), operations per minute
  s.ProductionRate = static_cast<float>(ratio * vf * 60.0);
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    const ProductType& p = m.ProductAt(k);
    const float number = static_cast<float>(s.ProductionRate * p.ProductionFraction);
    const float value = static_cast<float>(number * p.ItemValue);
    s.NumberPerHour[static_cast<size_t>(k)] = number;
    s.ValuePerHour[static_cast<size_t>(k)] = value;
    s.TotalValue += value;
  }
  s.TimeInSystem = static_cast<float>(n / (ratio * vf));
  s.ProcessingPerItem = static_cast<float>((m.Network.First() - transportWork) / vf);
  s.TravelingPerItem = static_cast<float>(transportWork / vf);
  s.WaitingPerItem = s.TimeInSystem - s.ProcessingPerItem - s.TravelingPerItem;
  // A rate or a time beyond single precision is infinite as held, and inf - inf or inf x 0 is no
  // number although the figure may be moderate: the figures are then formed in long double, whose
  // range holds every product of a deck's figures.
  bool fine = AllFinite({s.ProductionRate, s.TotalValue, s.TimeInSystem, s.ProcessingPerItem, s.TravelingPerItem,
                         s.WaitingPerItem});
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    const size_t ix = static_cast<size_t>(k);
    fine = fine && AllFinite({s.NumberPerHour[ix], s.ValuePerHour[ix]});
  }
  if (fine) return;
  const long double lvf = vf;
  const long double rate = static_cast<long double>(ratio) * lvf * 60.0L;
  s.ProductionRate = static_cast<float>(rate);
  long double totalValue = 0.0L;
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    const ProductType& p = m.ProductAt(k);
    const size_t ix = static_cast<size_t>(k);
    const long double number = rate * p.ProductionFraction;
    const long double value = number * p.ItemValue;
    s.NumberPerHour[ix] = static_cast<float>(number);
    s.ValuePerHour[ix] = static_cast<float>(value);
    totalValue += value;
  }
  s.TotalValue = static_cast<float>(totalValue);
  const long double time = n / (static_cast<long double>(ratio) * lvf);
  const long double processing = (static_cast<long double>(m.Network.First()) - transportWork) / lvf;
  const long double traveling = transportWork / lvf;
  s.TimeInSystem = static_cast<float>(time);
  s.ProcessingPerItem = static_cast<float>(processing);
  s.TravelingPerItem = static_cast<float>(traveling);
  s.WaitingPerItem = static_cast<float>(time - processing - traveling);
}

void ComputeFunctionsOfN(const Model& m, FunctionsOfN& f) {
  f = FunctionsOfN{};
  const int32_t n = m.ItemCount;
  const double vf = m.StationAt(m.TransportStation()).VisitFrequency;
  const double g1 = m.Network.First();
  f.First = FunctionsRow{1, static_cast<float>(60.0 * vf / g1),
                         static_cast<float>(static_cast<double>(m.OperationsPerItem) * g1)};
  const int32_t first = n - 5 > 2 ? n - 5 : 2;
  f.LeadingDots = first != 2;
  for (int32_t row = first; row <= n + 5; ++row) {
    const float rate = static_cast<float>(m.Network.Ratio(row) * vf * 60.0);
    const float time = static_cast<float>(row * 60) / rate;
    f.Rows[static_cast<size_t>(f.RowCount++)] = FunctionsRow{row, rate, time};
  }
  // The peak as held, unless it is outside the range of single precision (0 or infinite there).
  const Station& b = m.StationAt(m.BottleneckStation);
  const double peak = IsNormalFloat(m.PeakServerWorkload) ? m.PeakServerWorkload : b.Workload / b.ServerCount;
  f.LimitProductionRate = static_cast<float>(60.0 * vf / peak);
}

StationTableRow ComputeStationTableRow(const Model& m, int32_t i) {
  const Station& st = m.StationAt(i);
  if (st.Workload <= 0.0) return StationTableRow{};
  StationTableRow row;
  row.BusyServers = static_cast<float>(m.Network.Ratio(m.ItemCount) * st.Workload);
  row.ServerUtilization = row.BusyServers / static_cast<float>(st.ServerCount);
  return row;
}

StationPageFigures ComputeStationPage(const Model& m, int32_t i, const StationMeasures& s) {
  const Station& st = m.StationAt(i);
  const int32_t t = m.TransportStation();
  StationPageFigures p;
  p.ItemsWaiting = s.MeanAtStation - s.BusyServers;
  p.VisitsPerItem =
      i == t ? m.OperationsPerItem : static_cast<float>(st.VisitFrequency / m.StationAt(t).VisitFrequency);
  p.ProcessingPerItem = static_cast<float>(p.VisitsPerItem * st.ProcessingTime);
  // Little's law at the station: time per operation = items there / rate of operations there.
  p.TotalPerOperation = static_cast<float>(s.MeanAtStation * st.ProcessingTime / s.BusyServers);
  p.TotalPerItem = p.TotalPerOperation * p.VisitsPerItem;
  p.WaitingPerOperation = static_cast<float>(p.TotalPerOperation - st.ProcessingTime);
  p.WaitingPerItem = p.TotalPerItem - p.ProcessingPerItem;
  // Held in single precision, a station busy so rarely that both means underflow gives 0 / 0,
  // and visits or times beyond its range give inf - inf or inf x 0, where the figures themselves
  // may well be moderate. The page is then formed in long double, whose range holds every product
  // of a deck's figures; a figure still beyond single precision is infinite, and prints as the
  // asterisks of a number that does not fit.
  if (s.BusyServers >= FLT_MIN && AllFinite({p.VisitsPerItem, p.ProcessingPerItem, p.TotalPerOperation, p.TotalPerItem,
                                             p.WaitingPerOperation, p.WaitingPerItem}))
    return p;
  long double mean = 0.0L;
  for (int32_t x = 1; x <= m.ItemCount; ++x) mean += x * s.QueueProbability[static_cast<size_t>(x)];
  const long double busy = static_cast<long double>(m.Network.Ratio(m.ItemCount)) * st.Workload;
  const long double visits = i == t ? static_cast<long double>(m.OperationsPerItem)
                                    : st.VisitFrequency / static_cast<long double>(m.StationAt(t).VisitFrequency);
  const long double total = mean * st.ProcessingTime / busy;
  const long double waiting = total - st.ProcessingTime;
  p.VisitsPerItem = static_cast<float>(visits);
  p.ProcessingPerItem = static_cast<float>(visits * st.ProcessingTime);
  p.TotalPerOperation = static_cast<float>(total);
  p.TotalPerItem = static_cast<float>(total * visits);
  p.WaitingPerOperation = static_cast<float>(waiting);
  p.WaitingPerItem = static_cast<float>(visits * waiting);
  return p;
}

int32_t DistributionLastRow(const StationMeasures& s, int32_t N) {
  const double threshold = DistributionThreshold;
  int32_t last = 0;
  for (int32_t x = 1; x <= N; ++x) {
    const size_t ix = static_cast<size_t>(x);
    if (s.QueueProbability[ix] < threshold && s.ExceedProbability[ix] < threshold) break;
    last = x;
  }
  return last;
}

}  // namespace torv
