// "Find the Gem" (id 14): a field of covered tiles hides a gem; every tile the player
// uncovers shows an arrow pointing toward it, horizontally or vertically (chosen at
// random when both apply). Uncovering the gem wins; the stage is lost only on time.
#include "game/microgames/microgame.h"

using namespace micro;

namespace {

constexpr int kSlotGemX = 11;
constexpr int kSlotGemY = 12;
constexpr int kFirstRow = 2;
constexpr float kCovered = 1;
constexpr float kArrowUp = 2;
constexpr float kArrowRight = 3;
constexpr float kArrowDown = 4;
constexpr float kArrowLeft = 5;
constexpr float kFound = 6;
constexpr float kArrowChance = 2;  // of 10: each applicable arrow is taken with probability 0.2

// Frames by cell value 0..6: nothing, covered, the four arrows, the gem.
constexpr int kFrameByValue[7] = {-1, 25, 21, 22, 23, 24, 6};
constexpr int kFramePlayer = 1;
constexpr int kSfxStep = 2;

struct Field {
  int left, right, top, bottom;
};

// Columns of the field: about ten in the middle of the screen; narrow screens trim less
// margin so that the field keeps at least nine columns where it can.
Field FieldBounds(int n, int m) {
  const int a = n >= 24 ? 1 : 0;
  int L = 7 + a, R = n - 8;
  if (R - L <= 7) R = n - 7;
  if (R - L <= 7) {
    if (R - (6 + a) > 7) {
      L = 6 + a;
    } else {
      R = n - 6;
      if (R - (6 + a) > 7) {
        L = 6 + a;
      } else {
        L = 5 + a;
        if (R - L <= 7) R = n - 5;
      }
    }
  }
  return {L, R, kFirstRow, m - 2};
}

// The arrow for an uncovered tile at (x, y): passes over the four tests until one
// succeeds; a later success in the same pass replaces an earlier one.
float ArrowToward(int x, int y, int gx, int gy) {
  if (x == gx && y == gy) return kFound;
  for (;;) {
    float arrow = 0;
    if (gx > x && 10 * Fresh() < kArrowChance) arrow = kArrowRight;
    if (gy > y && 10 * Fresh() < kArrowChance) arrow = kArrowDown;
    if (gx < x && 10 * Fresh() < kArrowChance) arrow = kArrowLeft;
    if (gy < y && 10 * Fresh() < kArrowChance) arrow = kArrowUp;
    if (arrow != 0) return arrow;
  }
}

}  // namespace

int c_MyGame::p_Game_Hunt() {
  const int n = Columns(), m = Rows();
  const Field f = FieldBounds(n, m);
  float& col = Plr(kSlotPlayerX);
  float& row = Plr(kSlotPlayerY);
  float& gx = Plr(kSlotGemX);
  float& gy = Plr(kSlotGemY);

  if (BeginMicrogame()) {
    col = static_cast<float>(ScreenW() / 64);
    row = static_cast<float>(ScreenH() / 64);
    gx = static_cast<float>(vo_kelp_Rand(static_cast<float>(f.left), static_cast<float>(f.right)));
    gy = static_cast<float>(vo_kelp_Rand(kFirstRow, static_cast<float>(f.bottom)));
    for (int y = f.top; y <= f.bottom; ++y) {
      for (int x = f.left; x <= f.right; ++x) SetGrid(x, y, kCovered);
    }
  }

  if (m > 3) {
    for (int y = f.top; y <= f.bottom; ++y) {
      for (int x = f.left; x <= f.right; ++x) {
        const int v = Trunc(GridAt(x, y));
        if (v < 1 || v > 6) continue;
        p_CPC(x, y, kFrameByValue[v]);
        if (v == kFound && Playing()) {
          Plr(kSlotState) = kStageWon;
          vo_kelp_PlaySFX(kSfxWon);
        }
      }
    }
  }
  Cell(this, col, row, kFramePlayer);

  if (!Playing()) return 0;
  struct Move {
    int control;
    int dx, dy;
  };
  static constexpr Move kMoves[] = {{kCtlUp, 0, -1}, {kCtlRight, 1, 0}, {kCtlDown, 0, 1}, {kCtlLeft, -1, 0}};
  for (const Move& mv : kMoves) {
    if (!Repeats(mv.control)) continue;
    col += static_cast<float>(mv.dx);
    row += static_cast<float>(mv.dy);
    vo_kelp_PlaySFX(kSfxStep);
  }
  const int px = Trunc(col), py = Trunc(row);
  if (GridAt(px, py) == kCovered) SetGrid(px, py, ArrowToward(px, py, Trunc(gx), Trunc(gy)));
  // A step off the field is undone (after the test above, which finds nothing there).
  if (col < static_cast<float>(f.left)) col = static_cast<float>(f.left);
  if (col > static_cast<float>(f.right)) col = static_cast<float>(f.right);
  if (row < static_cast<float>(f.top)) row = static_cast<float>(f.top);
  if (row > static_cast<float>(f.bottom)) row = static_cast<float>(f.bottom);
  return 0;
}
