// The increment of a station's mean number with the population, L(N) - L(N-1), which the
// sensitivities rest on, to a small relative error however closely the two means agree: the
// double difference of the means where it stands clearly above their rounding; otherwise the
// difference as sums of terms of one sign in long double, where the station's increment is small
// because one node is far busier than the rest; otherwise the two means formed again in binary
// floating point of 128 to 1280 bits. Each path is taken only where its error bound is known to
// be a small part of the increment.
#pragma once

#include <array>
#include <cstdint>

#include "core/model.h"
#include "core/network.h"

namespace torv {

// The increments of some nodes of one network, gathered as their measures are formed.
struct LengthIncrementSet {
  int32_t Count = 0;
  std::array<int32_t, MaxStations> Nodes{};         // 0-based nodes of the table
  std::array<double, MaxStations> Difference{};     // the double difference of the two means
  std::array<double, MaxStations> MeanSum{};        // the mean with N items plus the one with N - 1
  // Output of ResolveLengthIncrements: the increment, never negative, and the precision it was
  // resolved in: 53 bits where the double difference was kept, the bits of long double (64 on
  // x86) where the sums of one sign resolved it, else the bits of the wide type.
  std::array<double, MaxStations> Increment{};
  std::array<int32_t, MaxStations> PrecisionBits{};
};

// Adds node k (0-based), whose measures at the population of the set are m.
// REQUIRES: s.Count < MaxStations; m from ComputeStationMeasures.
void AddLengthIncrement(LengthIncrementSet& s, int32_t k, const StationMeasures& m);

// The bits of the wider types tried in turn, and the margin by which an increment must exceed the
// bound on its error to be accepted: 2^-ResolvedBits is its relative error at most, in 53 bits as
// in the wider ones. The widest type always ends the search (see ResolveLengthIncrements).
inline constexpr std::array<int32_t, 4> WidePrecisionBits = {128, 256, 512, 1280};
inline constexpr int32_t ResolvedBits = 20;

// Fills Increment and PrecisionBits of every node of s. A double difference at least
// 2^ResolvedBits times the bound on the rounding of the two means is kept as it is; the others
// are formed as sums of one sign in long double, and those still open in wider precision, every
// station still open in one pass per precision.
// REQUIRES: t solved with Status Ok, 1 <= N <= t.MaxN, the measures added at population N.
void ResolveLengthIncrements(const NormConstTable& t, int32_t N, LengthIncrementSet& s);

// The same with every increment formed in wide precision, whatever the other paths would give:
// what the widest path alone gives, for tests and benchmarks.
void ResolveLengthIncrementsInWidePrecision(const NormConstTable& t, int32_t N, LengthIncrementSet& s);

// Resolves s on the model's network at its population and stores each increment as the
// LengthIncrement of its station.
void StoreLengthIncrements(Model& m, LengthIncrementSet& s);

}  // namespace torv
