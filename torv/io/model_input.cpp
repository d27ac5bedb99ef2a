/*
 * Turns the input as read into the run-wide Model and writes the routing echo on the way.
 * FillStationTable comes first, because the later steps take the flags and sizes from the Model.
 * Each product type then goes through begin, steps and end in that order, and CompleteModel comes
 * last, when the sums are whole. BuildModel keeps this order for an input held in full; a caller
 * going record by record must keep it too. A RunError from CompleteModel therefore comes after the
 * echo has gone to the report writer.
 */
#include "io/model_input.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <algorithm>

#include "io/report.h"
#include "io/run_error.h"

namespace torv {

// Steps back from the cut while the first byte left out is a continuation byte. "abcd" followed by
// a two-byte character has 6 bytes: the cut at 5 would split that character, so it moves to 4 and
// the result is "abcd" and one blank.
std::string ReportName(std::string_view whole) {
  size_t cut = std::min(whole.size(), ReportNameColumns);
  // A UTF-8 continuation byte (10xxxxxx) at the cut belongs to the character before it.
  while (cut > 0 && cut < whole.size() && (static_cast<unsigned char>(whole[cut]) & 0xC0) == 0x80) --cut;
  std::string name(whole.substr(0, cut));
  // Pads to 5 bytes, not 5 characters, so a name with a multi-byte character fills fewer columns
  // on the page.
  name.resize(ReportNameColumns, ' ');
  return name;
}

namespace {

// Sets what workstations and the transport have in common and starts both totals at 0; the
// processing time is left to the caller.
void FillStation(Station& st, const std::string& name, int32_t servers) {
  st.Name = name;
  st.StationName = ReportName(name);
  st.ServerCount = servers;
  st.StationVisits = 0.0;
  st.StationTotalTime = 0.0;
}

}  // namespace

void FillStationTable(const ModelInput& in, int32_t productTypes, Model& m) {
  m.DeckTitle = EditA(in.Title, static_cast<int>(TitleColumns));
  m.RoutingEchoFlag = in.RoutingEchoFlag;
  m.InputSummaryFlag = in.InputSummaryFlag;
  m.StationDetailLevel = in.StationDetailLevel;
  m.SensitivityFlag = in.SensitivityFlag;
  m.StationCount = static_cast<int32_t>(in.Stations.size());
  m.ItemCount = in.ItemCount;
  m.ProductTypeCount = productTypes;

  // Needs StationCount set above, since the transport stands right after the workstations: with 3
  // of them it is station 4.
  Station& transport = m.StationAt(m.TransportStation());
  FillStation(transport, in.Transport.Name, in.Transport.Vehicles);
  transport.ProcessingTime = in.Transport.MinutesPerMove;
  // With product types the routings give it, summed from 0.
  m.OperationsPerItem = productTypes > 0 ? 0.0f : in.Transport.OperationsPerItem;
  for (int32_t i = 1; i <= m.StationCount; ++i) {
    // The input counts from 0 and the model from 1, so in.Stations[0] becomes station 1.
    const StationInput& from = in.Stations[static_cast<size_t>(i - 1)];
    Station& st = m.StationAt(i);
    FillStation(st, from.Name, from.Servers);
    st.VisitFrequency = from.VisitFrequency;
    st.ProcessingTime = from.MinutesPerOperation;
  }
}

void BeginProductType(const ProductInput& type, int32_t routingLength, int32_t k, Model& m, ReportWriter& report) {
  ProductType& p = m.ProductAt(k);
  p.Name = type.Name;
  p.ProductTypeName = ReportName(type.Name);
  p.RoutingLength = routingLength;
  p.ProductionFraction = type.Fraction;
  p.ItemValue = type.Value;
  // Flag 1 keeps the type out of the echo, 0 prints heading, steps and summary, and any other
  // value prints the heading and summary without the step lines.
  if (m.RoutingEchoFlag != 1) WriteRoutingHeading(report, p.ProductTypeName);
  p.ProductOperations = 0.0;
}

// The flag governs only the printing; the step is added to the model's sums in either case.
void AddRoutingStep(const RoutingStep& step, int32_t o, int32_t k, Model& m, ReportWriter& report) {
  if (m.RoutingEchoFlag == 0) WriteRoutingLine(report, o, step.Station, step.Minutes, step.Frequency);
  AddRoutingOperation(m, k, step.Station, step.Minutes, step.Frequency);
}

void EndProductType(int32_t k, Model& m, ReportWriter& report) {
  WorkloadSummary summary;
  SummariseProductType(m, k, summary);
  if (m.RoutingEchoFlag != 1) WriteWorkloadSummary(report, m, k, summary, m.RoutingEchoFlag == 0);
}

void CompleteModel(Model& m, const ModelPlaces& places) {
  if (m.ProductTypeCount > 0) {
    const std::string mix = places.Label + ": " + places.Mix +
                            ": the mean number of operations per item, weighted by the desired fractions of "
                            "production " + places.MixFields + ", is ";
    // Written as a negated comparison so that a NaN, which compares false, is refused here too;
    // only infinity is left for the next test.
    if (!(m.OperationsPerItem > 0.0f)) throw RunError(mix + "not positive");
    if (!std::isfinite(m.OperationsPerItem)) throw RunError(mix + "beyond single precision");
  }
  CompleteWorkloadModel(m);
  // Frequencies and times near the double limit can multiply past it (or give inf / inf).
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const Station& st = m.StationAt(i);
    const std::string at = places.Label + ": " + places.Station(i) + ": its ";
    if (!std::isfinite(st.VisitFrequency) || !std::isfinite(st.ProcessingTime) || !std::isfinite(st.Workload))
      throw RunError(at + "visit frequency, processing time or workload is beyond double precision");
    // A workload at the bottom of the double range has a rate of work beyond its top.
    if (st.Workload > 0.0 && st.Workload < DBL_MIN) {
      char figure[32];
      // For example, a workload of 1e-310 minutes has the reciprocal 1e310, past the double limit
      // of about 1.8e308.
      std::snprintf(figure, sizeof figure, "%.3g", st.Workload);
      throw RunError(at + "workload, " + figure + " minutes, is below the range of double precision");
    }
  }
  if (CountStationsWithWork(m) == 0)
    throw RunError(places.Label + ": no station has work (every workload is 0 or negative): nothing to analyse");
}

void BuildModel(const ModelInput& in, Model& m, ReportWriter& report, const ModelPlaces& places) {
  const int32_t types = static_cast<int32_t>(in.Products.size());
  FillStationTable(in, types, m);
  for (int32_t k = 1; k <= types; ++k) {
    const ProductInput& type = in.Products[static_cast<size_t>(k - 1)];
    // Only the length of the routing is used at this point; the steps themselves follow one at a
    // time, numbered from 1.
    BeginProductType(type, static_cast<int32_t>(type.Routing.size()), k, m, report);
    int32_t o = 0;
    for (const RoutingStep& step : type.Routing) AddRoutingStep(step, ++o, k, m, report);
    EndProductType(k, m, report);
  }
  CompleteModel(m, places);
}

}  // namespace torv
