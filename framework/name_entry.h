// The name-entry screen: the player spells the name of the online score tables in
// thirteen letter boxes, arcade style. An overlay run every update while
// vo_kelp_KELP_OptCred is 3; the name itself lives in vo_kelp_KELP_Username.
#pragma once

inline constexpr int kMenuNameBox = 47;         // vo_kelp_KELP_MenuPos: selected box 0..12
inline constexpr int kLatchNameKeys = 0;        // vo_kelp_kdis: one action per press
inline constexpr int kLatchNameRepeat = 1;      // vo_kelp_kdis: updates until the next change
inline constexpr int kLatchNameInterval = 2;    // vo_kelp_kdis: the repeat interval after it
inline constexpr int kNameRepeatFirst = 30;     // a held direction changes at 0, 30, 45,
inline constexpr int kNameRepeatStep = 15;      // then every 2 updates
inline constexpr int kNameRepeatFastest = 2;

// Name codes are characters minus 32; these are the ones the cycling treats specially.
inline constexpr int kCodeSpace = 0;
inline constexpr int kCodeBang = 1;    // "!"
inline constexpr int kCodeNine = 25;   // "9"
inline constexpr int kCodeGreater = 30;  // ">"
inline constexpr int kCodeAt = 32;     // "@"
inline constexpr int kCodeA = 33;      // "A"
inline constexpr int kCodeTilde = 94;  // "~"

namespace kelp {
// The character after / before `code` in the boxes' cycle. Up from a space starts at
// "A" and runs to "~", then back to "A"; down from a space starts at "9" and runs down
// through the digits and punctuation to "!", then "~". The question mark is never
// reached, "@" only going down from "A", ":" to ">" only going up from "9".
int NextNameCode(int code);
int PreviousNameCode(int code);
}  // namespace kelp

// One update of the screen: draws it and reads its controls. Finishing (button 4, the
// menu button, Enter or the finish icon) saves, asks for a score submission and closes
// the overlay. Always 0.
int vo_kelp_EnterName();
