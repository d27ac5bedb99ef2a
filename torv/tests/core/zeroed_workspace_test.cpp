// The run's large workspaces taken zeroed from calloc: each is the value-initialised workspace,
// also when its block was used before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "core/network.h"
#include "core/zeroed_workspace.h"

namespace torv {
namespace {

template <typename T>
bool AllBytesZero(const T& value) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
  for (size_t i = 0; i < sizeof(T); ++i)
    if (bytes[i] != 0) return false;
  return true;
}

TEST(ZeroedWorkspace, HoldsTheValueInitialisedReducedConstants) {
  // The workspace stands for T{} only where T{} is all bytes zero.
  const auto initialised = std::make_unique<ReducedNormConsts>();
  ASSERT_TRUE(AllBytesZero(*initialised));
  // A block written over and given back comes back cleared.
  for (int round = 0; round < 3; ++round) {
    const ZeroedWorkspace<ReducedNormConsts> w;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&*w) % alignof(ReducedNormConsts), 0u);
    EXPECT_TRUE(AllBytesZero(*w)) << "round " << round;
    std::memset(static_cast<void*>(&*w), 0xa5, sizeof(ReducedNormConsts));
    w->Scaled[3][7] = 1.5;
    EXPECT_EQ(w->Scaled[3][7], 1.5);
  }
}

}  // namespace
}  // namespace torv
