// "Shoot" (id 9): a block of invaders sways from side to side above a ship that moves
// with the horizontal stick and fires with the action button. Every invader must be
// shot; they never descend or fire back, so the stage is lost only on time. The win
// comes in the update after the last invader is hit, and the formation keeps swaying.
#include "game/microgames/microgame.h"

using namespace micro;

namespace {

constexpr int kSlotOffset = 11;    // formation offset in columns
constexpr int kSlotVelocity = 13;  // formation velocity, columns per update
constexpr int kFirstRow = 2;       // invaders sit in rows 2..5
constexpr int kLastRow = 5;
constexpr float kShipSpeed = 0.5f;
constexpr float kShotSpeed = 0.3f;  // rows per update
constexpr float kShotGone = -2;

// Object record floats.
constexpr int kFlying = 0;
constexpr int kColumn = 1;
constexpr int kRow = 2;

constexpr int kFrameInvader = 16;
constexpr int kFrameShip = 8;
constexpr int kFrameShot = 13;
constexpr int kSfxHit = 5;
constexpr int kSfxFire = 9;

}  // namespace

int c_MyGame::p_Game_Invade() {
  const int n = Columns(), m = Rows();
  float& col = Plr(kSlotPlayerX);
  float& offset = Plr(kSlotOffset);
  float& velocity = Plr(kSlotVelocity);

  if (BeginMicrogame()) {
    offset = 2;
    col = static_cast<float>(ScreenW() / 64);
    velocity = Speed() * 0.1f;
    const int invaders = 3 * Trunc(Difficulty()) + 1;
    const int freeCells = (n - 3 > 0 ? n - 3 : 0) * (kLastRow - kFirstRow + 1);
    for (int i = 0; i < invaders && i < freeCells; ++i) {
      int x, y;
      do {
        x = static_cast<int>(static_cast<float>(n - 4 + 0.99) * Fresh());
        y = static_cast<int>(3.99f * Fresh() + kFirstRow);
      } while (GridAt(x, y) != 0);
      SetGrid(x, y, 1);
    }
  }

  offset += velocity;  // also after the outcome

  if (n < 4) {
    p_Win();
  } else {
    int invaders = 0;
    for (int j = 0; j <= n - 4; ++j) {
      for (int y = kFirstRow; y <= kLastRow; ++y) {
        if (GridAt(j, y) == 0) continue;
        ++invaders;
        Cell(this, static_cast<float>(j) + offset, static_cast<float>(y), kFrameInvader);
        const float t = offset + static_cast<float>(j);
        if (t < 1.1f && velocity < 0) velocity = -velocity;
        if (t > static_cast<float>(n) - 0.1f && velocity > 0) velocity = -velocity;
        for (int k = 0; k < kRecords; ++k) {
          if (Rec(k, kFlying) == 0 || GridAt(j, y) == 0) continue;
          if (Trunc(Rec(k, kColumn)) == Trunc(static_cast<float>(j) + offset) && Trunc(Rec(k, kRow)) == y) {
            SetGrid(j, y, 0);
            Rec(k, kFlying) = 0;
            vo_kelp_PlaySFX(kSfxHit);
          }
        }
      }
    }
    if (invaders == 0) p_Win();
  }

  Cell(this, col, static_cast<float>(m - 1), kFrameShip);
  if (Playing()) {
    col += vo_kelp_ControlX(kPlayerMain, 0) * kShipSpeed;
    if (col < 1) col = 1;
    if (col > static_cast<float>(n - 1)) col = static_cast<float>(n - 1);
  }

  const int k = FreeRecord();
  if (k >= 0 && Repeats(kCtlButton1) && Playing()) {
    vo_kelp_PlaySFX(kSfxFire);
    Rec(k, kFlying) = 1;
    Rec(k, kColumn) = col;
    Rec(k, kRow) = static_cast<float>(m - 1);
  }

  for (int s = 0; s < kRecords; ++s) {
    if (Rec(s, kFlying) == 0) continue;
    Rec(s, kRow) -= kShotSpeed;
    if (Rec(s, kRow) < kShotGone) {
      Rec(s, kFlying) = 0;
      continue;
    }
    Cell(this, Rec(s, kColumn), Rec(s, kRow), kFrameShot);
  }
  return 0;
}
