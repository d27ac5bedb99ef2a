// The planner's one source of random numbers: a 32-bit PCG generator (PCG-XSH-RR, 64-bit state)
// started from the reference initializer of the PCG family, so that the same actions on the same
// data give the same random layouts in every run. Draws are single-precision values on [0, 1).
#pragma once

#include <cstdint>

namespace mesa {

class UniformRandom {
 public:
  // The reference PCG32 initial state and stream (PCG32_INITIALIZER of the reference code).
  static constexpr std::uint64_t InitialState = 0x853c49e6748fea9bULL;
  static constexpr std::uint64_t Stream = 0xda3e39cb94b95bdbULL;  // odd: the LCG increment

  // The next 32 random bits.
  std::uint32_t NextBits() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + Stream;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }

  // Uniform on [0, 1): the top 24 bits scaled by 2^-24, exactly representable in a float, so the
  // largest draw is 1 - 2^-24 and a draw is never 1.0.
  float Draw() { return static_cast<float>(NextBits() >> 8) * 0x1.0p-24f; }

 private:
  std::uint64_t state_ = InitialState;
};

}  // namespace mesa
