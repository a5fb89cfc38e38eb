// The scrambler keyword the game and its score server agree on when nothing else is
// set (58 characters). A deployment that shares a different keyword sets the
// environment variable SKARNEL_SCORE_KEYWORD for both programs.
#pragma once

inline constexpr char kDefaultScoreKeyword[] = "Skarnel glitch run: fourteen microgames, one score table!!";
static_assert(sizeof(kDefaultScoreKeyword) - 1 == 58, "the scrambler keyword has 58 characters");
