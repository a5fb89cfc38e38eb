// The random module: one linear congruential generator shared by the whole program.
// Every draw advances vo_random_Seed exactly once. Not thread-safe (main thread only).
#pragma once

#include <cstdint>

inline constexpr int kRandomInitialSeed = 1234;
extern int vo_random_Seed;  // kRandomInitialSeed at start; callers may reseed it

// Seed = Seed * 1664525 + 1013904223 (mod 2^32); then the top 24 bits as a float in [0, 1).
inline float vo_random_Rnd() {
  const uint32_t s = static_cast<uint32_t>(vo_random_Seed) * 1664525u + 1013904223u;
  vo_random_Seed = static_cast<int>(s);
  return static_cast<float>(s >> 8) * (1.0f / 16777216.0f);
}
inline float vo_random_Rnd2(float low, float high) { return vo_random_Rnd() * (high - low) + low; }
inline float vo_random_Rnd3(float range) { return vo_random_Rnd() * range; }
