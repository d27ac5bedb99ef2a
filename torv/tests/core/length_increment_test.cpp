// The length increments against a plain 3000-bit computation, where the two double means agree to
// far more digits than they hold (tiny workloads beside a bottleneck at 245 items) and where they
// do not, with the path each increment takes (the double difference, the sums of one sign in long
// double, the wide floating point); the paths side by side on random networks; and the
// increments of a network adding up to 1.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/length_increment.h"
#include "core/network.h"
#include "increment_reference.h"

namespace torv {
namespace {

struct NodeSpec {
  double Workload;
  int32_t Servers;
};

// A network solved at N with every node's measures, and its increments resolved as the run does
// (Resolved) and in wide precision throughout (Wide).
struct Increments {
  NormConstTable Table;
  std::unique_ptr<ReducedNormConsts> Reduced = std::make_unique<ReducedNormConsts>();
  std::unique_ptr<StationMeasures> Measures = std::make_unique<StationMeasures>();
  LengthIncrementSet Resolved, Wide;
  std::vector<double> RawDifference;
};

std::unique_ptr<Increments> Solve(const std::vector<NodeSpec>& nodes, int32_t N) {
  auto r = std::make_unique<Increments>();
  NormConstTable& t = r->Table;
  t.NodeCount = static_cast<int32_t>(nodes.size());
  for (int32_t k = 0; k < t.NodeCount; ++k) t.Nodes[k] = {k + 1, nodes[k].Workload, nodes[k].Servers};
  t.MaxN = N + 5;
  SolveNetwork(t);
  if (t.Status != SolveStatus::Ok) return r;
  ComputeReducedNormConsts(t, N, *r->Reduced);
  for (int32_t k = 0; k < t.NodeCount; ++k) {
    ComputeStationMeasures(t, *r->Reduced, k, N, *r->Measures);
    AddLengthIncrement(r->Resolved, k, *r->Measures);
    AddLengthIncrement(r->Wide, k, *r->Measures);
    r->RawDifference.push_back(r->Measures->LengthIncrement);
  }
  ResolveLengthIncrements(t, N, r->Resolved);
  ResolveLengthIncrementsInWidePrecision(t, N, r->Wide);
  return r;
}

// Within 1e-6 of the reference, or both below the smallest normal double by less than the
// spacing of the subnormals.
void ExpectNearReference(double got, double ref) {
  if (std::fabs(ref) < DBL_MIN) {
    EXPECT_LE(std::fabs(got - ref), std::ldexp(1.0, DBL_MIN_EXP - DBL_MANT_DIG)) << got << " against " << ref;
  } else {
    EXPECT_LE(std::fabs(got - ref), 1e-6 * std::fabs(ref)) << got << " against " << ref;
  }
}

struct NetworkCase {
  const char* Name;
  std::vector<NodeSpec> Nodes;
  int32_t N;
  // The path of each node: d the double difference, s the sums of one sign in long double, w the
  // wide floating point.
  std::string Paths;
};

void PrintTo(const NetworkCase& c, std::ostream* os) { *os << c.Name; }

class AgainstTheReference : public testing::TestWithParam<NetworkCase> {};

TEST_P(AgainstTheReference, EveryIncrementIsWithinAMillionthOfIt) {
  const NetworkCase& c = GetParam();
  const auto r = Solve(c.Nodes, c.N);
  ASSERT_EQ(r->Table.Status, SolveStatus::Ok);
  for (int32_t k = 0; k < r->Table.NodeCount; ++k) {
    SCOPED_TRACE(testing::Message() << c.Name << ", node " << k);
    const double ref = reference::LengthIncrement(r->Table, k, c.N);
    const int32_t bits = r->Resolved.PrecisionBits[k];
    const char path = bits == DBL_MANT_DIG ? 'd' : bits == LDBL_MANT_DIG ? 's' : 'w';
    EXPECT_EQ(path, c.Paths[static_cast<size_t>(k)]) << bits << " bits";
    if (path == 'd') {
      EXPECT_EQ(r->Resolved.Increment[k], r->RawDifference[k]);  // kept bit for bit
    }
    ExpectNearReference(r->Resolved.Increment[k], ref);
    ExpectNearReference(r->Wide.Increment[k], ref);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Networks, AgainstTheReference,
    testing::Values(
        // The workloads the model gives the network of 1e-8-minute times at 245 items: the
        // transport is the bottleneck, the others' increments are about 1e-45 and smaller.
        NetworkCase{"tiny times at a five-server station", {{5e-9, 5}, {5e-9, 1}, {1e-8, 1}}, 245, "ssd"},
        NetworkCase{"tiny times at single servers", {{5e-9, 1}, {5e-9, 1}, {1e-8, 1}}, 245, "ssd"},
        // Increments that underflow the double range: 0, and the bottleneck's 1.
        NetworkCase{"a far lighter station", {{1e-5, 1}, {1.0, 1}}, 245, "sd"},
        // Factors of 1e-9 to the 245th lie beyond the range of long double: the wide path.
        NetworkCase{"a station a billion times lighter", {{1e-9, 1}, {1.0, 1}, {0.5, 2}}, 245, "wdw"},
        NetworkCase{"a delay beside a bottleneck", {{3.0, 300}, {2.0, 1}, {1.5, 2}}, 245, "sds"},
        NetworkCase{"two stations near each other", {{2.0, 1}, {1.9, 1}, {0.4, 3}}, 60, "ddd"},
        NetworkCase{"one item", {{2.0, 1}, {7.0, 3}}, 1, "dd"},
        NetworkCase{"one node", {{4.0, 2}}, 100, "d"}),
    [](const testing::TestParamInfo<NetworkCase>& info) {
      std::string name = info.param.Name;
      for (char& ch : name)
        if (ch == ' ' || ch == '-') ch = '_';
      return name;
    });

// Random networks of up to a dozen nodes, single servers, multi-servers and delays, workloads
// spread over three decades (or twelve, beyond what long double holds at large N) and the whole
// network over forty: the increments agree with the wide path to the resolution promised, the
// double difference where it is kept bit for bit, the wide path with itself where it is taken;
// and the increments add up to 1 (the means add up to N and to N - 1).
TEST(LengthIncrement, TheDoubleDifferenceAndTheWidePathAgreeOnRandomNetworks) {
  std::mt19937 random(20261224);
  const int32_t populations[] = {1, 2, 7, 30, 120, 245};
  int32_t kept = 0;
  int32_t oneSign = 0;
  int32_t formed = 0;
  for (int32_t network = 0; network < 36; ++network) {
    const int32_t N = populations[network % 6];
    const int32_t count = 1 + static_cast<int32_t>(random() % 12);
    const double scale = std::pow(10.0, std::uniform_real_distribution<double>(-20, 20)(random));
    const double decades = network % 12 < 6 ? 3.0 : 12.0;
    std::vector<NodeSpec> nodes;
    for (int32_t k = 0; k < count; ++k) {
      const int32_t servers[] = {1, 1, 2, 3, 5, 8, N + 3};
      const int32_t c = servers[random() % 7];
      nodes.push_back({scale * c * std::pow(10.0, std::uniform_real_distribution<double>(-decades, 0)(random)), c});
    }
    SCOPED_TRACE(testing::Message() << "network " << network << ": " << count << " nodes, N = " << N);
    const auto r = Solve(nodes, N);
    ASSERT_EQ(r->Table.Status, SolveStatus::Ok);
    double sum = 0;
    for (int32_t k = 0; k < count; ++k) {
      SCOPED_TRACE(k);
      const double resolved = r->Resolved.Increment[k];
      const double wide = r->Wide.Increment[k];
      EXPECT_GT(r->Wide.PrecisionBits[k], DBL_MANT_DIG);
      EXPECT_GE(resolved, 0.0);
      const int32_t bits = r->Resolved.PrecisionBits[k];
      if (bits == DBL_MANT_DIG) {
        ++kept;
        EXPECT_EQ(resolved, r->RawDifference[k]);
      } else if (bits == LDBL_MANT_DIG) {
        ++oneSign;
      } else {
        ++formed;
        EXPECT_EQ(resolved, wide);
      }
      EXPECT_LE(std::fabs(resolved - wide), std::ldexp(wide, -ResolvedBits) + std::ldexp(1.0, DBL_MIN_EXP - DBL_MANT_DIG));
      if (N <= 30) ExpectNearReference(wide, reference::LengthIncrement(r->Table, k, N));
      sum += resolved;
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
  }
  // Every path was taken, many times.
  EXPECT_GT(kept, 40);
  EXPECT_GT(oneSign, 20);
  EXPECT_GT(formed, 5);
}

}  // namespace
}  // namespace torv
