// The scrambler's arithmetic on plain code units: the 64-step table built from a keyword
// and a game number, the scrambling and its inverse. It knows nothing of the framework's
// globals or the runtime's strings, so the game (through vo_kelp_Scramble) and the score
// server run this one piece of code.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The alphabet: the kScrambleSize consecutive codes from kScrambleBase, that is every
// printable ASCII character from space to "~" (the submission's "{" separators and
// every character a name can hold among them). Fixed for good: the score server
// depends on it.
inline constexpr int kScrambleBase = 32;
inline constexpr int kScrambleSize = 95;
inline constexpr int kScrambleTable = 64;  // vo_kelp_KELP_Scramble

using ScrambleSteps = std::array<int, kScrambleTable>;

// table[i] = (i + keyword[i mod length] + game) mod 95, i = 0..63. False, with the
// table untouched, for an empty keyword or a game number that is not above 0.
bool BuildScrambleSteps(std::u16string_view keyword, int game, int* table);

// out[i] = base + (a + (in[i] - base)) mod 95 with the running a = (a + table[i mod 64])
// mod 95; a unit outside the alphabet counts as its first one (the space). in and out
// may be the same buffer.
void ScrambleUnits(const int* table, const char16_t* in, char16_t* out, std::size_t n);

// The inverse for units of the alphabet: out[i] = base + (in[i] - base - a) mod 95. A
// unit outside the alphabet cannot come out of the scrambler; it is passed through
// unchanged so that a caller's validation rejects it.
void UnscrambleUnits(const int* table, const char16_t* in, char16_t* out, std::size_t n);
