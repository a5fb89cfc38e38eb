// "Clear All" (id 11): a random path leads from the player to a star; walking along it
// erases every cell left behind, and stepping onto an empty cell (off the path, or back
// onto an erased one) loses. Erasing every path cell and standing on the star wins.
// Moves repeat every 12 updates while a key is held, slower than elsewhere, so a held
// key does not run the player off the path.
#include "game/microgames/microgame.h"

using namespace micro;

namespace {

constexpr int kRepeat = 12;
constexpr float kEmpty = 0;
constexpr float kPath = 1;
constexpr float kGoal = 2;
constexpr int kFirstStepTries = 20;
constexpr int kLaterStepTries = 1;
constexpr int kMaxAttempts = 100000;  // a walk succeeds within a few dozen in practice

enum Direction { kNone = 0, kUp = 1, kRight = 2, kDown = 3, kLeft = 4 };
constexpr int kDX[5] = {0, 0, 1, 0, -1};
constexpr int kDY[5] = {0, -1, 0, 1, 0};

constexpr int kFramePlayer = 1;
constexpr int kFramePath = 19;
constexpr int kFrameGoal = 26;
constexpr int kSfxStep = 2;

void ClearField(int n, int m) {
  for (int y = 0; y <= m - 2; ++y) {
    for (int x = 0; x <= n - 2; ++x) SetGrid(x, y, kEmpty);
  }
}

// The walk stays inside columns 1..n-3 and rows 2..m-3 and never enters a cell it has
// marked (it may run alongside itself).
bool Blocked(int x, int y, int d, int n, int m) {
  switch (d) {
    case kUp: if (y <= 2) return true; break;
    case kRight: if (x >= n - 3) return true; break;
    case kDown: if (y >= m - 3) return true; break;
    case kLeft: if (x <= 1) return true; break;
    default: return true;
  }
  return GridAt(x + kDX[d], y + kDY[d]) == kPath;
}

int RandomDirection() { return static_cast<int>(3.99f * Fresh() + 1); }

// One attempt at a path of `steps` cells plus the goal, starting where the player
// stands. Returns false when a step ran out of tries.
bool WalkPath(int steps, int n, int m, float& startX, float& startY) {
  ClearField(n, m);
  int d = vo_kelp_Rand(1, 4);
  int x = vo_kelp_Rand(2, static_cast<float>(n - 4));
  int y = vo_kelp_Rand(2, static_cast<float>(m - 4));
  startX = static_cast<float>(x);
  startY = static_cast<float>(y);
  for (int k = 0; k < steps; ++k) {
    SetGrid(x, y, kPath);
    const int tries = k == 0 ? kFirstStepTries : kLaterStepTries;
    bool moved = false;
    for (int t = 0; t < tries && !moved; ++t) {
      if (d != kNone) {
        if (10 * Fresh() < 5) d = RandomDirection();
      } else {
        d = RandomDirection();
      }
      if (Blocked(x, y, d, n, m)) {
        d = kNone;
      } else {
        x += kDX[d];
        y += kDY[d];
        moved = true;
      }
    }
    if (!moved) return false;
  }
  SetGrid(x, y, kGoal);
  return true;
}

}  // namespace

int c_MyGame::p_Game_Path() {
  m_repeatDelay = kRepeat;
  const int n = Columns(), m = Rows();
  float& col = Plr(kSlotPlayerX);
  float& row = Plr(kSlotPlayerY);

  if (BeginMicrogame()) {
    const int steps = 5 * Trunc(Difficulty()) + 6;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
      if (WalkPath(steps, n, m, col, row)) break;
    }
  }

  int left = 0;
  for (int y = 0; y <= m - 2; ++y) {
    for (int x = 0; x <= n - 2; ++x) {
      const float v = GridAt(x, y);
      if (v == kPath) {
        p_CPC(x, y, kFramePath);
        ++left;
      } else if (v == kGoal) {
        p_CPC(x, y, kFrameGoal);
      }
    }
  }
  const int px = Trunc(col), py = Trunc(row);
  if (left == 0 && GridAt(px, py) == kGoal) p_Win();
  p_CPC(px, py, kFramePlayer);

  const bool onField = px >= 0 && px <= n - 2 && py >= 0 && py <= m - 2;
  if ((!onField || GridAt(px, py) == kEmpty) && Playing()) p_Kill();

  if (!Playing()) return 0;
  struct Move {
    int control;
    int dx, dy;
  };
  static constexpr Move kMoves[] = {{kCtlUp, 0, -1}, {kCtlLeft, -1, 0}, {kCtlRight, 1, 0}, {kCtlDown, 0, 1}};
  // Every move erases the cell the player stood on when this update began, so two keys
  // firing together move twice but erase only that one cell.
  for (const Move& mv : kMoves) {
    if (!Repeats(mv.control, kRepeat)) continue;
    if (GridAt(px, py) == kPath) SetGrid(px, py, kEmpty);
    col += static_cast<float>(mv.dx);
    row += static_cast<float>(mv.dy);
    vo_kelp_PlaySFX(kSfxStep);
  }
  return 0;
}
