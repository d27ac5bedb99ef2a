// A deliberately plain statement of a node's length increment, L(N) - L(N-1), for the tests of
// the increment: every node's factors D^x / (min(c,1) ... min(c,x)) from its unscaled workload,
// the network without the node by direct convolution of all the others, and the two means and
// their difference, all in 3000-bit binary floating point (far beyond any cancellation of the
// means that a double increment can show).
#pragma once

#include <cstdint>

#include "core/network.h"

namespace torv::reference {

// REQUIRES: 1 <= N <= t.MaxN, 0 <= k < t.NodeCount, every workload > 0 (t need not be solved).
double LengthIncrement(const NormConstTable& t, int32_t k, int32_t N);

}  // namespace torv::reference
