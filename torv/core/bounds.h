// Bounds on the production rate of the closed network for every population n, valid with
// multi-server stations: the capacity and cycle-time (asymptotic) bounds and balanced-job bounds
// extended to c servers. Cheap (no convolution), so a search can test a configuration before it
// solves it.
#pragma once

#include <array>
#include <cstdint>

#include "core/network.h"

namespace torv {

// Rates in operations per minute, as NormConstTable::Ratio gives them; index n = 1..MaxN.
struct RateBounds {
  int32_t MaxN = 0;
  std::array<double, MaxPopulationIndex + 1> Lower{};
  std::array<double, MaxPopulationIndex + 1> Upper{};
  double Capacity = 0.0;  // min over the stations of servers / workload: the rate as n grows
};

// REQUIRES: 1 <= t.NodeCount <= MaxStations, 1 <= maxN <= MaxPopulationIndex, workloads finite
// and > 0 (t need not be solved).
void ComputeRateBounds(const NormConstTable& t, int32_t maxN, RateBounds& b);
// The smallest n whose upper bound reaches rate (operations per minute): no population below it
// reaches the rate. maxN + 1 when none up to maxN does.
int32_t FewestItemsForRate(const NormConstTable& t, double rate, int32_t maxN);


}  // namespace torv
