// The star field's reset: six successive random numbers per star give its frame,
// position, speed, angle and spin. Drawing and moving the stars is the game's.
#include "framework/stars.h"

#include "framework/globals.h"
#include "framework/random.h"  // vo_kelp_SeedRnd
#include "runtime/random.h"

void vo_kelp_ResetStars() {
    vo_kelp_SeedRnd(kClockSeed);
    const float w = static_cast<float>(vo_kelp_jscrw) + 2 * kStarMargin;
    const float h = static_cast<float>(vo_kelp_jscrh) + 2 * kStarMargin;
    float* star = vo_kelp_astar.begin();
    for (int n = 0; n < kStarRecords; ++n, star += kStarFloats) {
        star[kStarFrame] = static_cast<float>(static_cast<int>(vo_random_Rnd() * 15.99f));
        star[kStarX] = vo_random_Rnd() * w - kStarMargin;
        star[kStarY] = vo_random_Rnd() * h - kStarMargin;
        star[kStarSpeed] = vo_random_Rnd() * 0.65f + 0.25f;
        star[kStarAngle] = vo_random_Rnd() * 360;
        star[kStarSpin] = vo_random_Rnd() * 4 - 2;
    }
}
