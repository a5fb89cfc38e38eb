// The score boards beside the main menu: the local "Top 5" of the game type the
// difficulty list points at, with the recent games as a row of stars, and the online
// board mirrored on the other side. Reading only; filing is framework/scores.cpp.
#include <cmath>

#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/scores.h"
#include "framework/screen.h"
#include "framework/text.h"
#include "game/my_game.h"
#include "app/app.h"      // vo_app_Millisecs
#include "runtime/math.h"  // vo_math_Sin, vo_math_Cos (degrees)

namespace {

constexpr float kTitleRise = 96;  // titles sit this far above the board's centre

// Colours of the five recent-game stars, newest first.
constexpr float kStarColours[kScoreRanks][3] = {
    {255, 25.5f, 25.5f}, {255, 127.5f, 25.5f}, {255, 255, 25.5f}, {25.5f, 255, 25.5f}, {25.5f, 255, 255}};

// The just-filed entry moves on a small ellipse with the clock.
void Wobble(float& x, float& y) {
  const float ms = static_cast<float>(vo_app_Millisecs());
  x += 3 * vo_math_Sin(ms / 3);
  y += -vo_math_Cos(ms / 4.5f);
}

// The game type whose table the menu's difficulty list points at, or -1 for none.
int ShownType() {
  const Array<int>& pos = vo_kelp_KELP_MenuPos;
  const int row = pos[c_MyGame::kMenuDifficultyRow];
  if (row < 0 || row >= pos[c_MyGame::kMenuGameTypes]) return -1;
  const int type = row <= 2 ? row + 1 : pos[c_MyGame::kMenuPractice] + c_MyGame::kPracticeOffset;
  return kelp::ScoreTypeInStore(type) ? type : -1;
}

void LocalBoard(float x, float y, int type) {
  const Array<int>& store = vo_kelp_KELP_Score;
  vo_kelp_ResetDraw();
  vo_kelp_DrawImg(c_MyGame::kImgScoreboard, x, y, 0);
  vo_kelp_SetSize(0.5f, 0.5f);
  const float y0 = std::trunc(y - kTitleRise);
  vo_kelp_Text(x - 64, y0, String("Top 5"), 1, 1);
  if (type < 0) return;
  const int base = kScoreRowsPerType * type;
  for (int i = 0; i < kScoreRanks; ++i) {
    float px = x - 56, py = y0 + 40 + 28 * static_cast<float>(i);
    if (type == vo_kelp_KELP_LastPlay && i == vo_kelp_KELP_LastRank) Wobble(px, py);
    vo_kelp_Text(px, py, kelp::ScoreColumn(store[base + kScoreBest + i]), 1, 1);
  }

  // Recent games: the higher the score against the best, the higher its star.
  vo_kelp_SetSize(0.4f, 0.4f);
  const int best = store[base + kScoreBest] != 0 ? store[base + kScoreBest] : 1;
  const float H = static_cast<float>(vo_kelp_jscrh);
  for (int i = 0; i < kScoreRanks; ++i) {
    const float recent = static_cast<float>(store[base + kScoreRecent + i]);
    vo_kelp_SetRot(15 * static_cast<float>(i));
    vo_kelp_SetCol(kStarColours[i][0], kStarColours[i][1], kStarColours[i][2], 1);
    vo_kelp_DrawImg(c_MyGame::kImgStar, x - 100 + 22 * static_cast<float>(i), H - 78 - 40 * recent / static_cast<float>(best), 0);
  }
}

void OnlineBoard(float x, float y, int type) {
  vo_kelp_ResetDraw();
  vo_kelp_SetSize(-1, 1);
  vo_kelp_DrawImg(c_MyGame::kImgScoreboard, x, y, 0);
  vo_kelp_SetSize(0.45f, 0.45f);
  const float y0 = std::trunc(y - kTitleRise);
  vo_kelp_Text(x + 64, y0, String("Online"), 1, 1);
  if (type < 0) return;
  const int base = kScoreRowsPerType * type;
  const int localBest = vo_kelp_KELP_Score[base + kScoreBest];
  for (int i = 0; i < kScoreRanks; ++i) {
    const int score = vo_kelp_KELP_OnScore[base + i];
    float nx = x + 6, ny = y0 + 30 + 38 * static_cast<float>(i);
    float sx = x + 56, sy = ny + 16;
    // The player's own best among the online entries (an empty best is nobody's).
    if (localBest > 0 && score == localBest) {
      Wobble(nx, ny);
      Wobble(sx, sy);
    }
    vo_kelp_Text(nx, ny, vo_kelp_KELP_OnName[base + i], 0, 1);
    vo_kelp_Text(sx, sy, kelp::ScoreColumn(score), 1, 1);
  }
}

}  // namespace

int c_MyGame::m_Draw_ScoreboardSpecific(float x, float y, int hideOnline, int hideLocal) {
  const int type = ShownType();
  if (hideLocal == 0) LocalBoard(x, y, type);
  if (hideOnline == 0 && vo_kelp_KELP_OnlineBoard == 1) OnlineBoard(static_cast<float>(vo_kelp_jscrw) - x, y, type);
  return 0;
}
