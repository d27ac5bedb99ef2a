#include "io/deck.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "core/model.h"
#include "io/report.h"
#include "io/run_error.h"

namespace torv {

void ReadTitleRecord(DeckText& deck, Model& m) {
  deck.Read("title record");
  m.DeckTitle = deck.Columns(1, 80);
}

namespace {

// Size, transport and station records into the model, with the checks of the model's limits.
void ReadStations(DeckText& deck, Model& m) {
  deck.Read("option record");
  m.RoutingEchoFlag = deck.Integer(1, 1);
  m.InputSummaryFlag = deck.Integer(2, 2);
  m.StationDetailLevel = deck.Integer(3, 3);
  m.SensitivityFlag = deck.Integer(4, 4);

  deck.Read("size record");
  m.StationCount = deck.Integer(1, 5);
  m.ItemCount = deck.Integer(6, 10);
  m.ProductTypeCount = deck.Integer(11, 15);
  if (m.StationCount < 0 || m.StationCount + 1 > MaxStations)
    deck.Refuse(1, 5, "is not a number of workstations from 0 to " + std::to_string(MaxStations - 1));
  if (m.ItemCount < 1 || m.ItemCount + 5 > MaxPopulationIndex)
    deck.Refuse(6, 10, "is not a number of items from 1 to " + std::to_string(MaxPopulationIndex - 5));
  if (m.ProductTypeCount < 0 || m.ProductTypeCount > MaxProductTypes)
    deck.Refuse(11, 15, "is not a number of product types from 0 to " + std::to_string(MaxProductTypes));

  Station& transport = m.StationAt(m.TransportStation());
  deck.Read("transport record");
  transport.StationName = deck.Columns(1, 5);
  transport.ServerCount = deck.Integer(6, 10);
  if (transport.ServerCount <= 0) transport.ServerCount = 1;
  transport.ProcessingTime = deck.Real(11, 20);
  m.OperationsPerItem = deck.Single(21, 30);
  if (m.ProductTypeCount == 0 && !(m.OperationsPerItem > 0.0f))
    deck.Refuse(21, 30, "is not a positive mean number of operations per item (needed without product types)");

  for (int32_t i = 1; i <= m.StationCount; ++i) {
    Station& st = m.StationAt(i);
    deck.Read("station record", i);
    st.StationName = deck.Columns(1, 5);
    st.ServerCount = deck.Integer(6, 10);
    if (st.ServerCount < 1) deck.Refuse(6, 10, "is not a server count of 1 or more");
    st.VisitFrequency = deck.Real(11, 20);
    st.ProcessingTime = deck.Real(21, 30);
    st.StationVisits = 0.0;
    st.StationTotalTime = 0.0;
  }
}

// The product phase: each product record and its routing, accumulated, echoed and summarised.
void ReadProducts(DeckText& deck, Model& m, ReportWriter& report) {
  m.OperationsPerItem = 0.0f;
  WorkloadSummary summary;
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    ProductType& p = m.ProductAt(k);
    deck.Read("product record", 0, k);
    p.ProductTypeName = deck.Columns(1, 5);
    p.RoutingLength = deck.Integer(6, 10);
    p.ProductionFraction = deck.Real(11, 20);
    p.ItemValue = deck.Real(21, 30);
    if (p.ItemValue <= 0.0) p.ItemValue = 1.0;
    // Without routing records the type needs no operation, and its visit frequencies divide by 0.
    if (p.RoutingLength < 1) deck.Refuse(6, 10, "is not a routing length of 1 or more");

    if (m.RoutingEchoFlag != 1) WriteRoutingHeading(report, p.ProductTypeName);
    p.ProductOperations = 0.0;
    for (int32_t o = 1; o <= p.RoutingLength; ++o) {
      deck.Read("routing record", o, k);
      const int32_t s = deck.Integer(1, 5);
      if (s < 1 || s > m.StationCount)
        deck.Refuse(1, 5, "is not a workstation number from 1 to " + std::to_string(m.StationCount));
      const float t = deck.Single(6, 15);
      float f = deck.Single(16, 25);
      if (f <= 0.0f) f = 1.0f;
      if (m.RoutingEchoFlag == 0) WriteRoutingLine(report, o, s, t, f);
      AddRoutingOperation(m, k, s, t, f);
    }
    SummariseProductType(m, k, summary);
    if (m.RoutingEchoFlag != 1) WriteWorkloadSummary(report, m, k, summary, m.RoutingEchoFlag == 0);
  }
  if (!(m.OperationsPerItem > 0.0f))
    throw RunError(deck.Label() +
                   ": product records: the mean number of operations per item, weighted by the desired fractions "
                   "of production (columns 11-20), is not positive");
  if (!std::isfinite(m.OperationsPerItem))
    throw RunError(deck.Label() +
                   ": product records: the mean number of operations per item, weighted by the desired fractions "
                   "of production (columns 11-20), is beyond single precision");
}

// The records after the title: stations, product phase, the completed workload model.
}  // namespace

void ReadDeckBody(DeckText& deck, Model& m, ReportWriter& report) {
  ReadStations(deck, m);
  if (m.ProductTypeCount > 0) ReadProducts(deck, m, report);
  CompleteWorkloadModel(m);
  // Frequencies and times near the double limit can multiply past it (or give inf / inf).
  for (int32_t i = 1; i <= m.TransportStation(); ++i) {
    const Station& st = m.StationAt(i);
    if (!std::isfinite(st.VisitFrequency) || !std::isfinite(st.ProcessingTime) || !std::isfinite(st.Workload))
      throw RunError(deck.Label() + ": station " + std::to_string(i) + " (" + Quoted(st.StationName) +
                     "): its visit frequency, processing time or workload is beyond double precision");
    // A workload at the bottom of the double range has a rate of work beyond its top.
    if (st.Workload > 0.0 && st.Workload < DBL_MIN) {
      char figure[32];
      std::snprintf(figure, sizeof figure, "%.3g", st.Workload);
      throw RunError(deck.Label() + ": station " + std::to_string(i) + " (" + Quoted(st.StationName) +
                     "): its workload, " + figure + " minutes, is below the range of double precision");
    }
  }
  if (CountStationsWithWork(m) == 0)
    throw RunError(deck.Label() + ": no station has work (every workload is 0 or negative): nothing to analyse");
}

}  // namespace torv
