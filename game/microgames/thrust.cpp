// "Thrust" (id 13): a craft fixed in the middle column climbs with thrust (up or the
// action button) and sinks without it, to slip between barriers closing in from both
// sides, row by row in random order. Touching the top or bottom, or a barrier in the
// craft's own row, loses; lasting until the time is up wins 75 points.
//
// Flight states: 1 waiting (hangs still; thrust held from before the stage does not
// count), 2 coasting (thrust was released once; still no acceleration), 0 flying. The
// craft leaves waiting for flying at the first fresh press or after 45 updates.
#include <utility>

#include "game/microgames/microgame.h"

using namespace micro;

namespace {

constexpr int kSlotVelocity = 4;  // rows per update / 0.15, positive downward
constexpr int kSlotFlight = 5;
constexpr int kSlotWait = 6;
constexpr float kFlying = 0;
constexpr float kWaiting = 1;
constexpr float kCoasting = 2;
constexpr float kWaitUpdates = 45;
constexpr int kLeftBarriers = 0;   // vo_kelp_obj floats 0..m: barrier from the left, per row
constexpr int kRightBarriers = 50;  // floats 50..50+m: barrier from the right
constexpr float kBarrierSpeed = 0.11f;
constexpr float kAccel = 0.1f;
constexpr float kMotion = 0.15f;
constexpr float kLastUpdates = 2;
constexpr int kSurvivePoints = 75;

constexpr int kFrameBarrier = 7;
constexpr int kFrameCraft = 8;

}  // namespace

int c_MyGame::p_Game_Thrust() {
  const int n = Columns(), m = Rows();
  const int rows = m < kRightBarriers ? m : kRightBarriers - 1;  // the two tables must not overlap
  float& col = Plr(kSlotPlayerX);
  float& row = Plr(kSlotPlayerY);
  float& velocity = Plr(kSlotVelocity);
  float& flight = Plr(kSlotFlight);
  float& wait = Plr(kSlotWait);

  if (BeginMicrogame()) {
    velocity = 0;
    wait = kWaitUpdates;
    flight = kWaiting;
    col = static_cast<float>(ScreenW() / 64);
    row = static_cast<float>(ScreenH() / 64);
    const float h = static_cast<float>(Trunc(6 - Difficulty()));  // 5, 4 or 3 columns apart
    for (int i = 0; i <= rows; ++i) {
      Obj(kLeftBarriers + i) = -h * static_cast<float>(i);
      Obj(kRightBarriers + i) = static_cast<float>(2 * n) + h * static_cast<float>(i);
    }
    for (int i = 0; i <= rows; ++i) {
      std::swap(Obj(kLeftBarriers + i), Obj(kLeftBarriers + vo_kelp_Rand(0, static_cast<float>(rows))));
      std::swap(Obj(kRightBarriers + i), Obj(kRightBarriers + vo_kelp_Rand(0, static_cast<float>(rows))));
    }
  }

  if (Timer() < kLastUpdates) p_Win(kSurvivePoints);

  for (int i = 0; i <= rows; ++i) {
    float& left = Obj(kLeftBarriers + i);
    float& right = Obj(kRightBarriers + i);
    if (Playing()) {
      left += kBarrierSpeed * Speed();
      right -= kBarrierSpeed * Speed();
    }
    Cell(this, left, static_cast<float>(i), kFrameBarrier);
    Cell(this, right, static_cast<float>(i), kFrameBarrier);
    if (i == Trunc(row) && Playing() && (Trunc(left) == Trunc(col) || Trunc(right) == Trunc(col))) p_Kill();
  }

  wait -= 1;
  if (wait < 0 && flight != kFlying) flight = kFlying;

  if (Playing()) {
    const bool thrust = Held(kCtlUp) || Held(kCtlButton1);
    bool moves = false;
    if (flight == kWaiting) {
      if (!thrust) {
        flight = kCoasting;
        moves = true;
      }
    } else if (flight == kCoasting) {
      if (thrust) {
        flight = kFlying;  // and thrusts at once, below
      } else {
        moves = true;
      }
    }
    if (flight == kFlying) {
      velocity += thrust ? -kAccel : kAccel;
      if (velocity < -1) velocity = -1;
      if (velocity > 1) velocity = 1;
      moves = true;
    }
    if (moves) {
      const float next = row + velocity * kMotion;
      if (next < 0) {
        row = 0;
        p_Kill();
      } else {
        row = next;
        if (row > static_cast<float>(m)) {
          row = static_cast<float>(m);
          p_Kill();
        }
      }
    }
  }

  Cell(this, col, row, kFrameCraft);
  return 0;
}
