// The keyed text scrambler of the score submission: a table of 64 steps built from the
// keyword and the game number, and a running sum over it that shifts every character
// within a fixed alphabet. The score server unscrambles with the same alphabet, table
// and keyword; nothing here is a secret-keeping cipher.
#pragma once

#include "exchange/scramble_core.h"  // kScrambleBase, kScrambleSize, the arithmetic
#include "runtime/string.h"

// Game number := |number| (saturating), then the table is rebuilt. Always 0.
int vo_kelp_SetGameNumber(int number);
// Keyword := keyword, then the table is rebuilt. Always 0.
int vo_kelp_SetKeyword(const String& keyword);
// table[i] = (i + keyword[i mod length] + game number) mod 95, i = 0..63; only with a
// keyword and a game number above 0, otherwise the table keeps its contents. Always 0.
int vo_kelp_Rescramble();
// Same length, alphabet characters only: with a running a = (a + table[i mod 64]) mod 95,
// character i becomes base + (a + (code - base)) mod 95; a character outside the
// alphabet counts as its first one (the space).
String vo_kelp_Scramble(const String& text);
// The inverse of vo_kelp_Scramble under the same table: Unscramble(Scramble(t)) == t for
// every text t of alphabet characters.
String vo_kelp_Unscramble(const String& text);
