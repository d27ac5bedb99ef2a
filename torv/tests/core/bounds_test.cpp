// The rate bounds hold: the exact rate of the solved network lies between them at every n, on
// random networks with single servers, multi-server stations and pure delays; and they are exact
// where the rate has a closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "core/bounds.h"
#include "core/network.h"

namespace torv {
namespace {

NormConstTable Network(std::initializer_list<NetworkNode> nodes, int32_t maxN) {
  NormConstTable t;
  for (const NetworkNode& node : nodes) t.Nodes[t.NodeCount++] = node;
  t.MaxN = maxN;
  return t;
}

TEST(RateBounds, ExactForOneStation) {
  for (const int32_t c : {1, 3, 7}) {
    RateBounds b;
    ComputeRateBounds(Network({{1, 2.5, c}}, 20), 20, b);
    for (int32_t n = 1; n <= 20; ++n) {
      const double exact = std::min(n, c) / 2.5;
      EXPECT_NEAR(b.Lower[n], exact, 1e-12 * exact) << "c " << c << " n " << n;
      EXPECT_NEAR(b.Upper[n], exact, 1e-12 * exact) << "c " << c << " n " << n;
    }
    EXPECT_DOUBLE_EQ(b.Capacity, c / 2.5);
  }
}

// Single servers only: the classical balanced-job bounds.
TEST(RateBounds, SingleServersGiveTheBalancedJobLowerBound) {
  RateBounds b;
  ComputeRateBounds(Network({{1, 1.0, 1}, {2, 3.0, 1}, {3, 2.0, 1}}, 10), 10, b);
  for (int32_t n = 1; n <= 10; ++n) EXPECT_DOUBLE_EQ(b.Lower[n], std::min(n / (6.0 + (n - 1) * 3.0), 1 / 3.0));
  EXPECT_DOUBLE_EQ(b.Upper[1], 1 / 6.0);
  EXPECT_DOUBLE_EQ(b.Upper[10], 1 / 3.0);
}

TEST(RateBounds, HoldOnRandomNetworks) {
  std::mt19937_64 rng(14);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double tightest = 0.0;  // the largest lower / upper seen at a middle population
  for (int32_t trial = 0; trial < 1000; ++trial) {
    NormConstTable t;
    t.NodeCount = 1 + static_cast<int32_t>(unit(rng) * MaxStations);
    const int32_t maxN = 1 + static_cast<int32_t>(unit(rng) * MaxPopulationIndex);
    t.MaxN = maxN;
    for (int32_t i = 0; i < t.NodeCount; ++i) {
      int32_t c = 1 + static_cast<int32_t>(unit(rng) * 6);
      if (unit(rng) < 0.1) c = 1 + static_cast<int32_t>(unit(rng) * 300);
      t.Nodes[i] = NetworkNode{i + 1, c * std::pow(10.0, -2.0 + 4.0 * unit(rng)), c};
    }
    RateBounds b;
    ComputeRateBounds(t, maxN, b);
    SolveNetwork(t);
    ASSERT_EQ(t.Status, SolveStatus::Ok) << "trial " << trial;
    for (int32_t n = 1; n <= maxN; ++n) {
      const double exact = t.Ratio(n);
      // The exact rate carries a rounding error of some hundred units in the last place.
      ASSERT_LE(b.Lower[n], exact * (1 + 1e-12)) << "trial " << trial << " n " << n;
      ASSERT_GE(b.Upper[n], exact * (1 - 1e-12)) << "trial " << trial << " n " << n;
      ASSERT_LE(b.Upper[n], b.Capacity);
    }
    tightest = std::max(tightest, b.Lower[(maxN + 1) / 2] / b.Upper[(maxN + 1) / 2]);
  }
  EXPECT_GT(tightest, 0.9);  // not vacuous: somewhere they nearly meet
}

}  // namespace
}  // namespace torv
