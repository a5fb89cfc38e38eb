// "Jump" (id 3): hurdles scroll toward the runner, who jumps over them with up or the
// action button. The stage never lasts more than 350 updates and is won (75 points) by
// surviving to its end. One press gives one jump, and only from the ground; a press
// made in the air is used up, so it does not jump on landing:
//
//   held:    no  yes yes ... yes yes  no  yes yes ... yes  (landed, still held)
//   height:   0 -2.25 -2.16 ...   0   0    0 -2.25 ...   0   0
//   latch:    0    1    1  ...    1   1    0    1  ...   1   1
//   (height sinks by 0.09 x speed per update)
#include <algorithm>
#include <cmath>

#include "game/microgames/microgame.h"

using namespace micro;

namespace {

constexpr int kSlotHeight = 4;   // height offset in cells: 0 on the ground, negative above
constexpr int kSlotScroll = 5;   // in cells
constexpr int kLatchJump = 15;   // vo_kelp_kdis: set by a jump, cleared once both controls are up
constexpr int kHurdles = 51;     // positions in vo_kelp_obj floats 0..50
constexpr float kMaxTimer = 350;
constexpr float kLastUpdates = 2;
constexpr int kSurvivePoints = 75;
constexpr float kScrollSpeed = 0.15f;
constexpr float kJumpHeight = -2.25f;
constexpr float kSinkSpeed = 0.09f;
constexpr float kClearance = -0.5f;  // a hurdle hits while the runner is lower than this
constexpr float kHurdleOrigin = 15;  // hurdle t sits at column 15 + scroll + position t
constexpr int kRunnerColumn = 2;

constexpr int kFrameHurdle = 7;
constexpr int kFrameRunner = 1;
constexpr int kSfxJump = 4;

}  // namespace

int c_MyGame::p_Game_Hurdles() {
  if (Plr(kSlotTimer) > kMaxTimer) Plr(kSlotTimer) = kMaxTimer;

  float& height = Plr(kSlotHeight);
  float& scroll = Plr(kSlotScroll);
  if (BeginMicrogame()) {
    scroll = 0;
    const int d = Trunc(Difficulty());
    float p = 0;
    for (int t = 0; t < kHurdles; ++t) {
      Obj(t) = p;
      p += static_cast<float>(static_cast<int>(2.99f * Fresh() + 6));  // 6, 7 or 8
      if (d == 1) p += static_cast<float>(vo_kelp_Rand(2, 4));
      if (d == 2) p += static_cast<float>(vo_kelp_Rand(0, 2));
    }
  }

  if (Timer() < kLastUpdates) p_Win(kSurvivePoints);

  const int H = ScreenH();
  const int ground = Trunc(static_cast<float>(H) * 0.7f / kCell);
  if (Playing()) scroll -= kScrollSpeed * Speed();

  for (int t = 0; t < kHurdles; ++t) {
    const float x = kHurdleOrigin + scroll + Obj(t);
    Sprite(this, static_cast<float>(kCell * Trunc(x)), static_cast<float>(kCell * ground), kFrameHurdle);
    if (static_cast<int>(std::floor(x)) == kRunnerColumn && height > kClearance && Playing()) p_Kill();
  }

  Sprite(this, kCell * kRunnerColumn, static_cast<float>(kCell * Trunc(static_cast<float>(ground) + height)), kFrameRunner);

  Array<int>& latch = vo_kelp_kdis;
  const bool pressed = Counter(kCtlUp) != 0 || Counter(kCtlButton1) != 0;
  if (pressed) {
    if (latch[kLatchJump] == 0 && height == 0 && Playing()) {
      height = kJumpHeight;
      vo_kelp_PlaySFX(kSfxJump);
    }
    latch[kLatchJump] = 1;
  } else {
    latch[kLatchJump] = 0;
  }

  height = std::min(0.0f, height + kSinkSpeed * Speed());
  return 0;
}
