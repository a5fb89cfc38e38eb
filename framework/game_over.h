// The game-over banner that ends every game: two triangles slide in from the sides and
// the reason's two words meet in the middle, hold, and leave again, over 160 frames.
// It also stops the music, plays the jingle and sends the game back to its menu.
#pragma once

#include "runtime/string.h"

// Frame n of the sequence (vo_kelp_KELP_EndofGame, 1 when started, counted up by each
// vo_kelp_GameOver before it draws):
//
//   n    2 ........ 40   41 ........ 120   121 ........ 160   161
//        words slide in   words hold        words slide out    over (counter and reason 0)
//        triangles slide in up to 35, stay closed 36 .. 125, slide out after
//   n = 60 music stops   n = 70 sound 96   n = 90 game mode 1 (file the score, menu)
inline constexpr int kGameOverTurn = 90;     // frames up to here slide in, after it out
inline constexpr int kGameOverFrames = 160;
inline constexpr int kGameOverMusicStop = 60;
inline constexpr int kGameOverJingle = 70;
inline constexpr int kGameOverJingleSfx = 96;
inline constexpr int kGameOverToMenuMode = 1;

// Reasons of vo_kelp_KELP_EndReason.
inline constexpr int kEndGameOver = 0;
inline constexpr int kEndLevelComplete = 1;
inline constexpr int kEndQuit = 2;
inline constexpr int kEndCuddled = 3;
inline constexpr int kEndOutOfTime = 4;
inline constexpr int kEndWellDone = 5;

namespace kelp {

// The banner's two words for a reason ("Game", "Over" for any unknown one).
void BannerWords(int reason, String& first, String& second);
// The words' vertical offset h (0 while they hold) and the triangles' slide a (0 once
// they have closed) in frame n.
void GameOverSlide(int n, int& h, int& a);

}  // namespace kelp

// Starts the sequence with this reason unless one is already running. Always 0.
int vo_kelp_EndGame(int reason);
// One frame of the sequence; the game calls it every update while
// vo_kelp_KELP_EndofGame is above 0. Always 0.
int vo_kelp_GameOver();
