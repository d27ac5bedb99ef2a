// The closed product-form network: normalisation constants by convolution over the stations with
// work (multi-server stations load-dependent), held scaled so that they neither overflow nor
// underflow, and the per-station measures at the population N built on the constants of the
// network without the station (formed by convolution, never by undoing one).
#pragma once

#include <array>
#include <cstdint>

namespace torv {

inline constexpr int32_t MaxStations = 50;          // transport station included
inline constexpr int32_t MaxPopulationIndex = 250;  // N + 5 <= 250

// Outcome of SolveNetwork.
enum class SolveStatus : int32_t {
  Ok,
  BadInput,    // node count or MaxN outside the capacities, or a workload not finite and > 0
  OutOfRange,  // the workloads span more than the double exponent range can hold
};

// One node of the network: a station whose workload is positive.
struct NetworkNode {
  int32_t Station = 0;      // station number in the model (1..M+1), for the caller's use
  double Workload = 0.0;    // minutes of work per operation, > 0
  int32_t ServerCount = 1;  // 1 or less: single server; 2 or more: load-dependent
};

// NormConst(n) = Scaled[n] * Scale^n for n = 0..MaxN, Scaled[0] = 1.
struct NormConstTable {
  // Input.
  int32_t NodeCount = 0;
  std::array<NetworkNode, MaxStations> Nodes{};  // 0-based, in station order
  int32_t MaxN = 0;                              // largest population solved (N + 5)

  // Output of SolveNetwork. Scale is a power of two; Scaled[1..MaxN] are normal doubles when Ok.
  SolveStatus Status = SolveStatus::Ok;
  double Scale = 1.0;  // minutes; the solve runs in workloads divided by Scale
  std::array<double, MaxPopulationIndex + 1> Scaled{};
  // The constants of the nodes [NodeCount / 2, NodeCount) and of the nodes [0, NodeCount / 2),
  // n = 0..MaxN, as the solve formed them on the way, in the scale HalfScale (0 when it formed
  // none): the first step of the reduced constants, which takes them from here when that is exact.
  double HalfScale = 0.0;
  std::array<std::array<double, MaxPopulationIndex + 1>, 2> Halves{};

  // NormConst(n-1) / NormConst(n), operations per minute; 1 <= n <= MaxN.
  double Ratio(int32_t n) const { return Scaled[n - 1] / Scaled[n] / Scale; }
  // NormConst(1): the sum of the workloads of the network, minutes.
  double First() const { return Scaled[1] * Scale; }
};

// REQUIRES: 1 <= t.NodeCount <= MaxStations, 1 <= t.MaxN <= MaxPopulationIndex, every workload > 0.
// Sets t.Status; anything but Ok leaves the constants unusable (checked, never garbage).
void SolveNetwork(NormConstTable& t);

// Measures of one node at the population N (N <= t.MaxN). The float fields are computed in double
// and rounded when stored; LengthIncrement is the difference of the two means in double.
struct StationMeasures {
  float BusyServers = 0;
  float ServerUtilization = 0;
  float P0 = 0;  // fraction of time with no item at the station
  float E0 = 0;  // fraction of time with more than 0 items
  // x = 1..N; [0] holds P0 and E0 in double, entries past N are 0. The exceed fractions are sums
  // of the exact-x fractions above x, so they never go below 0 and ExceedProbability[N] is 0.
  std::array<double, MaxPopulationIndex + 1> QueueProbability{};
  std::array<double, MaxPopulationIndex + 1> ExceedProbability{};
  float MeanAtStation = 0;
  float MeanSeenOnArrival = 0;  // mean at the station with N - 1 items circulating
  double LengthIncrement = 0;   // MeanAtStation - MeanSeenOnArrival
};

// Workspace for the constants of the network without each node, n = 0..N, scaled like the table
// (entries past N are left as they were). Sums of positive terms only: never formed by taking one
// node out of the full constants, which cancels at large N.
struct ReducedNormConsts {
  std::array<std::array<double, MaxPopulationIndex + 1>, MaxStations> Scaled{};

  // Room for the series in flight while they are formed (zeros on either side of each); nothing
  // to read in it afterwards.
  static constexpr int32_t PaddedLength = 32 + MaxPopulationIndex + 1 + 32;
  struct alignas(64) PaddedSeries {
    std::array<double, PaddedLength> v;
  };
  std::array<PaddedSeries, 5 * MaxStations> Work{};

  // Room for chains that run side by side in the lanes of a vector (a chain to a lane, or the
  // steps of a chain along the lanes): rows of eight values, one population of each lane per row,
  // each lane shifted by rows of its own.
  static constexpr int32_t LaneRows = 16 + MaxPopulationIndex + 1 + 8 * 16 + 16;
  struct alignas(64) LaneBuffer {
    std::array<std::array<double, 8>, LaneRows> Rows;
  };
  static constexpr int32_t LaneBuffers = 6;
  std::array<LaneBuffer, LaneBuffers> LaneWork{};
};

// Fills the reduced constants of every node: each the convolution of all the other nodes, built
// by halving the node range (each half's outside network gains the other half's nodes), so that
// every node is added about log2(NodeCount) times in all.
// REQUIRES: t solved with Status Ok, 1 <= N <= t.MaxN.
void ComputeReducedNormConsts(const NormConstTable& t, int32_t N, ReducedNormConsts& r);

// All measures of node k (0-based) at population N, from the table and its reduced constants.
// REQUIRES: r filled by ComputeReducedNormConsts(t, N, r).
void ComputeStationMeasures(const NormConstTable& t, const ReducedNormConsts& r, int32_t k, int32_t N,
                            StationMeasures& m);

// The measures of count nodes at once (nodes[i] into *out[i]), the same values as one at a time,
// in a fraction of the time.
void ComputeStationMeasures(const NormConstTable& t, const ReducedNormConsts& r, int32_t N, const int32_t* nodes,
                            int32_t count, StationMeasures* const* out);

}  // namespace torv
