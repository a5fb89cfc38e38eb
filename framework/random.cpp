// Seeding and integer draws of the framework. The generator itself is the runtime's
// (runtime/random.h); this file only decides where its state starts.
#include "framework/random.h"

#include <cmath>
#include <cstdint>

#include "runtime/convert.h"
#include "framework/globals.h"
#include "app/app.h"  // vo_app_Millisecs
#include "runtime/random.h"

namespace {
constexpr int kSeedWarmUp = 21;  // steps between a seed and the first draw
}

void vo_kelp_SeedRnd(int seed) {
    if (seed == kClockSeed) seed = vo_app_Millisecs();
    vo_kelp_KELP_Seed = seed;
    uint32_t s = static_cast<uint32_t>(seed);
    for (int i = 0; i < kSeedWarmUp; ++i) s = s * 1664525u + 1013904223u;
    vo_random_Seed = static_cast<int>(s);
}

int vo_kelp_Rand(float low, float high) {
    const double r = vo_random_Rnd();
    // In double, so that large bounds (the game draws seeds up to 37171648) keep
    // their units digit.
    const double v = std::floor(static_cast<double>(low) + r * (static_cast<double>(high) + 0.99 - low));
    return voTruncToInt(v);
}
