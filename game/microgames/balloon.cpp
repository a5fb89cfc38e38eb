// "Flap Across" (id 12): flap a flyer from the landing pad at the bottom left to the pad
// at the bottom right, past spiked blocks, without touching the spiked ceiling or
// falling off the bottom. Keys repeat every 12 updates but act when the counter reads 8,
// so a press acts on its fifth update (a short tap does nothing) and then every 12:
//
//   update held:  1   2   3   4   5   6 ...  12  13  14  15  16  17
//   counter:     12  11  10   9   8   7 ...   1  12  11  10   9   8
//   acts:                         x                               x
#include "game/microgames/microgame.h"

using namespace micro;

namespace {

constexpr int kSlotPhase = 0;     // wing animation 0 .. 2
constexpr int kSlotVelocity = 4;  // rows per update / 0.3, positive downward
constexpr int kRepeat = 12;
constexpr float kPhaseStep = 0.2f;
constexpr float kGravity = 0.075f;
constexpr float kTerminal = 0.8f;
constexpr float kMotion = 0.3f;
constexpr float kFlap = -1;
constexpr float kObstacle = 1;

constexpr int kFrameSpike = 7;
constexpr int kFrameStartPad = 19;
constexpr int kFrameGoalPad = 20;
constexpr int kSfxFlap = 2;

bool Touching(int x, int y) {
  return GridAt(x - 1, y) == kObstacle || GridAt(x + 1, y) == kObstacle || GridAt(x, y - 1) == kObstacle ||
         GridAt(x, y + 1) == kObstacle;
}

}  // namespace

int c_MyGame::p_Game_Balloon() {
  m_repeatDelay = kRepeat;
  const int n = Columns(), m = Rows();
  float& col = Plr(kSlotPlayerX);
  float& row = Plr(kSlotPlayerY);
  float& velocity = Plr(kSlotVelocity);
  float& phase = Plr(kSlotPhase);

  if (BeginMicrogame()) {
    row = static_cast<float>(m - 2);
    velocity = 0;
    col = 1;
    // No two blocks side by side or one above the other (a block drawn onto an existing
    // one still counts as placed).
    const int blocks = 3 * Trunc(Difficulty()) + 1;
    for (int i = 0; i < blocks; ++i) {
      int x, y;
      do {
        x = static_cast<int>(static_cast<float>(n - 4 + 0.99) * Fresh() + 2);
        y = static_cast<int>(static_cast<float>(m + 0.99 - 1) * Fresh() + 1);
      } while (Touching(x, y));
      SetGrid(x, y, kObstacle);
    }
  }

  // Frames 0 and 1 alternate every five updates; the small margin keeps float steps of
  // 0.2 from missing the wrap.
  phase += kPhaseStep;
  if (phase >= 2 - 1e-4f) phase = 0;
  Cell(this, col, row, Trunc(phase));

  if (velocity < kTerminal) velocity += kGravity;
  if (Playing()) {
    row += velocity * kMotion;
    if (row < 1) p_Kill();  // the ceiling
  }

  const float pad = static_cast<float>(m - 2);
  if (col < 2 && row > pad) {
    row = pad;
    velocity = 0;
  } else if (col > static_cast<float>(n - 2) && row > pad) {
    row = pad;
    p_Win();
    velocity = 0;
  }
  if (row > static_cast<float>(m) && Playing()) p_Kill();

  const float bottom = static_cast<float>(kCell * (m - 1));
  const float below = static_cast<float>(kCell * m);
  Sprite(this, 0, bottom, kFrameStartPad);
  Sprite(this, kCell, bottom, kFrameStartPad);
  Sprite(this, kCell, below, kFrameStartPad);
  Sprite(this, 0, below, kFrameStartPad);
  p_CPC(n - 1, m - 1, kFrameGoalPad);
  p_CPC(n, m - 1, kFrameGoalPad);
  p_CPC(n - 1, m, kFrameGoalPad);
  p_CPC(n, m, kFrameGoalPad);
  for (int i = 0; i <= n; ++i) Sprite(this, static_cast<float>(kCell * i), 0, kFrameSpike);
  for (int y = 0; y <= m; ++y) {
    for (int x = 0; x <= n; ++x) {
      if (GridAt(x, y) != kObstacle) continue;
      p_CPC(x, y, kFrameSpike);
      if (x == Trunc(col) && y == Trunc(row) && Playing()) p_Kill();
    }
  }

  if (!Playing()) return 0;
  if (Repeats(kCtlRight)) col += 1;
  if (Repeats(kCtlLeft)) col -= 1;
  if (Repeats(kCtlButton1) || Repeats(kCtlUp)) {
    velocity = kFlap;
    vo_kelp_PlaySFX(kSfxFlap);
  }
  if (col < 0) col = 0;
  if (col > static_cast<float>(n)) col = static_cast<float>(n);
  return 0;
}
