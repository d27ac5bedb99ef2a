// A plain scalar statement of the solver's arithmetic, one operation at a time in the order the
// figures depend on: each node's head sum in ascending k, its geometric tail, pure delays merged
// first in a chain, the halving tree of the reduced constants, the scale shift and the station
// sums. The fast solver must give exactly these doubles, bit for bit.
#pragma once

#include <cstdint>
#include <vector>

#include "core/network.h"

namespace torv::reference {

using Series = std::vector<double>;

struct Solved {
  SolveStatus Status = SolveStatus::Ok;
  double Scale = 1.0;
  Series Scaled;  // 0..MaxN
};
Solved Solve(const NormConstTable& t);

// Reduced[k][n], n = 0..N, for every node k; t as solved by SolveNetwork (its Scale is used).
std::vector<Series> Reduced(const NormConstTable& t, int32_t N);

struct Measures {
  double Busy = 0, Mean = 0, Seen = 0;
  Series Q, E;  // x = 0..N
};
Measures StationMeasures(const NormConstTable& t, const std::vector<Series>& reduced, int32_t k, int32_t N);

}  // namespace torv::reference
