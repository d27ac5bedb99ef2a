// The model as read, before the workload model is built from it: every value of a deck's records
// (after the deck's three defaults) or of a model document, with the routings kept, so that it can
// be written out again as a model document. Building it into the run-wide model is the product
// phase, the same for both inputs, so that a deck and its model document give the same report.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace torv {

class ReportWriter;

// Names and the title are held whole; the report prints a name in 5 columns and the title in 80.
inline constexpr size_t ReportNameColumns = 5;
inline constexpr size_t TitleColumns = 80;

struct RoutingStep {
  int32_t Station = 0;     // workstation 1..M
  float Minutes = 0.0f;    // processing minutes of the operation
  float Frequency = 1.0f;  // > 0 once the default is applied
};

struct StationInput {
  std::string Name;
  int32_t Servers = 1;
  // With product types the starting values of the routing sums (normally 0); without them the
  // station's fraction of all operations and its minutes per operation.
  double VisitFrequency = 0.0;
  double MinutesPerOperation = 0.0;
};

struct TransportInput {
  std::string Name;
  int32_t Vehicles = 1;
  double MinutesPerMove = 0.0;
  float OperationsPerItem = 0.0f;  // used only without product types
};

struct ProductInput {
  std::string Name;
  double Fraction = 0.0;
  double Value = 1.0;
  std::vector<RoutingStep> Routing;
};

struct ModelInput {
  std::string Title;
  int32_t RoutingEchoFlag = 0;
  int32_t InputSummaryFlag = 0;
  int32_t StationDetailLevel = 0;
  int32_t SensitivityFlag = 0;
  int32_t ItemCount = 0;  // N, the pallets
  TransportInput Transport;
  std::vector<StationInput> Stations;  // 1..M in order
  std::vector<ProductInput> Products;  // 1..P in order
};

// A whole name as the report's 5 columns show it: its first 5 bytes, cut before a character they
// would split, padded with blanks.
std::string ReportName(std::string_view whole);

// How the checks of the built model name their place in the text the model came from.
struct ModelPlaces {
  std::string Label;      // the file, first in every message
  std::string Mix;        // the product types as a whole
  std::string MixFields;  // the fields that weight them
  std::function<std::string(int32_t station)> Station;  // station 1..M+1
};

// Building the run-wide model from what was read, in three steps, so that a deck can take them
// record by record (its routing echo comes out while the deck is read) and a model document at once.
//
// The flags, the sizes (P = productTypes; M from in.Stations) and the station table with the
// transport station last. REQUIRES: in within the model's capacities, servers >= 1.
void FillStationTable(const ModelInput& in, int32_t productTypes, Model& m);
// Product type k (1..P, in order), in the steps a deck takes record by record: the product
// record (type's name, fraction and value; its routing given by the steps that follow, routingLength
// of them), each routing step o = 1.. (station 1..M), then the end of the type. The routing is
// accumulated, echoed and summarised in the report as the routing echo flag selects.
void BeginProductType(const ProductInput& type, int32_t routingLength, int32_t k, Model& m, ReportWriter& report);
void AddRoutingStep(const RoutingStep& step, int32_t o, int32_t k, Model& m, ReportWriter& report);
void EndProductType(int32_t k, Model& m, ReportWriter& report);
// The workload model completed with the bottleneck. Throws RunError, naming the places, when it
// cannot be analysed: the mean number of operations per item not positive or beyond single
// precision, a station's figures beyond double precision, no station with work.
void CompleteModel(Model& m, const ModelPlaces& places);

// All three for a model read at once.
void BuildModel(const ModelInput& in, Model& m, ReportWriter& report, const ModelPlaces& places);

}  // namespace torv
