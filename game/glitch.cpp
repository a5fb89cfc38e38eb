// The two glitch effects: every sheet sprite is drawn from one of four variants of its
// sheet, chosen by its place in the draw queue and a shift that jumps at random, and a
// glitch overlay of about four hundred half-transparent tiles that jump every 150 ms.
#include <cmath>

#include "runtime/convert.h"  // voTruncToInt
#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/random.h"
#include "framework/screen.h"
#include "game/my_game.h"
#include "app/app.h"           // vo_app_Millisecs
#include "runtime/random.h"

namespace {

constexpr int kVariants = 4;
constexpr int kSpritesPerVariant = 10;  // ten queued sprites in a row share a variant
constexpr int kLastSheet = 9;           // images 1..9 are sheets: variant v is image n + 10 v
constexpr int kTilesPerSeed = 101;
constexpr int kTile = 16;               // the overlay's grid, pixels
constexpr int kTileMargin = 8;          // tiles reach this many grid cells beyond the screen
constexpr int kSeedRange = 37171648;
constexpr int kTickMs = 75;             // one seed is replaced every second tick (150 ms)
constexpr int kClockJumpTicks = 100;    // a clock this far behind restarts the schedule

}  // namespace

// The first ten sprites of a frame use variant m_sheetShift, the next ten the following
// variant, and so on round the four.
int c_MyGame::SheetVariant() const {
  const int v = ((vo_kelp_Sprtup + kSpritesPerVariant * m_sheetShift) / kSpritesPerVariant) % kVariants;
  return v < 0 ? v + kVariants : v;
}

int c_MyGame::p_DrawGlitch(int image, float x, float y, int frame) {
  if (image < 1 || image > kDrawableSlotMax) return 0;
  if (image <= kLastSheet) image += 10 * SheetVariant();
  if (vo_kelp_Sprtup > kQueueLastIndex) return 0;
  vo_kelp_DrawImg(image, x, y, frame);
  return 0;
}

// Four patterns of 101 tiles, each fully determined by its seed, so a pattern holds
// still for the 600 ms its seed lives. The random draws are made whether or not the
// queue has room, so a full queue leaves the generator where an empty one would.
int c_MyGame::p_AddGlitch() {
  Array<float>& plr = vo_kelp_plr;
  vo_kelp_ResetDraw();
  vo_kelp_SetSize(0.5f, 0.5f);
  vo_kelp_Alpha(0.5f);
  plr[kSlotGlitchCols] = static_cast<float>(vo_kelp_jscrw / kTile);
  plr[kSlotGlitchRows] = static_cast<float>(vo_kelp_jscrh / kTile);

  vo_kelp_SeedRnd(kClockSeed);
  const int tick = vo_app_Millisecs() / kTickMs;
  const float due = plr[kSlotGlitchTick];
  if (static_cast<float>(tick) > due || static_cast<float>(tick) < due - kClockJumpTicks) {
    const int last = (voTruncToInt(plr[kSlotGlitchLast]) + 1) % kGlitchSeeds;
    plr[kSlotGlitchLast] = static_cast<float>(last);
    plr[kSlotGlitchTick] = static_cast<float>(tick + 1);
    plr[kSlotGlitchSeed + last] = static_cast<float>(vo_kelp_Rand(0, kSeedRange));
  }

  const float cols = plr[kSlotGlitchCols];
  const float rows = plr[kSlotGlitchRows];
  for (int s = 0; s < kGlitchSeeds; ++s) {
    vo_kelp_SeedRnd(voTruncToInt(plr[kSlotGlitchSeed + s]));
    for (int t = 0; t < kTilesPerSeed; ++t) {
      const float r1 = vo_random_Rnd();
      const float r2 = vo_random_Rnd();
      const float r3 = vo_random_Rnd();
      const float r4 = vo_random_Rnd();
      vo_kelp_SetSize(0.5f * (static_cast<float>(static_cast<int>(3.99f * r1)) + 1.0f), 0.5f);
      const int frame = static_cast<int>(48.99f * r2);
      const int row = static_cast<int>(std::floor((rows + 16.99f) * r3 - kTileMargin));
      const int col = static_cast<int>(std::floor((cols + 16.99f) * r4 - kTileMargin));
      if (vo_kelp_Sprtup <= kQueueLastIndex) {
        vo_kelp_DrawImg(kImgGlitch + 10 * SheetVariant(), static_cast<float>(kTile * col),
                        static_cast<float>(kTile * row), frame);
      }
    }
  }
  vo_kelp_ResetDraw();
  return 0;
}
