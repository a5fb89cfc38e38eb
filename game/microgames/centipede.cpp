// "Destroy" (id 10): a centipede of 5, 7 or 9 segments winds down through a field of
// toadstools toward the ship, which shoots it segment by segment. A segment turns and
// drops a row at either edge and at every toadstool; a segment shot leaves a toadstool
// behind. A toadstool takes three hits (1, 2 then 3 points). A segment reaching the
// ship's cell loses the stage; the last segment destroyed wins it.
#include "game/microgames/microgame.h"

using namespace micro;

namespace {

constexpr int kSlotStep = 8;        // step timer: segments step when it wraps to 0
constexpr int kSlotSegments = 9;    // segment s: 9 + 4s alive, 10 + 4s column, 11 + 4s row, 12 + 4s direction
constexpr int kMushrooms = 11;
constexpr float kStepWrap = 4;
constexpr float kShipSpeed = 0.5f;
constexpr int kShotSubSteps = 5;    // shots move 0.15 rows five times per update
constexpr float kShotSubStep = 0.15f;
constexpr float kShotGone = -2;

// Object record floats.
constexpr int kFlying = 0;
constexpr int kColumn = 1;
constexpr int kRow = 2;

constexpr int kFrameSegment = 12;
constexpr int kFrameShip = 8;
constexpr int kFrameShot = 13;
constexpr int kFrameMushroom[4] = {0, 5, 17, 18};  // by value 1, 2, 3
constexpr int kSfxSegmentHit = 2;
constexpr int kSfxMushroomHit = 3;
constexpr int kSfxFire = 9;
constexpr int kSegmentPoints = 5;

struct MushroomHit {
  float next;    // value after the hit
  int points;
  float rate;    // pitch of the hit sound
};
constexpr MushroomHit kMushroomHits[4] = {{0, 0, 1}, {2, 1, 1.2f}, {3, 2, 0.8f}, {0, 3, 0.5f}};

float& Alive(int s) { return Plr(kSlotSegments + 4 * s); }
float& SegX(int s) { return Plr(kSlotSegments + 1 + 4 * s); }
float& SegY(int s) { return Plr(kSlotSegments + 2 + 4 * s); }
float& SegDir(int s) { return Plr(kSlotSegments + 3 + 4 * s); }

int LastSegment() { return 2 * Trunc(Difficulty()) + 2; }

}  // namespace

int c_MyGame::p_Game_Centipede() {
  const int n = Columns(), m = Rows();
  const auto inField = [n, m](int x, int y) { return x >= 0 && x <= n && y >= 0 && y <= m; };
  float& col = Plr(kSlotPlayerX);
  float& step = Plr(kSlotStep);

  if (BeginMicrogame()) {
    col = static_cast<float>(ScreenW() / 64);
    for (int i = 0; i < kMushrooms; ++i) {
      const int x = vo_kelp_Rand(1, static_cast<float>(n - 1));
      const int y = vo_kelp_Rand(1, static_cast<float>(m - 3));
      SetGrid(x, y, 1);
    }
    // They enter from the left one after another.
    for (int s = 0; s <= LastSegment(); ++s) {
      Alive(s) = 1;
      SegX(s) = static_cast<float>(-s);
      SegY(s) = 0;
      SegDir(s) = 1;
    }
  }

  for (int y = 0; y <= m; ++y) {
    for (int x = 0; x <= n; ++x) {
      const int v = Trunc(GridAt(x, y));
      if (v >= 1 && v <= 3) p_CPC(x, y, kFrameMushroom[v]);
    }
  }

  step += Speed();
  if (step > kStepWrap) step = 0;

  int alive = 0;
  for (int s = 0; s <= LastSegment(); ++s) {
    if (Alive(s) == 0) continue;
    Cell(this, SegX(s), SegY(s), kFrameSegment);
    ++alive;
    if (Playing() && step == 0) SegX(s) += SegDir(s);
    if (SegX(s) == static_cast<float>(n) && SegDir(s) == 1) {
      SegDir(s) = -1;
      SegY(s) += 1;
      SegX(s) += SegDir(s);
    }
    if (SegX(s) == 0 && SegDir(s) == -1) {
      SegDir(s) = 1;
      SegY(s) += 1;
      SegX(s) += SegDir(s);
    }
    // Checked every update, stepped or not: a segment turned onto another toadstool
    // turns again in the next update.
    const int x = Trunc(SegX(s)), y = Trunc(SegY(s));
    if (inField(x, y) && GridAt(x, y) > 0) {
      SegDir(s) = -SegDir(s);
      SegY(s) += 1;
      SegX(s) += SegDir(s);
    }
    if (x == Trunc(col) && y == m - 1 && Playing()) p_Kill();
  }
  if (alive == 0) p_Win();

  Cell(this, col, static_cast<float>(m - 1), kFrameShip);
  if (Playing()) {
    col += vo_kelp_ControlX(kPlayerMain, 0) * kShipSpeed;
    if (col < 1) col = 1;
    if (col > static_cast<float>(n - 1)) col = static_cast<float>(n - 1);
  }

  const int free = FreeRecord();
  if (free >= 0 && Repeats(kCtlButton1) && Playing()) {
    vo_kelp_PlaySFX(kSfxFire);
    Rec(free, kFlying) = 1;
    Rec(free, kColumn) = col;
    Rec(free, kRow) = static_cast<float>(m - 1);
  }

  for (int sub = 1; sub <= kShotSubSteps; ++sub) {
    for (int k = 0; k < kRecords; ++k) {
      if (Rec(k, kFlying) == 0) continue;
      Rec(k, kRow) -= kShotSubStep;
      if (Rec(k, kRow) < kShotGone) {
        Rec(k, kFlying) = 0;
        continue;
      }
      if (sub == kShotSubSteps) Cell(this, Rec(k, kColumn), Rec(k, kRow), kFrameShot);
      const int x = Trunc(Rec(k, kColumn)), y = Trunc(Rec(k, kRow));

      for (int s = 0; s <= LastSegment(); ++s) {
        if (Alive(s) == 0 || Trunc(SegX(s)) != x || Trunc(SegY(s)) != y) continue;
        Alive(s) = 0;
        Rec(k, kFlying) = 0;
        Plr(kPlrScore) += kSegmentPoints;
        Plr(kPlrAwards) += 1;
        vo_kelp_PlaySFX(kSfxSegmentHit);
        if (inField(x, y)) SetGrid(x, y, 1);
        break;
      }

      if (Rec(k, kFlying) != 0 && inField(x, y)) {
        const int v = Trunc(GridAt(x, y));
        if (v >= 1 && v <= 3) {
          const MushroomHit& hit = kMushroomHits[v];
          SetGrid(x, y, hit.next);
          Plr(kPlrScore) += static_cast<float>(hit.points);
          Plr(kPlrAwards) += 1;
          vo_kelp_PlaySFX(kSfxMushroomHit, hit.rate, kSfxDefaultVolume, 0);
          Rec(k, kFlying) = 0;
        }
      }
    }
  }
  return 0;
}
