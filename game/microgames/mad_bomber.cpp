// "Catch" (id 6): a ghost wanders along a row high up and drops five bombs; the player
// walks below and must catch every one. A bomb is caught while its row lies between the
// player's row and the ground (e - 1 .. e) in the player's column; one that passes the
// ground bursts and loses the stage. The player is not held to the screen.
#include "game/microgames/microgame.h"

using namespace micro;

namespace {

constexpr int kSlotCaught = 4;
constexpr int kSlotBomber = 11;     // column
constexpr int kSlotDropIn = 13;     // updates (scaled by speed) to the next drop
constexpr int kSlotBombsLeft = 14;
constexpr int kSlotMoveIn = 15;     // updates (scaled by speed) to the bomber's next step
constexpr int kSlotDirection = 16;  // 0 left, 1 right
constexpr int kBombs = 5;
constexpr int kBomberRise = 11;     // the bomber's row is the ground row minus this

// Object record floats.
constexpr int kState = 0;  // 0 free, 1 falling, 2 burst
constexpr int kColumn = 1;
constexpr int kRow = 2;
constexpr int kFall = 4;   // rows per update
constexpr float kFree = 0;
constexpr float kFalling = 1;
constexpr float kBurst = 2;

constexpr int kFramePlayer = 1;
constexpr int kFrameBomber = 10;
constexpr int kFrameBomb = 6;
constexpr int kFrameBurst = 7;
constexpr int kSfxLeft = 1;
constexpr int kSfxRight = 2;
constexpr int kSfxDrop = 3;
constexpr int kSfxCaught = 6;

float FallSpeed(int difficulty) {
  switch (difficulty) {
    case 2: return 0.125f;
    case 3: return 0.15f;
    default: return 0.1f;
  }
}

}  // namespace

int c_MyGame::p_Game_MadBomber() {
  const int W = ScreenW(), H = ScreenH();
  float& col = Plr(kSlotPlayerX);
  float& bomber = Plr(kSlotBomber);
  float& caught = Plr(kSlotCaught);
  if (BeginMicrogame()) {
    bomber = static_cast<float>(W / 64);
    Plr(kSlotDropIn) = 30;
    Plr(kSlotBombsLeft) = kBombs;
    Plr(kSlotMoveIn) = 8;
    Plr(kSlotDirection) = static_cast<float>(vo_kelp_Rand(0, 1));
    caught = 0;
    col = static_cast<float>(W / 64);
  }

  const int ground = (H - 32) / kCell;  // e
  const int bomberRow = ground - kBomberRise;
  Cell(this, col, static_cast<float>(ground - 1), kFramePlayer);
  Cell(this, bomber, static_cast<float>(bomberRow), kFrameBomber);

  Plr(kSlotMoveIn) -= Speed();
  if (Plr(kSlotMoveIn) < 1) {
    Plr(kSlotMoveIn) = static_cast<float>(vo_kelp_Rand(12, 20));
    bomber += Plr(kSlotDirection) == 1 ? 1.0f : -1.0f;
    if (2 * Fresh() < 1) Plr(kSlotDirection) = static_cast<float>(vo_kelp_Rand(0, 1));
  }
  const float lastColumn = static_cast<float>(W / kCell - 1);
  if (bomber < 1) bomber = 1;
  if (bomber > lastColumn) bomber = lastColumn;

  Plr(kSlotDropIn) -= Speed();
  if (Plr(kSlotDropIn) < 0 && Plr(kSlotBombsLeft) > 0) {
    Plr(kSlotDropIn) = static_cast<float>(vo_kelp_Rand(40, 55));
    Plr(kSlotBombsLeft) -= 1;
    const int k = FreeRecord();
    if (k >= 0) {
      Rec(k, kState) = kFalling;
      Rec(k, kColumn) = bomber;
      Rec(k, kRow) = static_cast<float>(bomberRow);
      Rec(k, kFall) = FallSpeed(Trunc(Difficulty()));
      vo_kelp_PlaySFX(kSfxDrop);
    }
  }

  for (int k = 0; k < kRecords; ++k) {
    if (Rec(k, kState) == kFalling) {
      if (Playing()) Rec(k, kRow) += Rec(k, kFall);
      Cell(this, Rec(k, kColumn), Rec(k, kRow), kFrameBomb);
      if (Rec(k, kColumn) == col && Trunc(Rec(k, kRow)) + 1 == ground) {
        Rec(k, kState) = kFree;
        vo_kelp_PlaySFX(kSfxCaught);
        caught += 1;
      } else if (Rec(k, kRow) > static_cast<float>(ground)) {
        if (Playing()) p_Kill();
        Rec(k, kState) = kBurst;
      }
    } else if (Rec(k, kState) == kBurst) {
      Cell(this, Rec(k, kColumn), Rec(k, kRow), kFrameBurst);
    }
  }

  if (caught == kBombs) p_Win();

  if (!Playing()) return 0;  // the bomber wanders on; the player stands still
  if (Repeats(kCtlLeft)) {
    col -= 1;
    vo_kelp_PlaySFX(kSfxLeft);
  }
  if (Repeats(kCtlRight)) {
    col += 1;
    vo_kelp_PlaySFX(kSfxRight);
  }
  return 0;
}
