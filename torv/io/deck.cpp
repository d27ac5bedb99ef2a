/*
 * Turns the fixed-column records of a deck into two results side by side: the ModelInput, holding
 * what the deck says once defaults are applied, and the Model the analysis works on. The title
 * must be read first and the body next from the same DeckText, since each Read moves on by one
 * line. The station table is filled before the products, because ReadProducts takes its counts
 * from the Model, and CompleteModel comes last, when every routing has been added. A refusal
 * leaves by exception, so both results may then be partly filled.
 */
#include "io/deck.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "core/model.h"
#include "io/model_input.h"

namespace torv {

void ReadTitleRecord(DeckText& deck, Model& m, ModelInput& read) {
  deck.Read("title record");
  // Columns pads with blanks, so the title is 80 characters long even when its line is short or
  // empty.
  read.Title = deck.Columns(1, 80);
  m.DeckTitle = read.Title;
}

namespace {

// A name's 5 columns; the trailing blanks only keep the report's columns aligned.
std::string NameOf(const std::string& columns) { return columns.substr(0, columns.find_last_not_of(' ') + 1); }

// The option, size, transport and station records, with the checks of the model's limits.
// Returns P, the number of product types that follow.
int32_t ReadStations(DeckText& deck, ModelInput& in) {
  deck.Read("option record");
  in.RoutingEchoFlag = deck.Integer(1, 1);
  in.InputSummaryFlag = deck.Integer(2, 2);
  in.StationDetailLevel = deck.Integer(3, 3);
  in.SensitivityFlag = deck.Integer(4, 4);

  deck.Read("size record");
  const int32_t stations = deck.Integer(1, 5);
  in.ItemCount = deck.Integer(6, 10);
  const int32_t types = deck.Integer(11, 15);
  // The extra entry is for the transport station, so a deck with 0 workstations still passes.
  if (stations < 0 || stations + 1 > MaxStations)
    deck.Refuse(1, 5, "is not a number of workstations from 0 to " + std::to_string(MaxStations - 1));
  if (in.ItemCount < 1 || in.ItemCount + 5 > MaxPopulationIndex)
    deck.Refuse(6, 10, "is not a number of items from 1 to " + std::to_string(MaxPopulationIndex - 5));
  if (types < 0 || types > MaxProductTypes)
    deck.Refuse(11, 15, "is not a number of product types from 0 to " + std::to_string(MaxProductTypes));

  TransportInput& transport = in.Transport;
  deck.Read("transport record");
  transport.Name = NameOf(deck.Columns(1, 5));
  transport.Vehicles = deck.Integer(6, 10);
  // A vehicle count of zero or less quietly becomes 1, whereas a station's server count below 1 is
  // refused.
  if (transport.Vehicles <= 0) transport.Vehicles = 1;
  transport.MinutesPerMove = deck.Real(11, 20);
  transport.OperationsPerItem = deck.Single(21, 30);
  // Written as a negated comparison so that a NaN would be refused too. With product types the
  // field may hold any readable number.
  if (types == 0 && !(transport.OperationsPerItem > 0.0f))
    deck.Refuse(21, 30, "is not a positive mean number of operations per item (needed without product types)");

  for (int32_t i = 1; i <= stations; ++i) {
    StationInput st;
    deck.Read("station record", i);
    st.Name = NameOf(deck.Columns(1, 5));
    st.Servers = deck.Integer(6, 10);
    if (st.Servers < 1) deck.Refuse(6, 10, "is not a server count of 1 or more");
    st.VisitFrequency = deck.Real(11, 20);
    st.MinutesPerOperation = deck.Real(21, 30);
    in.Stations.push_back(std::move(st));
  }
  return types;
}

// The product phase: each product record and its routing, accumulated, echoed and summarised as
// they are read.
void ReadProducts(DeckText& deck, Model& m, ReportWriter& report, ModelInput& in) {
  for (int32_t k = 1; k <= m.ProductTypeCount; ++k) {
    ProductInput p;
    deck.Read("product record", 0, k);
    p.Name = NameOf(deck.Columns(1, 5));
    const int32_t routingLength = deck.Integer(6, 10);
    p.Fraction = deck.Real(11, 20);
    p.Value = deck.Real(21, 30);
    // Defaults are applied before BeginProductType, so the Model and the ModelInput get the same
    // value: -3 becomes 1 in both.
    if (p.Value <= 0.0) p.Value = 1.0;
    // Without routing records the type needs no operation, and its visit frequencies divide by 0.
    if (routingLength < 1) deck.Refuse(6, 10, "is not a routing length of 1 or more");

    // The routing is still empty here, which is why its length is passed separately.
    BeginProductType(p, routingLength, k, m, report);
    for (int32_t o = 1; o <= routingLength; ++o) {
      deck.Read("routing record", o, k);
      RoutingStep step;
      step.Station = deck.Integer(1, 5);
      // Refuse quotes the line last read, so this check must come before the next Read, and before
      // AddRoutingStep is given the station number.
      if (step.Station < 1 || step.Station > m.StationCount)
        deck.Refuse(1, 5, "is not a workstation number from 1 to " + std::to_string(m.StationCount));
      step.Minutes = deck.Single(6, 15);
      step.Frequency = deck.Single(16, 25);
      if (step.Frequency <= 0.0f) step.Frequency = 1.0f;
      AddRoutingStep(step, o, k, m, report);
      p.Routing.push_back(step);
    }
    EndProductType(k, m, report);
    in.Products.push_back(std::move(p));
  }
}

}  // namespace

void ReadDeckBody(DeckText& deck, Model& m, ReportWriter& report, ModelInput& read) {
  const int32_t types = ReadStations(deck, read);
  FillStationTable(read, types, m);
  ReadProducts(deck, m, report, read);
  // The lambda holds m by reference and looks up a station's name only when called, so places must
  // not outlive m.
  const ModelPlaces places{deck.Label(), "product records", "(columns 11-20)", [&m](int32_t i) {
                             return "station " + std::to_string(i) + " (" + Quoted(m.StationAt(i).StationName) + ")";
                           }};
  CompleteModel(m, places);
}

}  // namespace torv
