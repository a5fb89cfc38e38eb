// "Clear" (id 8): a plane crosses the top of the screen again and again; each bomb it
// drops (down or the action button, one per 30 updates) falls to the ground and flattens
// whole buildings in its column and the two beside it. Clearing every building wins;
// the stage is lost only when the time runs out. The plane keeps flying after the
// outcome; after a win it is shown parked at the bottom centre.
#include "game/microgames/microgame.h"

using namespace micro;

namespace {

constexpr int kSlotPlane = 1;      // plane column, fractional
constexpr int kSlotCooldown = 9;   // updates until the next bomb may drop
constexpr float kPlaneSpeed = 0.25f;
constexpr float kPlaneY = 96;      // pixels
constexpr float kCooldown = 30;
constexpr float kBombStartRow = 3;
constexpr float kBombFall = 0.4f;  // rows per update, not scaled by speed
constexpr int kMaxHeight = 4;

// Object record floats.
constexpr int kActive = 0;
constexpr int kColumn = 1;
constexpr int kRow = 2;

constexpr int kFramePlane = 14;
constexpr int kFrameBomb = 4;
constexpr int kFrameStorey = 15;
constexpr int kSfxDrop = 11;
constexpr int kSfxBlast = 10;
constexpr int kSfxCollapseFirst = 4;  // each flattened building plays one of 4..8

// Building heights sit in grid elements 1..W/32; 0 is no building.
float& Height(int column) { return vo_kelp_grid[column]; }

}  // namespace

int c_MyGame::p_Game_Hirise() {
  const int W = ScreenW(), H = ScreenH();
  const int n = W / kCell;
  float& plane = Plr(kSlotPlane);
  float& cooldown = Plr(kSlotCooldown);

  if (BeginMicrogame()) {
    const int buildings = 2 * Trunc(Difficulty());
    for (int i = 0; i < buildings && i < n - 1; ++i) {
      int j;
      do {
        j = vo_kelp_Rand(1, static_cast<float>(n - 1));
      } while (Height(j) > 0);
      Height(j) = static_cast<float>(vo_kelp_Rand(1, kMaxHeight));
    }
  }

  plane += kPlaneSpeed;
  if (plane > static_cast<float>(n)) plane = 0;
  if (Plr(kSlotState) != kStageWon) {
    Sprite(this, static_cast<float>(kCell * Trunc(plane)), kPlaneY, kFramePlane);
  } else {
    p_CPC(W / 64, H / kCell - 1, kFramePlane);
  }

  if (cooldown > 0) cooldown -= 1;

  if ((Repeats(kCtlDown) || Repeats(kCtlButton1)) && cooldown < 1) {
    cooldown = kCooldown;
    const int k = FreeRecord();  // at most two bombs fly at once, so one is always free
    if (k >= 0) {
      Rec(k, kActive) = 1;
      Rec(k, kColumn) = static_cast<float>(Trunc(plane));
      Rec(k, kRow) = kBombStartRow;
      vo_kelp_PlaySFX(kSfxDrop);
    }
  }

  for (int k = 0; k < kRecords; ++k) {
    if (Rec(k, kActive) == 0) continue;
    Rec(k, kRow) += kBombFall;
    if (Rec(k, kRow) > static_cast<float>(H / kCell)) {
      vo_kelp_PlaySFX(kSfxBlast);
      int m = Trunc(Rec(k, kColumn));
      if (m <= 0) m = 1;
      for (int j = m - 1; j <= m + 1; ++j) {
        if (Height(j) > 0) {
          Height(j) = 0;
          vo_kelp_PlaySFX(static_cast<int>(4.99f * Fresh()) + kSfxCollapseFirst);
        }
      }
      Rec(k, kActive) = 0;
    }
    Cell(this, Rec(k, kColumn), Rec(k, kRow), kFrameBomb);
  }

  bool standing = false;
  for (int j = 1; j <= n; ++j) {
    const int h = Trunc(Height(j));
    if (h <= 0) continue;
    standing = true;
    for (int y = H / kCell - h; y <= H / kCell; ++y) {
      Sprite(this, static_cast<float>(kCell * j), static_cast<float>(kCell * y), kFrameStorey);
    }
  }
  if (!standing) p_Win();
  return 0;
}
