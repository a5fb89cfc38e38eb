// "Go Home" (id 1): walk along the bottom row to the house at the right edge while
// bombs fall. Reaching the home column wins (the time left becomes the bonus); a bomb in
// the player's cell loses. The bombs are checked before the win, so a bomb landing on
// the home cell as the player steps onto it still kills.
#include "game/microgames/microgame.h"

using namespace micro;

namespace {

constexpr int kThingX = 1;      // object record floats: x and y in pixels, fall speed
constexpr int kThingY = 2;
constexpr int kThingSpeed = 4;
constexpr int kMaxThings = 100;
constexpr float kAbove = -128;  // things start and restart this far above the screen
constexpr float kBelow = 128;   // and restart once this far below it

constexpr int kFramePlayer = 0;
constexpr int kFrameBomb = 4;
constexpr int kFrameBombLanded = 7;  // a thing in the bottom row (or below) shows as a spike
constexpr int kFrameHome = 11;
constexpr int kSfxLeft = 1;
constexpr int kSfxRight = 2;

int ThingCount() {
  const int n = Trunc(Difficulty() * 8);
  return n > kMaxThings ? kMaxThings : n;
}

}  // namespace

int c_MyGame::p_Game_GoRight() {
  const int W = ScreenW(), H = ScreenH();
  const int n = ThingCount();  // things 0..n
  float& col = Plr(kSlotPlayerX);
  float& row = Plr(kSlotPlayerY);

  if (BeginMicrogame()) {
    for (int k = 0; k <= n; ++k) {
      Rec(k, kThingX) = static_cast<float>(vo_kelp_Rand(64, static_cast<float>(W - 32)));
      Rec(k, kThingY) = static_cast<float>(vo_kelp_Rand(kAbove, static_cast<float>(H)));
      Rec(k, kThingSpeed) = 1 + 2 * Fresh();
    }
    col = 1;
    row = static_cast<float>(H / kCell - 1);
  }

  if (Playing()) {
    if (Repeats(kCtlLeft) && col > 0) {
      col -= 1;
      vo_kelp_PlaySFX(kSfxLeft);
    }
    if (Repeats(kCtlRight)) {  // no right-hand limit: the home column ends the stage
      col += 1;
      vo_kelp_PlaySFX(kSfxRight);
    }
  }

  const int bottom = H / kCell - 1;
  for (int k = 0; k <= n; ++k) {
    if (Playing()) {
      Rec(k, kThingY) += Rec(k, kThingSpeed);
      if (Rec(k, kThingY) > static_cast<float>(H) + kBelow) {
        Rec(k, kThingY) = kAbove;
        Rec(k, kThingX) = static_cast<float>(vo_kelp_Rand(32, static_cast<float>(W - 32)));
      }
    }
    // Truncated toward zero: a thing just above the screen already counts as row 0.
    const int cx = Trunc(Rec(k, kThingX) / kCell);
    const int cy = Trunc(Rec(k, kThingY) / kCell);
    p_CPC(cx, cy, cy >= bottom ? kFrameBombLanded : kFrameBomb);
    if (cx == Trunc(col) && cy == Trunc(row) && Playing()) p_Kill();
  }

  Cell(this, col, row, kFramePlayer);
  p_CPC(W / kCell - 1, Trunc(row), kFrameHome);

  if (col >= static_cast<float>(W / kCell - 1)) p_Win();
  return 0;
}
