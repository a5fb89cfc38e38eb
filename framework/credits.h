// The credits: the list of credit entries (five lines each, the first the heading)
// filled once at start-up, and the screen that shows them one at a time between four
// swelling rings. An overlay run every update while vo_kelp_KELP_OptCred is 2.
#pragma once

#include "runtime/string.h"

inline constexpr int kCreditLines = 5;           // strings per entry; the first is the heading
inline constexpr int kCreditStrings = 1024;      // size of vo_kelp_KELP_Cred: 204 entries fit
inline constexpr int kLatchCreditsBack = 38;     // vo_kelp_kdis: the press that closes
inline constexpr int kCreditPhaseEnd = 270;      // degrees; the next entry starts at -89
inline constexpr int kCreditPhaseTurn = 360;
inline constexpr int kCreditStep = 1;            // degrees per update
inline constexpr int kCreditStepFast = 5;        // ... while a direction is held
inline constexpr int kImgRings = 91;             // "circle": four 256 x 256 rings
inline constexpr int kImgCreditIcons = 90;       // frame 10 the game's emblem, 9 the engine's
inline constexpr int kCreditAuthorEmblem = 10;
inline constexpr int kCreditToolEmblem = 9;

// The corner blocks: who made the game, and what it was made with.
inline constexpr const char* kCreditsAuthor = "Skarnel";
inline constexpr const char* kCreditsTool = "C++20 + CMake";

// Stores five lines as the next entry. An entry that would not fit in the 1024
// strings is dropped.
void vo_kelp_AddCredit(const String& heading, const String& line1, const String& line2, const String& line3,
                       const String& line4);
// Adds the game's thirteen credit entries, in order (framework/default_credits.cpp).
void vo_kelp_DefaultCredits();
// One update of the screen: advances the show, closes on a fresh press of an action
// button, the menu button or the pointer, and draws the whole frame. Always 0.
int vo_kelp_Credits();
