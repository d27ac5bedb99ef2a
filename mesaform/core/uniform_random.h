// The planner's one source of random numbers: a 32-bit PCG generator (PCG-XSH-RR, 64-bit state)
// started from the reference initializer of the PCG family, so that the same actions on the same
// data give the same random layouts in every run. Draws are single-precision values on [0, 1).
#pragma once

#include <cstdint>

namespace mesa {

class UniformRandom {
 public:
  // The reference PCG32 initial state and increment (PCG32_INITIALIZER of the reference code).
  static constexpr std::uint64_t InitialState = 0x853c49e6748fea9bULL;
  static constexpr std::uint64_t InitialIncrement = 0xda3e39cb94b95bdbULL;

  UniformRandom() = default;

  // The reference seeding of state and stream (pcg32_srandom_r); the planner itself never
  // seeds, it always starts from the initializer above.
  static UniformRandom Seeded(std::uint64_t initState, std::uint64_t initSeq) {
    UniformRandom r;
    r.state_ = 0;
    r.inc_ = (initSeq << 1u) | 1u;
    r.NextBits();
    r.state_ += initState;
    r.NextBits();
    return r;
  }

  // The next 32 random bits.
  std::uint32_t NextBits() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }

  // The top 24 of 32 bits scaled by 2^-24: exactly representable in a float, so the largest
  // value is 1 - 2^-24 and never 1.0.
  static float ToUnit(std::uint32_t bits) { return static_cast<float>(bits >> 8) * 0x1.0p-24f; }

  // Uniform on [0, 1).
  float Draw() { return ToUnit(NextBits()); }

 private:
  std::uint64_t state_ = InitialState;
  std::uint64_t inc_ = InitialIncrement;  // odd: the LCG increment, which selects the stream
};

}  // namespace mesa
