// Every section of the listing, one writer per section in the order of the run, each putting its
// lines on the report channel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/model.h"
#include "core/network.h"
#include "core/sensitivity.h"
#include "io/report_writer.h"
#include "io/run_error.h"

namespace torv {

// ---- Report sections, in the order of the run -----------------------------------------------

// The 33-character text inside the banner box.
inline constexpr std::string_view BannerNotice = "closed network analysis of an FMS";

void WriteBanner(ReportWriter& w, const std::string& deckTitle);
void WriteRoutingHeading(ReportWriter& w, const std::string& productTypeName);
void WriteRoutingLine(ReportWriter& w, int32_t operation, int32_t station, float time, float frequency);
// The product workload summary of type k; detailLines selects the per-station lines.
void WriteWorkloadSummary(ReportWriter& w, const Model& m, int32_t k, const WorkloadSummary& summary,
                          bool detailLines);
void WriteInputSummary(ReportWriter& w, const Model& m);
void WriteSystemMeasures(ReportWriter& w, const Model& m);
void WriteFunctionsOfN(ReportWriter& w, const Model& m, const FunctionsOfN& f);
void WriteStationTable(ReportWriter& w, const Model& m);
// One station's summary page; with the distribution table when StationDetailLevel >= 3.
void WriteStationPage(ReportWriter& w, const Model& m, int32_t i, const StationMeasures& s);
void WriteSensitivity(ReportWriter& w, const Model& m, const SensitivityTables& tables);

}  // namespace torv
