// The score store's layout, the filing of a finished game into it, and the in-game
// score display with the next score to beat. The boards beside the main menu are the
// game's (c_MyGame::m_Draw_ScoreboardSpecific); the banner is framework/game_over.h.
#pragma once

#include "runtime/string.h"

// ---- vo_kelp_KELP_Score (and the online tables, same indices) ---------------------------
// Game type t (1..17) owns the 20 ints from 20 t:
//   +0 .. +4    the five best scores, best first (0 = empty)
//   +5 .. +9    the five most recent scores, newest first
//   +10 .. +14  the second value filed with each best score, in the same order
//   +15 .. +19  never written
inline constexpr int kScoreRowsPerType = 20;
inline constexpr int kScoreRanks = 5;
inline constexpr int kScoreBest = 0;
inline constexpr int kScoreRecent = 5;
inline constexpr int kScoreSecond = 10;
inline constexpr int kScoreStoreSize = 10000;
inline constexpr int kScoreTypes = 17;  // the game's types 1..17

// ---- the in-game display ---------------------------------------------------------------
inline constexpr int kPlrLives = 51;       // player record: life icons to show
inline constexpr int kPlrShownScore = 53;  // player record: the score as displayed
inline constexpr int kImgLifeIcons = 90;   // frame 8 is the life icon
inline constexpr int kLifeIconFrame = 8;

namespace kelp {

// Whether type t has its 20 rows inside the store.
bool ScoreTypeInStore(int type);
// The rank 1..5 a player with score s is aiming at in the table T (best first): the
// lowest rank whose entry is set and not below s (a tie is not beaten), else 1.
int TargetRank(const int* table, int s);
String RankWord(int rank);  // "1st" .. "5th"
// The score right-aligned in eight characters (longer numbers keep their last eight).
String ScoreColumn(int score);

}  // namespace kelp

// Files score s (truncated toward zero) with its second value for type t: it ranks at
// the first best entry strictly below it, pushing the rows from there (and their second
// values) one down, and it always becomes the newest recent score. Sets
// vo_kelp_KELP_LastPlay to t and vo_kelp_KELP_LastRank to the rank or -1, which it also
// returns. A type outside the store files nothing and returns -1.
int vo_kelp_FileScore(int type, float score, float second);

// The in-game display for 1 + (the number of p2..p5 above 0) players: each column's
// life icons (when showLives is 1) and its displayed score, which eases toward the real
// one; with one player also the online and the local score to beat. Nothing while
// screenshot mode is on. Always 0.
int vo_kelp_ShowScores(int showLives, int p1, int p2, int p3, int p4, int p5);
