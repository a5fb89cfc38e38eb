// Filing finished games into the score store and the in-game score display. Every
// index into the store is checked against its size first: the game type and the
// menu's practice selection come from saved settings.
#include "framework/scores.h"

#include <cmath>

#include "runtime/convert.h"  // voTruncToInt
#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/particles.h"  // kPlrScore, kPlrFloats
#include "framework/screen.h"
#include "framework/text.h"

namespace {

constexpr const char* kRankWords[kScoreRanks] = {"1st", "2nd", "3rd", "4th", "5th"};
constexpr const char* kColumnPad = "            ";  // twelve spaces
constexpr int kColumnWidth = 8;
constexpr int kMaxPlayers = 5;
constexpr float kEase = 6;  // the displayed score closes 1/6 of the gap per update

struct Colour {
  float r, g, b;
};
constexpr Colour kScoreColour = {100, 255, 100};
constexpr Colour kTargetColour = {255, 255, 100};
constexpr Colour kBeatenColour = {100, 180, 255};   // rank 1 and already above the best
constexpr Colour kTargetLabelColour = {255, 180, 100};
constexpr float kHudAlpha = 0.75f;

void Ink(const Colour& c, float alpha) { vo_kelp_SetCol(c.r, c.g, c.b, alpha); }

// One score to beat: the target score at (x, 24) and its label at (x, 8).
void DrawTarget(float x, int target, bool beaten, const String& label) {
  Ink(beaten ? kBeatenColour : kTargetColour, kHudAlpha);
  vo_kelp_Text(x, 24, String(target), 1, 1);
  Ink(kTargetLabelColour, kHudAlpha);
  vo_kelp_Text(x, 8, label, 1, 1);
}

}  // namespace

namespace kelp {

bool ScoreTypeInStore(int type) {
  // The store holds 10000 / 20 = 500 types, so 0 to 499 pass. This guards the indexing only and is
  // wider than the game's own 1 to 17.
  return type >= 0 && type < kScoreStoreSize / kScoreRowsPerType;
}

int TargetRank(const int* table, int s) {
  // Walking up from the worst rank makes the first hit the nearest score to beat. With 900, 700,
  // 500, 0, 0 and s = 600, ranks 5 and 4 are empty, 500 is already beaten, and 700 gives rank 2.
  for (int r = kScoreRanks; r >= 2; --r) {
    const int v = table[r - 1];
    if (v != 0 && v >= s) return r;
  }
  return 1;
}

String RankWord(int rank) {
  if (rank < 1 || rank > kScoreRanks) return String();
  return String(kRankWords[rank - 1]);
}

String ScoreColumn(int score) {
  const String text = String(kColumnPad) + String(score);
  // The twelve pad spaces keep the slice start positive even for one digit. A score of 42 makes 14
  // characters, cut from index 6, which leaves six spaces and the number.
  return text.Slice(text.Length() - kColumnWidth);
}

}  // namespace kelp

int vo_kelp_FileScore(int type, float score, float second) {
  vo_kelp_KELP_LastPlay = type;
  // Cleared before the type check, so a rejected type cannot leave the previous game's rank
  // behind.
  vo_kelp_KELP_LastRank = -1;
  if (!kelp::ScoreTypeInStore(type)) return -1;
  Array<int>& store = vo_kelp_KELP_Score;
  const int base = kScoreRowsPerType * type;

  int rank = -1;
  for (int r = 0; r < kScoreRanks; ++r) {
    // Empty rows hold 0, so a positive score ranks at the first of them at the latest, while a
    // score of 0 never takes an empty row.
    if (static_cast<float>(store[base + kScoreBest + r]) < score) {  // strict: a tie stays below
      rank = r;
      break;
    }
  }
  const int filed = voTruncToInt(score);
  if (rank >= 0) {
    // Copying from the bottom up moves each row before it is overwritten. For rank 1, rows 3, 2
    // and 1 move to 4, 3 and 2 and the old fifth drops out; for rank 4 nothing moves.
    for (int k = kScoreRanks - 2; k >= rank; --k) {
      store[base + kScoreBest + k + 1] = store[base + kScoreBest + k];
      store[base + kScoreSecond + k + 1] = store[base + kScoreSecond + k];
    }
    store[base + kScoreBest + rank] = filed;
    store[base + kScoreSecond + rank] = voTruncToInt(second);
    vo_kelp_KELP_LastRank = rank;
  }
  // Runs for unranked games too, again from the far end, so the oldest recent score is the one
  // lost.
  for (int k = kScoreRanks - 1; k > 0; --k) store[base + kScoreRecent + k] = store[base + kScoreRecent + k - 1];
  store[base + kScoreRecent] = filed;
  return rank;
}

int vo_kelp_ShowScores(int showLives, int p1, int p2, int p3, int p4, int p5) {
  (void)p1;  // player 1 is always shown
  if (vo_kelp_KELP_ScreenshotMode != 0) return 0;
  vo_kelp_ResetDraw();
  // Starting from 1 keeps the division below from ever dividing by zero.
  const int players = 1 + (p2 > 0) + (p3 > 0) + (p4 > 0) + (p5 > 0);
  static_assert(kMaxPlayers * kPlrFloats <= 1024, "player records fit vo_kelp_plr");
  const int W = vo_kelp_jscrw;
  const int cw = W / players;
  Array<float>& plr = vo_kelp_plr;

  for (int k = 0; k < players; ++k) {
    // Centre of column k: a width of 640 with two players gives columns of 320 and centres at 160
    // and 480.
    const float x = static_cast<float>(cw / 2 + k * cw);
    const int b = kPlrFloats * k;

    if (showLives == 1) {
      vo_kelp_SetCol(255, 255, 255, kHudAlpha);
      vo_kelp_SetSize(0.15f, 0.15f);
      const int lives = voTruncToInt(plr[b + kPlrLives]);
      if (lives >= 1) vo_kelp_DrawImg(kImgLifeIcons, x - 16, 36, kLifeIconFrame);
      if (lives >= 2) vo_kelp_DrawImg(kImgLifeIcons, x, 36, kLifeIconFrame);
      if (lives >= 3) vo_kelp_DrawImg(kImgLifeIcons, x + 16, 36, kLifeIconFrame);
    }

    Ink(kScoreColour, kHudAlpha);
    const float size = players >= 3 ? 0.5f : 0.75f;
    vo_kelp_SetSize(size, size);
    if (k == 0) {
      const float gap = plr[kPlrScore] - plr[kPlrShownScore];
      // Steps of a sixth alone would only creep toward the score, so a gap under 1 snaps to it.
      // From 0 toward 600 the display shows 100, then 183.
      plr[kPlrShownScore] = std::fabs(gap) < 1 ? plr[kPlrScore] : plr[kPlrShownScore] + gap / kEase;
    }
    vo_kelp_Text(x, 16, String(voTruncToInt(plr[b + kPlrShownScore])), 1, 1);

    const int type = vo_kelp_KELP_GameType;
    if (players != 1 || !kelp::ScoreTypeInStore(type)) continue;
    vo_kelp_SetSize(0.35f, 0.35f);
    // The target is picked from the displayed score, so it changes in step with the number on
    // screen, not ahead of it.
    const int s = voTruncToInt(plr[b + kPlrShownScore]);
    const int base = kScoreRowsPerType * type + kScoreBest;

    const Array<int>& online = vo_kelp_KELP_OnScore;
    // An online table without a best score draws nothing, whereas the local target is always
    // drawn.
    if (online[base] >= 1) {
      const int r = kelp::TargetRank(&online[base], s);
      // Rank 1 is returned both while chasing the best and once past it, so the extra comparison
      // decides the colour.
      DrawTarget(x - 128, online[base + r - 1], r == 1 && s > online[base], vo_kelp_KELP_OnName[base + r - 1]);
    }
    // Locally an empty best (0) counts as beaten too.
    const Array<int>& local = vo_kelp_KELP_Score;
    const int r = kelp::TargetRank(&local[base], s);
    DrawTarget(x + 128, local[base + r - 1], r == 1 && (s > local[base] || local[base] == 0), kelp::RankWord(r));
  }
  return 0;
}
