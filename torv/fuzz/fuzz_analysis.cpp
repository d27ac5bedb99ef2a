// Fuzz target: the whole analysis of a deck held in memory, report written to memory. A refused
// deck gives one clear line of diagnostic; an accepted one gives a report in which every figure,
// of every section whatever the option flags select, is a number: the figures are derived again
// here from the solved model and checked before field editing could hide a NaN behind asterisks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "deck.h"
#include "fuzz_checks.h"
#include "model.h"
#include "network.h"
#include "report.h"
#include "sensitivity.h"

using torv_fuzz::Check;
using torv_fuzz::CheckFinite;

namespace {

void CheckSystem(const torv::Model& m) {
  const torv::SystemMeasures& s = m.System;
  CheckFinite(s.ProductionRate, "production rate");
  Check(s.ProductionRate >= 0.0f, "negative production rate");
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    CheckFinite(s.NumberPerHour[static_cast<size_t>(k)], "number per hour of type " + std::to_string(k));
    CheckFinite(s.ValuePerHour[static_cast<size_t>(k)], "value per hour of type " + std::to_string(k));
  }
  CheckFinite(s.TotalValue, "total value");
  CheckFinite(s.TimeInSystem, "time in system");
  CheckFinite(s.ProcessingPerItem, "processing per item");
  CheckFinite(s.TravelingPerItem, "traveling per item");
  CheckFinite(s.WaitingPerItem, "waiting per item");
}

void CheckFunctionsOfN(const torv::Model& m) {
  torv::FunctionsOfN f;
  torv::ComputeFunctionsOfN(m, f);
  CheckFinite(f.First.Rate, "rate with one item");
  CheckFinite(f.First.Time, "time with one item");
  for (int32_t r = 0; r < f.RowCount; ++r) {
    const torv::FunctionsRow& row = f.Rows[static_cast<size_t>(r)];
    CheckFinite(row.Rate, "rate at n = " + std::to_string(row.n));
    CheckFinite(row.Time, "time at n = " + std::to_string(row.n));
  }
  CheckFinite(f.LimitProductionRate, "limit production rate");
}

void CheckStations(const torv::Model& m) {
  const auto reduced = std::make_unique<torv::ReducedNormConsts>();
  const auto s = std::make_unique<torv::StationMeasures>();
  torv::ComputeReducedNormConsts(m.Network, m.ItemCount, *reduced);
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const std::string at = "station " + std::to_string(i) + " ";
    const torv::StationTableRow row = torv::ComputeStationTableRow(m, i);
    CheckFinite(row.BusyServers, at + "busy servers (table)");
    CheckFinite(row.ServerUtilization, at + "utilisation (table)");
    const int32_t node = m.NodeOfStation[static_cast<size_t>(i)];
    if (node < 0) continue;
    torv::ComputeStationMeasures(m.Network, *reduced, node, m.ItemCount, *s);
    CheckFinite(s->BusyServers, at + "busy servers");
    CheckFinite(s->ServerUtilization, at + "utilisation");
    CheckFinite(s->P0, at + "P0");
    CheckFinite(s->E0, at + "E0");
    for (int32_t x = 1; x <= m.ItemCount; ++x) {
      CheckFinite(s->QueueProbability[static_cast<size_t>(x)], at + "queue probability");
      CheckFinite(s->ExceedProbability[static_cast<size_t>(x)], at + "exceed probability");
    }
    CheckFinite(s->MeanAtStation, at + "mean at station");
    CheckFinite(s->MeanSeenOnArrival, at + "mean seen on arrival");
    CheckFinite(s->LengthIncrement, at + "length increment");
    const torv::StationPageFigures p = torv::ComputeStationPage(m, i, *s);
    CheckFinite(p.ItemsWaiting, at + "items waiting");
    CheckFinite(p.TotalPerOperation, at + "total time per operation");
    CheckFinite(p.TotalPerItem, at + "total time per item");
    CheckFinite(p.ProcessingPerItem, at + "processing per item");
    CheckFinite(p.WaitingPerOperation, at + "waiting per operation");
    CheckFinite(p.WaitingPerItem, at + "waiting per item");
  }
}

// After CheckStations has filled every LengthIncrement of the model (the run did, too).
void CheckSensitivity(const torv::Model& m) {
  const auto t = std::make_unique<torv::SensitivityTables>();
  torv::ComputeSensitivity(m, *t);
  for (int32_t r = 0; r < t->StationRowCount; ++r) {
    const torv::StationSensitivity& s = t->Stations[static_cast<size_t>(r)];
    const std::string at = "sensitivity of station " + std::to_string(s.Station) + " ";
    CheckFinite(s.MinuteRateChange, at + "to a minute");
    CheckFinite(s.MinutePercent, at + "to a minute, percent");
    CheckFinite(s.PercentRateChange, at + "to a percent");
    CheckFinite(s.PercentPercent, at + "to a percent, percent");
    CheckFinite(s.UtilRateChange, at + "to utilisation");
    CheckFinite(s.UtilPercent, at + "to utilisation, percent");
  }
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    const torv::ProductSensitivity& p = t->Products[static_cast<size_t>(k)];
    const std::string at = "sensitivity to the mix of type " + std::to_string(k) + " ";
    CheckFinite(p.RateChange, at + "rate");
    CheckFinite(p.Percent, at + "percent");
    CheckFinite(p.ValueChange, at + "value");
    if (p.ValuePercentDefined) CheckFinite(p.ValuePercent, at + "value percent");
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
