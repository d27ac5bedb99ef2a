// The run-wide model of the analyser: the station table (the transport station last), the
// product-type table, the routing workload model with the bottleneck, the network built from the
// stations with work, and every figure of the report derived from its constants.
// Pure computation: nothing here reads the deck or writes the report.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/network.h"

namespace torv {

inline constexpr int32_t MaxProductTypes = 80;

// One entry of the station table. VisitFrequency and ProcessingTime change meaning during the
// run: as read, then mix-weighted sums per item after the product phase, then per-operation
// values once the workload model is complete.
struct Station {
  std::string Name;                   // whole, as the outputs beside the report give it
  std::string StationName = "     ";  // the report's 5 columns of the name
  int32_t ServerCount = 0;
  double VisitFrequency = 0.0;    // after completion: fraction of all operations done here
  double ProcessingTime = 0.0;    // minutes; after completion: per visit (per move for transport)
  double Workload = 0.0;          // minutes of work per operation
  double StationVisits = 0.0;     // accumulators of the current product type's routing
  double StationTotalTime = 0.0;
  // The visit frequency and processing time as read, before the product phase adds to them.
  double ReadVisitFrequency = 0.0;
  double ReadProcessingTime = 0.0;
};

struct ProductType {
  std::string Name;  // whole, as the outputs beside the report give it
  std::string ProductTypeName = "     ";  // the report's 5 columns of the name
  int32_t RoutingLength = 0;
  double ProductionFraction = 0.0;
  double ItemValue = 0.0;
  double ProductOperations = 0.0;  // operations to complete one item of this type
  // Minutes per operation of this type at each workstation; index 0 unused, transport stays 0.
  std::array<double, MaxStations + 1> ProductWorkload{};
  // The routing per workstation as accumulated (frequencies, minutes x frequency), kept so that
  // the workload model can be formed again with other fractions or times (what-if sweeps).
  std::array<double, MaxStations + 1> RoutingVisits{};
  std::array<double, MaxStations + 1> RoutingTime{};
};

// The figures printed with the system performance measures (single precision as held).
struct SystemMeasures {
  float ProductionRate = 0;  // items per hour at N
  std::array<float, MaxProductTypes + 1> NumberPerHour{};
  std::array<float, MaxProductTypes + 1> ValuePerHour{};
  float TotalValue = 0;
  float TimeInSystem = 0;  // minutes per item
  float ProcessingPerItem = 0;
  float TravelingPerItem = 0;
  float WaitingPerItem = 0;
};

struct Model {
  std::string DeckTitle;  // 80 characters, trailing blanks kept
  int32_t RoutingEchoFlag = 0;
  int32_t InputSummaryFlag = 0;
  int32_t StationDetailLevel = 0;
  int32_t SensitivityFlag = 0;
  int32_t StationCount = 0;      // M; entry M+1 is the transport station
  int32_t ItemCount = 0;         // N
  int32_t ProductTypeCount = 0;  // P

  std::array<Station, MaxStations + 1> Stations{};          // 1..M+1
  std::array<ProductType, MaxProductTypes + 1> Products{};  // 1..P

  float OperationsPerItem = 0;
  float PeakServerWorkload = 0;
  int32_t BottleneckStation = 0;

  // The network of the stations with work, in station order, solved for 1..N+5 items.
  NormConstTable Network{};
  std::array<int32_t, MaxStations + 1> NodeOfStation{};  // node index, -1 for a station without work

  SystemMeasures System{};
  std::array<double, MaxStations + 1> LengthIncrement{};  // 0 for stations without work

  Station& StationAt(int32_t i) { return Stations[static_cast<size_t>(i)]; }
  const Station& StationAt(int32_t i) const { return Stations[static_cast<size_t>(i)]; }
  ProductType& ProductAt(int32_t k) { return Products[static_cast<size_t>(k)]; }
  const ProductType& ProductAt(int32_t k) const { return Products[static_cast<size_t>(k)]; }
  int32_t TransportStation() const { return StationCount + 1; }
};

// ---- Product phase, one product type at a time ----------------------------------------------

// REQUIRES: 1 <= s <= M. f already defaulted (> 0).
void AddRoutingOperation(Model& m, int32_t k, int32_t s, float t, float f);

// One line of the product workload summary: a workstation visited by the type.
struct WorkloadLine {
  int32_t Station = 0;
  double Visits = 0.0;
  float VisitFrequency = 0;
  double TotalTime = 0.0;
  float AverageTime = 0;
  float RelativeWorkload = 0;
};
struct WorkloadSummary {
  int32_t LineCount = 0;
  std::array<WorkloadLine, MaxStations> Lines{};
};

// Ends the routing of type k: per-station workloads of the type, weighted into the station table
// by its production fraction; the accumulators return to 0. REQUIRES: ProductOperations(k) > 0.
void SummariseProductType(Model& m, int32_t k, WorkloadSummary& summary);

// Visit frequencies per operation, processing times per visit, workloads and the bottleneck.
// REQUIRES: OperationsPerItem > 0, every workstation ServerCount >= 1.
void CompleteWorkloadModel(Model& m);

// Forms the workload model again from what the deck gave, with a factor on the routing times at
// each workstation (timeFactor[1..M]; 1 keeps them): with every factor 1 and the fractions as
// read, the very model of the deck. Server counts and N are taken as they are in m.
// REQUIRES: m completed by CompleteWorkloadModel after a product phase (P > 0), the fractions
// giving a positive OperationsPerItem.
void RebuildWorkloadModel(Model& m, const std::array<double, MaxStations + 1>& timeFactor);

// ---- Network and system measures ------------------------------------------------------------

// Number of stations with positive workload.
int32_t CountStationsWithWork(const Model& m);

// The desired fractions of production of types 1..P added up, in type order. The run uses the
// fractions as given whatever their sum; away from 1 the rates per type do not add up to the
// production rate.
double ProductionFractionSum(const Model& m);

// Builds the network of the stations with work (MaxN = N + 5) and solves it.
// REQUIRES: at least one station with work, 1 <= N <= MaxPopulationIndex - 5.
void SolveModelNetwork(Model& m);

void ComputeSystemMeasures(Model& m);

// ---- Functions of n -------------------------------------------------------------------------

struct FunctionsRow {
  int32_t n = 0;
  float Rate = 0;  // items per hour
  float Time = 0;  // minutes in system
};
struct FunctionsOfN {
  FunctionsRow First{};      // n = 1
  bool LeadingDots = false;  // rows between 1 and the first further row are left out
  int32_t RowCount = 0;
  std::array<FunctionsRow, 12> Rows{};  // n = max(2, N - 5) .. N + 5
  float LimitProductionRate = 0;
};
void ComputeFunctionsOfN(const Model& m, FunctionsOfN& f);

// ---- Station measures -----------------------------------------------------------------------

struct StationTableRow {
  float ServerUtilization = 0;
  float BusyServers = 0;
};
// Busy servers g(N-1) D / g(N) and their utilisation; 0 for a station without work.
StationTableRow ComputeStationTableRow(const Model& m, int32_t i);

struct StationPageFigures {
  float ItemsWaiting = 0;
  float VisitsPerItem = 0;
  float TotalPerOperation = 0;
  float TotalPerItem = 0;
  float ProcessingPerItem = 0;
  float WaitingPerOperation = 0;
  float WaitingPerItem = 0;
};
StationPageFigures ComputeStationPage(const Model& m, int32_t i, const StationMeasures& s);

// The single-precision value nearest to 0.00005, compared with the double fractions.
inline constexpr float DistributionThreshold = 0.00005f;

// Largest x of the distribution table: rows 1..x are printed (0 when only the zero row is).
int32_t DistributionLastRow(const StationMeasures& s, int32_t N);

}  // namespace torv
