// The player's identity and name as the save data keeps them: a fresh identity from
// the host's date and clock, the name as 13 characters and the identity as 17 digits
// for screens and score submission, and the two text-cutting helpers they use.
#pragma once

#include "runtime/string.h"

// Name codes are characters minus 32 (0 is a space); a fresh identity spells "Name".
inline constexpr int kNameShown = 13;             // codes 0..12 are shown and sent
inline constexpr int kNameCodeOffset = 32;
inline constexpr const char* kNoNameText = "Enter Name";  // shown for the untouched "Name"
inline constexpr int kUserIdADigits = 8;          // YYYYMMDD
inline constexpr int kUserIdBDigits = 9;          // HHMMSSRRR

// Name codes 0..3 = "Name" (4..15 stay), the framework's generator reseeded from the
// clock, identity A = the date as YYYYMMDD, and HHMMSS000 plus a random 0..999 added
// onto identity B (so a B of 0 becomes HHMMSSRRR). Always 0.
int vo_kelp_NewUser();
// The name as exactly 13 characters; the untouched default reads "Enter Name" and
// three spaces.
String vo_kelp_MyName();
// Identity A as its last 8 and identity B as its last 9 zero-padded digits.
String vo_kelp_MyUserID();

// The first n / the last n characters by the slicing rules: n beyond the length gives
// the whole text; a negative n drops -n characters from the other end (Left drops the
// last -n, Right the first -n). Right with n = 0 is the empty text.
String vo_kelp_Left(const String& text, int n);
String vo_kelp_Right(const String& text, int n);
