// "Keep Up" (id 7): one to three balls (one per difficulty step) fly around without
// gravity; a three-toadstool paddle on the bottom row sends them back up. Losing any
// ball off the bottom loses the stage; keeping them all up until the time is over wins
// 75 points. The paddle follows the horizontal stick (or the pointer's pad).
#include <cmath>

#include "game/microgames/microgame.h"

using namespace micro;

namespace {

// Ball k (1..difficulty) lives in slots 10k + 1 .. 10k + 4, all in cells.
constexpr int kBallColumn = 1;
constexpr int kBallRow = 2;
constexpr int kBallVX = 3;
constexpr int kBallVY = 4;
constexpr int kMaxBalls = 3;
constexpr float kMotion = 0.3f;  // cells per update per unit of velocity and speed
constexpr float kPaddleSpeed = 0.4f;
constexpr float kLastUpdates = 2;
constexpr int kSurvivePoints = 75;

constexpr int kFrameBall = 12;
constexpr int kFramePaddle = 5;
constexpr int kSfxPaddle = 3;
constexpr int kSfxLeftWall = 5;
constexpr int kSfxRightWall = 7;
constexpr int kSfxCeiling = 8;

float& Ball(int k, int field) { return Plr(10 * k + field); }

int Balls() {
  const int d = Trunc(Difficulty());
  return d < 0 ? 0 : (d > kMaxBalls ? kMaxBalls : d);
}

}  // namespace

int c_MyGame::p_Game_Juggler() {
  const int W = ScreenW(), H = ScreenH();
  const float f = static_cast<float>(W / kCell - 1);  // the rightmost column a ball reaches
  const int b = H / kCell;
  float& paddle = Plr(kSlotPlayerX);

  if (BeginMicrogame()) {
    paddle = static_cast<float>(W / 64);
    for (int k = 1; k <= Balls(); ++k) {
      Ball(k, kBallColumn) = static_cast<float>(vo_kelp_Rand(1, f));
      Ball(k, kBallRow) = static_cast<float>(b - 4 - 4 * (k - 1));
      float vx = 0.2f + 0.2f * Fresh();
      if (vo_kelp_Rand(0, 1) == 0) vx = -vx;
      Ball(k, kBallVX) = vx;
      Ball(k, kBallVY) = -0.35f;
    }
  }

  if (Timer() < kLastUpdates) p_Win(kSurvivePoints);

  for (int k = 1; k <= Balls(); ++k) {
    float& x = Ball(k, kBallColumn);
    float& y = Ball(k, kBallRow);
    float& vx = Ball(k, kBallVX);
    float& vy = Ball(k, kBallVY);
    if (Playing()) {
      x += vx * Speed() * kMotion;
      y += vy * Speed() * kMotion;
    }
    if (x < 1) {
      x = 1;
      vx = std::fabs(vx);
      vo_kelp_PlaySFX(kSfxLeftWall);
    }
    if (x > f) {
      x = f;
      vx = -std::fabs(vx);
      vo_kelp_PlaySFX(kSfxRightWall);
    }
    if (y < 1) {
      y = 1;
      vy = std::fabs(vy);
      vo_kelp_PlaySFX(kSfxCeiling);
    }
    Cell(this, x, y, kFrameBall);

    const int v = Trunc(y);
    if ((v == b - 2 || v == b - 1) && x > paddle - 2 && x < paddle + 2 && vy > 0) {
      vy = -vy;
      vo_kelp_PlaySFX(kSfxPaddle);
    }
    if (v > b && Playing()) p_Kill();
  }

  if (Playing()) {
    paddle += vo_kelp_ControlX(kPlayerMain, 0) * kPaddleSpeed;
    if (paddle < 1) paddle = 1;
    if (paddle > f) paddle = f;
  }
  for (int dx = -1; dx <= 1; ++dx) Cell(this, paddle + static_cast<float>(dx), static_cast<float>(b - 1), kFramePaddle);
  return 0;
}
