// "Survive" (id 2): dodge falling spikes in the bottom row until the time is up. The
// stage is won (75 points) as soon as the timer is below 2 at the start of an update,
// before any collision is looked at, so the sequencer's timeout never takes it.
#include "game/microgames/microgame.h"

using namespace micro;

namespace {

constexpr int kThingX = 1;  // object record floats: x and y in pixels, fall speed
constexpr int kThingY = 2;
constexpr int kThingSpeed = 4;
constexpr float kAbove = -128;
constexpr float kBelow = 128;
constexpr int kSurvivePoints = 75;
constexpr float kLastUpdates = 2;

constexpr int kFramePlayer = 8;
constexpr int kFrameSpike = 7;
constexpr int kSfxLeft = 1;
constexpr int kSfxRight = 2;

}  // namespace

int c_MyGame::p_Game_Rocket() {
  const int W = ScreenW(), H = ScreenH();
  const int n = Trunc(Difficulty() * 10);  // things 0..n
  float& col = Plr(kSlotPlayerX);
  float& row = Plr(kSlotPlayerY);

  if (BeginMicrogame()) {
    const float d = Difficulty();
    for (int k = 0; k <= n; ++k) {
      Rec(k, kThingX) = static_cast<float>(vo_kelp_Rand(0, static_cast<float>(W)));
      Rec(k, kThingY) = static_cast<float>(vo_kelp_Rand(-0.75f * static_cast<float>(H), 0.25f * static_cast<float>(H)));
      Rec(k, kThingSpeed) = (2 + 2 * Fresh()) * d * 0.5f;
    }
    col = static_cast<float>(W / 64);
    row = static_cast<float>(H / kCell - 1);
  }

  if (Timer() < kLastUpdates) p_Win(kSurvivePoints);

  for (int k = 0; k <= n; ++k) {
    if (Playing()) {
      Rec(k, kThingY) += Rec(k, kThingSpeed);
      if (Rec(k, kThingY) > static_cast<float>(H) + kBelow) {
        Rec(k, kThingY) = kAbove;
        Rec(k, kThingX) = static_cast<float>(vo_kelp_Rand(0, static_cast<float>(W)));
      }
    }
    const int cx = Trunc(Rec(k, kThingX) / kCell);
    const int cy = Trunc(Rec(k, kThingY) / kCell);
    p_CPC(cx, cy, kFrameSpike);
    if (cx == Trunc(col) && cy == Trunc(row) && Playing()) p_Kill();
  }

  if (!Playing()) return 0;  // after the outcome the player is no longer drawn

  if (Repeats(kCtlLeft) && col > 0) {
    col -= 1;
    vo_kelp_PlaySFX(kSfxLeft);
  }
  if (Repeats(kCtlRight)) {
    col += 1;
    vo_kelp_PlaySFX(kSfxRight);
  }
  const float last = static_cast<float>(W / kCell - 1);
  if (col < 1) col = 1;
  if (col > last) col = last;
  Cell(this, col, row, kFramePlayer);
  return 0;
}
