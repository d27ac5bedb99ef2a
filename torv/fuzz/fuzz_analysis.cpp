// Fuzz target: the whole analysis of a deck held in memory, report written to memory. A refused
// deck gives one clear line of diagnostic; an accepted one gives a report in which every figure,
// of every section whatever the option flags select, is a number, and every fraction, mean and
// count of busy servers lies in its range: the figures are derived again here from the solved
// model and checked before field editing could hide a NaN behind asterisks.
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "run.h"
#include "fuzz_checks.h"
#include "core/model.h"
#include "core/network.h"
#include "io/report.h"
#include "core/sensitivity.h"

using torv_fuzz::Check;
using torv_fuzz::CheckFinite;
using torv_fuzz::CheckNumber;
using torv_fuzz::CheckWithin;

namespace {

void CheckSystem(const torv::Model& m) {
  const torv::SystemMeasures& s = m.System;
  CheckNumber(s.ProductionRate, "production rate");
  Check(!(s.ProductionRate < 0.0f), "negative production rate");
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    CheckNumber(s.NumberPerHour[static_cast<size_t>(k)], "number per hour of type " + std::to_string(k));
    CheckNumber(s.ValuePerHour[static_cast<size_t>(k)], "value per hour of type " + std::to_string(k));
  }
  CheckNumber(s.TotalValue, "total value");
  CheckNumber(s.TimeInSystem, "time in system");
  CheckNumber(s.ProcessingPerItem, "processing per item");
  CheckNumber(s.TravelingPerItem, "traveling per item");
  CheckNumber(s.WaitingPerItem, "waiting per item");
}

void CheckFunctionsOfN(const torv::Model& m) {
  torv::FunctionsOfN f;
  torv::ComputeFunctionsOfN(m, f);
  CheckNumber(f.First.Rate, "rate with one item");
  CheckNumber(f.First.Time, "time with one item");
  for (int32_t r = 0; r < f.RowCount; ++r) {
    const torv::FunctionsRow& row = f.Rows[static_cast<size_t>(r)];
    CheckNumber(row.Rate, "rate at n = " + std::to_string(row.n));
    CheckNumber(row.Time, "time at n = " + std::to_string(row.n));
  }
  CheckNumber(f.LimitProductionRate, "limit production rate");
}

void CheckStations(const torv::Model& m) {
  const auto reduced = std::make_unique<torv::ReducedNormConsts>();
  const auto s = std::make_unique<torv::StationMeasures>();
  torv::ComputeReducedNormConsts(m.Network, m.ItemCount, *reduced);
  const double n = m.ItemCount;
  double items = 0.0;  // every item is at some station: the means add up to N
  double increments = 0.0;  // and they add up to N - 1 with one item less
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const std::string at = "station " + std::to_string(i) + " ";
    const double servers = std::fmin(m.StationAt(i).ServerCount, n);
    const torv::StationTableRow row = torv::ComputeStationTableRow(m, i);
    CheckWithin(row.BusyServers, 0.0, servers, at + "busy servers (table)");
    CheckWithin(row.ServerUtilization, 0.0, 1.0, at + "utilisation (table)");
    const int32_t node = m.NodeOfStation[static_cast<size_t>(i)];
    if (node < 0) continue;
    torv::ComputeStationMeasures(m.Network, *reduced, node, m.ItemCount, *s);
    CheckWithin(s->BusyServers, 0.0, servers, at + "busy servers");
    CheckWithin(s->ServerUtilization, 0.0, 1.0, at + "utilisation");
    CheckWithin(s->P0, 0.0, 1.0, at + "P0");
    CheckWithin(s->E0, 0.0, 1.0, at + "E0");
    for (int32_t x = 1; x <= m.ItemCount; ++x) {
      CheckWithin(s->QueueProbability[static_cast<size_t>(x)], 0.0, 1.0, at + "queue probability");
      CheckWithin(s->ExceedProbability[static_cast<size_t>(x)], 0.0, 1.0, at + "exceed probability");
    }
    double total = s->QueueProbability[0];
    double mean = 0.0;
    for (int32_t x = 1; x <= m.ItemCount; ++x) {
      total += s->QueueProbability[static_cast<size_t>(x)];
      mean += x * s->QueueProbability[static_cast<size_t>(x)];
    }
    CheckWithin(total, 1.0 - 1e-8, 1.0 + 1e-8, at + "sum of the queue-length fractions");
    items += mean;
    CheckWithin(s->MeanAtStation, 0.0, n, at + "mean at station");
    CheckWithin(s->MeanSeenOnArrival, 0.0, n - 1, at + "mean seen on arrival");
    CheckWithin(s->LengthIncrement, -n, n, at + "length increment");
    // The increment the run keeps: never negative, and the increments add up to 1.
    CheckWithin(m.LengthIncrement[static_cast<size_t>(i)], 0.0, 1 + 1e-8, at + "resolved length increment");
    increments += m.LengthIncrement[static_cast<size_t>(i)];
    const torv::StationPageFigures p = torv::ComputeStationPage(m, i, *s);
    CheckWithin(p.ItemsWaiting, -1e-5 * n, n, at + "items waiting");
    CheckNumber(p.TotalPerOperation, at + "total time per operation");
    CheckNumber(p.TotalPerItem, at + "total time per item");
    CheckNumber(p.ProcessingPerItem, at + "processing per item");
    CheckNumber(p.WaitingPerOperation, at + "waiting per operation");
    CheckNumber(p.WaitingPerItem, at + "waiting per item");
  }
  CheckWithin(items, n * (1 - 1e-8), n * (1 + 1e-8), "sum of the mean numbers at the stations");
  // The run forms the increments for the station pages and the sensitivities only.
  if (m.StationDetailLevel >= 2 || m.SensitivityFlag != 0)
    CheckWithin(increments, 1 - 1e-8, 1 + 1e-8, "sum of the length increments");
}

// After CheckStations has filled every LengthIncrement of the model (the run did, too).
void CheckSensitivity(const torv::Model& m) {
  const auto t = std::make_unique<torv::SensitivityTables>();
  torv::ComputeSensitivity(m, *t);
  for (int32_t r = 0; r < t->StationRowCount; ++r) {
    const torv::StationSensitivity& s = t->Stations[static_cast<size_t>(r)];
    const std::string at = "sensitivity of station " + std::to_string(s.Station) + " ";
    CheckNumber(s.MinuteRateChange, at + "to a minute");
    CheckNumber(s.MinutePercent, at + "to a minute, percent");
    CheckNumber(s.PercentRateChange, at + "to a percent");
    CheckFinite(s.PercentPercent, at + "to a percent, percent");
    CheckNumber(s.UtilRateChange, at + "to utilisation");
    CheckNumber(s.UtilPercent, at + "to utilisation, percent");
  }
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    const torv::ProductSensitivity& p = t->Products[static_cast<size_t>(k)];
    const std::string at = "sensitivity to the mix of type " + std::to_string(k) + " ";
    CheckNumber(p.RateChange, at + "rate");
    CheckNumber(p.Percent, at + "percent");
    CheckNumber(p.ValueChange, at + "value");
    if (p.ValuePercentDefined) CheckNumber(p.ValuePercent, at + "value percent");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto model = std::make_unique<torv::Model>();
  torv::Model& m = *model;
  torv::ReportWriter report;
  try {
    torv::AnalyseDeckText(text, "fuzz.deck", torv::DeckStage::WholeRun, m, report);
  } catch (const torv::RunError& e) {
    torv_fuzz::CheckDiagnostic(e.what());
    return 0;
  }
  Check(m.Network.Status == torv::SolveStatus::Ok, "analysed an unsolved network");
  Check(m.BottleneckStation >= 1 && m.BottleneckStation <= m.TransportStation() &&
            m.StationAt(m.BottleneckStation).Workload > 0.0,
        "the bottleneck station " + std::to_string(m.BottleneckStation) + " has no work");
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const torv::Station& st = m.StationAt(i);
    const std::string at = "station " + std::to_string(i) + " ";
    CheckFinite(st.VisitFrequency, at + "visit frequency");
    CheckFinite(st.ProcessingTime, at + "processing time");
    CheckFinite(st.Workload, at + "workload");
    CheckFinite(st.Workload / st.ServerCount, at + "workload per server");
  }
  CheckSystem(m);
  CheckFunctionsOfN(m);
  CheckStations(m);
  CheckSensitivity(m);
  Check(report.Text().rfind("1\n", 0) == 0, "report does not start with the banner page");
  return 0;
}
