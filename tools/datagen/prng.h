// Fixed-seed pseudo-random numbers for the data generator.
// Every random choice in the generated pictures and sounds comes from one of these,
// seeded with a constant, so that two builds write the same bytes. Not for the game.
#pragma once

#include <cstdint>

namespace datagen {

// SplitMix64: small, fast and identical on every platform (integer arithmetic only).
class Prng {
 public:
  explicit Prng(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in [0, 1), 24 bits of resolution.
  float Unit() { return static_cast<float>(Next() >> 40) / 16777216.0f; }

  // Uniform integer in [lo, hi], both inclusive.
  int Range(int lo, int hi) {
    const uint64_t span = static_cast<uint64_t>(hi - lo + 1);
    return lo + static_cast<int>(Next() % span);
  }

  // Uniform in [-1, 1).
  float Signed() { return Unit() * 2.0f - 1.0f; }

  bool Chance(float p) { return Unit() < p; }

 private:
  uint64_t state_;
};

}  // namespace datagen
