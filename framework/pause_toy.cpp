// The toy of the pause screen: a paddle of 33 dots on the ring, turned by the stick
// (or a pointer drag), a square that starts at the ring's centre and bounces back
// across the ring from the paddle, the rally counter, and a rainbow line through the
// ring points of every hit of the rally, swirled by the paddle's spin.
//
//   square leaves the screen (or sits at 0, 0: a fresh pause)
//     -> back to the centre at speed 3 in a random direction; best = max(best, rally); rally = 0
//   paddle dot within 10 of the square, cool-down over
//     -> bounce straight back through the centre, rally + 1, one trail entry
//   any dot within 10 keeps the cool-down at 20 frames, so one pass bounces once
#include <cmath>

#include "framework/controls.h"
#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/menu_widgets.h"  // kSfxMenuMove
#include "framework/pause_menu.h"
#include "framework/screen.h"  // vo_kelp_ResetDraw
#include "framework/sound.h"
#include "framework/text.h"
#include "runtime/math.h"    // vo_math_Sin, vo_math_Cos, vo_math_ATan2: degrees
#include "runtime/random.h"  // vo_random_Rnd

namespace {

constexpr int kPaddleHalf = 16;        // dots at the paddle angle -16 .. +16 degrees
constexpr float kPaddleTurn = 4;       // degrees per frame at full stick
constexpr float kSpinGain = 0.25f;
constexpr float kSpinFriction = 0.02f;
constexpr float kSpinMax = 4;
constexpr float kHitReach = 10;        // on each axis
constexpr float kCooldown = 20;
constexpr float kStartSpeed = 3;
constexpr float kSpeedGain = 0.1f;
constexpr float kScreenMargin = 32;    // the square is lost this far outside the screen

float& Toy(int slot) { return vo_kelp_paused[slot]; }

// The paddle's stick: the pointer while it is down, else the main block's x.
float PaddleInput() {
  if (vo_kelp_mdAll > 0) return vo_kelp_mPadx;
  const int block = vo_kelp_KELP_MixControls == 1 ? 1 : 0;
  return vo_kelp_KELP_Control[kCtlBlockSize * block + kCtlStickX];
}

void TurnPaddle() {
  const float input = PaddleInput();
  float spin = Toy(kToySpin) + kSpinGain * input;
  if (spin > 0) spin = spin > kSpinFriction ? spin - kSpinFriction : 0;
  if (spin < 0) spin = spin < -kSpinFriction ? spin + kSpinFriction : 0;
  Toy(kToySpin) = vo_kelp__Clamp(spin, -kSpinMax, kSpinMax);
  float angle = std::fmod(Toy(kToyPaddle) + kPaddleTurn * input, 360.0f);
  if (angle < 0) angle += 360;
  Toy(kToyPaddle) = angle;
}

void ServeIfLost(float ox, float oy) {
  const float x = Toy(kToyX), y = Toy(kToyY);
  const bool off = x < -kScreenMargin || x > static_cast<float>(vo_kelp_jscrw) + kScreenMargin ||
                   y < -kScreenMargin || y > static_cast<float>(vo_kelp_jscrh) + kScreenMargin;
  if (!off && !(x == 0 && y == 0)) return;
  Toy(kToyX) = ox;
  Toy(kToyY) = oy;
  Toy(kToySpeed) = kStartSpeed;
  const float direction = 360 * vo_random_Rnd();
  const float pace = 1.5f * vo_random_Rnd() + 1;
  Toy(kToyVX) = vo_math_Sin(direction) * pace;
  Toy(kToyVY) = -vo_math_Cos(direction) * pace;
  if (Toy(kToyRally) > Toy(kToyBest)) Toy(kToyBest) = Toy(kToyRally);
  Toy(kToyRally) = 0;
}

void Bounce(float ox, float oy) {
  vo_kelp_PlaySFX(kSfxMenuMove);
  const float speed = Toy(kToySpeed) - 1.5f + 1.5f * vo_random_Rnd();
  const float back = Toy(kToyPaddle) + 180;
  Toy(kToyVX) = vo_math_Sin(back) * speed;
  Toy(kToyVY) = -vo_math_Cos(back) * speed;
  Toy(kToySpeed) += kSpeedGain;
  Toy(kToyRally) += 1;
  const int n = static_cast<int>(Toy(kToyRally));
  if (n <= kToyTrailMax) {
    const int t = vo_kelp__TrailSlot(n);
    Toy(t) = vo_math_ATan2(Toy(kToyX) - ox, oy - Toy(kToyY));
    Toy(t + 1) = vo_random_Rnd() + 0.5f;
    Toy(t + 2) = static_cast<float>(20 * n);
  }
}

void PaddleAndHits(float ox, float oy) {
  vo_kelp_SetCol(100, 255, 100, kKeepAlpha);
  for (int k = -kPaddleHalf; k <= kPaddleHalf; ++k) {
    const float a = static_cast<float>(k) + Toy(kToyPaddle);
    const float px = ox + kToyRingRadius * vo_math_Sin(a);
    const float py = oy - kToyRingRadius * vo_math_Cos(a);
    vo_kelp_Rect(px - 4, py - 4, 9, 9);
    if (std::fabs(px - Toy(kToyX)) <= kHitReach && std::fabs(py - Toy(kToyY)) <= kHitReach) {
      if (Toy(kToyCooldown) < 1) Bounce(ox, oy);
      Toy(kToyCooldown) = kCooldown;
    }
  }
}

void MoveSquare() {
  Toy(kToyX) += Toy(kToyVX);
  Toy(kToyY) += Toy(kToyVY);
  float& cooldown = Toy(kToyCooldown);
  cooldown = cooldown >= 1 && cooldown <= kCooldown ? cooldown - 1 : -1;
  vo_kelp_Rect(Toy(kToyX) - 6, Toy(kToyY) - 6, 13, 13);
}

void DrawTrail(int ms, float ox, float oy) {
  const int hits = static_cast<int>(Toy(kToyRally));
  float x = ox, y = oy;
  for (int k = 1; k <= hits && k <= kToyTrailMax; ++k) {
    const int t = vo_kelp__TrailSlot(k);
    vo_kelp_InkRot(static_cast<float>(ms) / 24 + Toy(t + 2), 1, 1);
    const float nx = ox + kToyRingRadius * vo_math_Sin(Toy(t));
    const float ny = oy - kToyRingRadius * vo_math_Cos(Toy(t));
    vo_kelp_Line(x, y, nx, ny);
    x = nx;
    y = ny;
    Toy(t) += Toy(t + 1) * Toy(kToySpin) * 0.05f;
  }
}

void DrawCounter() {
  vo_kelp_ResetDraw();
  vo_kelp_SetSize(0.5f, 0.5f);
  const String text = String(static_cast<int>(Toy(kToyRally))) + String(":") + String(static_cast<int>(Toy(kToyBest)));
  vo_kelp_Text(static_cast<float>(vo_kelp_jscrw - 8), static_cast<float>(vo_kelp_jscrh - 8), text, 2, 2);
}

}  // namespace

void vo_kelp__PauseToy(int ms) {
  const float ox = vo_kelp__RingX(), oy = vo_kelp__RingY();
  TurnPaddle();
  ServeIfLost(ox, oy);
  PaddleAndHits(ox, oy);
  MoveSquare();
  DrawTrail(ms, ox, oy);
  DrawCounter();
}
