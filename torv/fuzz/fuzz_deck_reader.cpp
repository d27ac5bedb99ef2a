// Fuzz target: the deck reader. Any bytes are either refused with one clear line of diagnostic,
// or read into a model that stays inside the capacities and holds a usable workload model; and
// that deck written as a model document and read back builds the same model, bit for bit, with
// the same report lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "run.h"
#include "fuzz_checks.h"
#include "core/model.h"
#include "io/model_json.h"
#include "io/report.h"

using torv_fuzz::Check;
using torv_fuzz::CheckFinite;

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The deck's model as a document, read back and built: the same report lines and the same model.
// A deck whose names a document cannot hold (bytes that are not UTF-8, say) is refused there.
void CheckModelDocument(const torv::ModelInput& read, const torv::Model& m, const std::string& reportText) {
  std::string document;
  try {
    document = torv::ModelJsonText(read, "fuzz.json");
  } catch (const torv::RunError& e) {
    torv_fuzz::CheckDiagnostic(e.what());
    return;
  }
  const torv::ModelInput back = torv::ReadModelJson(document, "fuzz.json");
  Check(torv::ModelJsonText(back, "fuzz.json") == document, "the deck's model does not read back to itself");
  const auto model = std::make_unique<torv::Model>();
  torv::Model& b = *model;
  torv::ReportWriter report;
  torv::WriteBanner(report, torv::EditA(back.Title, static_cast<int>(torv::TitleColumns)));
  torv::BuildModel(back, b, report, torv::DocumentPlaces("fuzz.json", back));
  Check(report.Text() == reportText, "the deck's model echoes other report lines");
  Check(b.DeckTitle == m.DeckTitle && b.StationCount == m.StationCount && b.ProductTypeCount == m.ProductTypeCount &&
            b.ItemCount == m.ItemCount && b.BottleneckStation == m.BottleneckStation &&
            SameBits(b.OperationsPerItem, m.OperationsPerItem),
        "the deck's model differs from the deck");
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const torv::Station& x = m.StationAt(i);
    const torv::Station& y = b.StationAt(i);
    Check(x.StationName == y.StationName && x.ServerCount == y.ServerCount && SameBits(x.Workload, y.Workload) &&
              SameBits(x.VisitFrequency, y.VisitFrequency) && SameBits(x.ProcessingTime, y.ProcessingTime),
          "station " + std::to_string(i) + " of the deck's model differs from the deck");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto model = std::make_unique<torv::Model>();
  torv::Model& m = *model;
  torv::ReportWriter report;
  torv::ModelInput read;
  try {
    torv::AnalyseDeckText(text, "fuzz.deck", torv::DeckStage::ReadOnly, m, report, &read);
  } catch (const torv::RunError& e) {
    torv_fuzz::CheckDiagnostic(e.what());
    return 0;
  }
  Check(m.StationCount >= 0 && m.StationCount + 1 <= torv::MaxStations, "station count outside the table");
  Check(m.ItemCount >= 1 && m.ItemCount + 5 <= torv::MaxPopulationIndex, "item count outside the table");
  Check(m.ProductTypeCount >= 0 && m.ProductTypeCount <= torv::MaxProductTypes, "product count outside the table");
  Check(m.DeckTitle.size() == 80, "title not 80 characters");
  Check(m.OperationsPerItem > 0.0f && std::isfinite(m.OperationsPerItem), "operations per item not positive");
  Check(torv::CountStationsWithWork(m) >= 1, "accepted a deck without work");
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const torv::Station& st = m.StationAt(i);
    const std::string at = "station " + std::to_string(i);
    Check(st.ServerCount >= 1, at + " has no server");
    Check(st.StationName.size() == 5, at + " name not 5 characters");
    CheckFinite(st.VisitFrequency, at + " visit frequency");
    CheckFinite(st.ProcessingTime, at + " processing time");
    CheckFinite(st.Workload, at + " workload");
    CheckFinite(st.Workload / st.ServerCount, at + " workload per server");
  }
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    const torv::ProductType& p = m.ProductAt(k);
    Check(p.ProductOperations > 0.0, "product type " + std::to_string(k) + " without operations");
    CheckFinite(p.ProductOperations, "product operations");
  }
  CheckModelDocument(read, m, report.Text());
  return 0;
}
