// "Pass 5" (id 4): a ball bounces in place; holding right (or the action button) scrolls
// five spikes of random heights past it. A spike meets the ball when both are in the
// same cell of the ball's column; a spike of height 0 sits on the ground and meets the
// ball only at the bottom of a bounce. With no input the spikes stand still and only the
// timer ends the stage.
#include <cmath>

#include "game/microgames/microgame.h"

using namespace micro;

namespace {

constexpr int kSlotPhase = 4;    // bounce phase, degrees
constexpr int kSlotScroll = 5;   // in cells
constexpr int kSlotPassed = 6;   // highest spike number passed, -1 for none
constexpr int kSlotBounce = 7;   // bounce-sound latch
constexpr int kHeights = 101;    // vo_kelp_obj floats 0..100; only the first five are used
constexpr int kSpikes = 5;
constexpr float kSpikeGap = 8;   // cells between spikes
constexpr float kStartScroll = 8;
constexpr float kPhaseSpeed = 4;
constexpr float kScrollSpeed = 0.2f;
constexpr float kBounceHeight = 5;
constexpr int kBallColumn = 2;
constexpr float kDegrees = 3.14159265358979f / 180;

constexpr int kFrameBall = 12;
constexpr int kFrameSpike = 7;
constexpr int kSfxPassed = 3;
constexpr int kSfxBounce = 9;

}  // namespace

int c_MyGame::p_Game_Spike() {
  float& phase = Plr(kSlotPhase);
  float& scroll = Plr(kSlotScroll);
  float& passed = Plr(kSlotPassed);
  float& bounceLatch = Plr(kSlotBounce);

  if (BeginMicrogame()) {
    for (int i = 0; i < kHeights; ++i) Obj(i) = static_cast<float>(vo_kelp_Rand(0, Difficulty() + 1));
    scroll = kStartScroll;
    passed = -1;
  }

  if (Playing()) {
    phase += kPhaseSpeed * Speed();
    if (Held(kCtlRight) || Held(kCtlButton1)) scroll -= kScrollSpeed * Speed();
  }

  const int H = ScreenH();
  const int ground = Trunc(static_cast<float>(H) * 0.7f / kCell);
  const float s = kBounceHeight * std::sin(phase * kDegrees);
  const float h = std::fabs(s);
  const int ballRow = Trunc(static_cast<float>(ground) + 0.5f - h);
  Sprite(this, kCell * kBallColumn, static_cast<float>(kCell * ballRow), kFrameBall);

  // One sound per landing: armed again once the ball is a cell up.
  if (std::fabs(s) < 0.25f && bounceLatch == 0) {
    bounceLatch = 1;
    vo_kelp_PlaySFX(kSfxBounce);
  }
  if (std::fabs(s) > 1) bounceLatch = 0;

  for (int i = 0; i < kSpikes; ++i) {
    const float x = kSpikeGap * static_cast<float>(i) + scroll;
    const int spikeRow = Trunc(static_cast<float>(ground) - Obj(i));
    p_CPC(Trunc(x), spikeRow, kFrameSpike);
    if (std::floor(x) < kBallColumn && static_cast<float>(i) > passed) {
      passed = static_cast<float>(i);
      vo_kelp_PlaySFX(kSfxPassed);
    }
    if (Trunc(x) == kBallColumn && spikeRow == ballRow && Playing()) p_Kill();
  }

  if (passed == kSpikes - 1) p_Win();
  return 0;
}
