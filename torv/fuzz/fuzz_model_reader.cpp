// Fuzz target: the model document reader, twin of the deck reader's. Any bytes are either refused
// with one clear line of diagnostic, or read into a model inside the capacities whose written
// document reads back to the same document; that model is built as a deck's would be, and a
// model built is one the analysis can use.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/model.h"
#include "fuzz_checks.h"
#include "io/model_json.h"
#include "io/report.h"

using torv_fuzz::Check;
using torv_fuzz::CheckFinite;

namespace {

void CheckInput(const torv::ModelInput& in) {
  Check(in.Stations.size() + 1 <= static_cast<size_t>(torv::MaxStations), "stations beyond the table");
  Check(in.Products.size() <= static_cast<size_t>(torv::MaxProductTypes), "product types beyond the table");
  Check(in.ItemCount >= 1 && in.ItemCount + 5 <= torv::MaxPopulationIndex, "pallets outside the table");
  Check(in.Transport.Vehicles >= 1, "no vehicle");
  Check(in.Title.size() <= torv::TitleColumns, "title beyond 80 columns");
  CheckFinite(in.Transport.MinutesPerMove, "minutes per move");
  if (in.Products.empty()) Check(in.Transport.OperationsPerItem > 0.0f, "operations per item not positive");
  for (const torv::StationInput& s : in.Stations) {
    Check(s.Servers >= 1, "station without a server");
    CheckFinite(s.VisitFrequency, "visit frequency");
    CheckFinite(s.MinutesPerOperation, "minutes per operation");
  }
  for (const torv::ProductInput& p : in.Products) {
    Check(!p.Routing.empty(), "empty routing");
    Check(p.Value > 0.0, "value not positive");
    CheckFinite(p.Fraction, "fraction");
    for (const torv::RoutingStep& s : p.Routing) {
      Check(s.Station >= 1 && s.Station <= static_cast<int32_t>(in.Stations.size()), "step outside the stations");
      Check(s.Frequency > 0.0f, "frequency not positive");
      CheckFinite(s.Minutes, "minutes");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  torv::ModelInput in;
  try {
    in = torv::ReadModelJson(text, "fuzz.json");
  } catch (const torv::RunError& e) {
    torv_fuzz::CheckDiagnostic(e.what());
    return 0;
  }
  CheckInput(in);
  const std::string written = torv::ModelJsonText(in, "fuzz.json");
  Check(torv::ModelJsonText(torv::ReadModelJson(written, "written.json"), "written.json") == written,
        "a written model does not read back to itself");

  const auto model = std::make_unique<torv::Model>();
  torv::Model& m = *model;
  torv::ReportWriter report;
  try {
    torv::BuildModel(in, m, report, torv::DocumentPlaces("fuzz.json", in));
  } catch (const torv::RunError& e) {
    torv_fuzz::CheckDiagnostic(e.what());
    return 0;
  }
  Check(m.OperationsPerItem > 0.0f && std::isfinite(m.OperationsPerItem), "operations per item not positive");
  Check(torv::CountStationsWithWork(m) >= 1, "accepted a model without work");
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const torv::Station& st = m.StationAt(i);
    Check(st.StationName.size() == torv::ReportNameColumns, "report name not 5 columns");
    CheckFinite(st.Workload / st.ServerCount, "workload per server");
  }
  return 0;
}
