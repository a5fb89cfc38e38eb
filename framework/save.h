// Save data: the settings, the player's name and identity and the score store as one
// line of "|"-separated fields, guarded by check values so that edited or foreign data
// is dropped section by section instead of trusted. The text goes through the host's
// persisted-state calls; nothing here opens a file.
#pragma once

#include "runtime/string.h"

// ---- the save text --------------------------------------------------------------------
// Every field is followed by "|" (so the text ends with one); numbers are "%i". Fields:
//
//   0            "KELP_v2.0"
//   1 .. 201     settings slots 0 .. 200
//   202          settings check
//   203 .. 218   name codes 0 .. 15
//   219, 220     identity A (date part), identity B (time part)
//   221          identity check
//   222 ..       score entries in blocks of 32, each block followed by its check
//                (blocks 0 .. 311), then entries 9984 .. 9999 with no check
inline constexpr const char* kSaveTag = "KELP_v2.0";
inline constexpr char16_t kSaveSeparator = u'|';
inline constexpr int kSavedSettings = 201;
inline constexpr int kSavedNameCodes = 16;
inline constexpr int kSavedScores = 10000;
inline constexpr int kScoreBlock = 32;
inline constexpr int kCheckedBlocks = kSavedScores / kScoreBlock;  // 312; the last 16 entries go unchecked
inline constexpr int kFieldSettings = 1;
inline constexpr int kFieldSettingsCheck = kFieldSettings + kSavedSettings;     // 202
inline constexpr int kFieldName = kFieldSettingsCheck + 1;                      // 203
inline constexpr int kFieldIdA = kFieldName + kSavedNameCodes;                  // 219
inline constexpr int kFieldIdB = kFieldIdA + 1;                                 // 220
inline constexpr int kFieldIdCheck = kFieldIdB + 1;                             // 221
inline constexpr int kFieldScores = kFieldIdCheck + 1;                          // 222
inline constexpr int kSaveFields = kFieldScores + kSavedScores + kCheckedBlocks;  // 10534
static_assert(kSaveFields == 10534);

// ---- check values -----------------------------------------------------------------------
// Sums with truncating remainders (the sign of the dividend), computed in 64 bits and
// stored as the int they wrap to, so Save and Load agree for any value:
//   settings:  s = (s + v) mod M1 over the 201 settings
//   identity:  s = (s + k) mod M1 over the 16 name codes, then identity A, then B
//   block:     t = (t + (i + 1) + v + G) mod M2 over one block's entries, i the index in
//              the whole store, restarting at 0 for every block
// with G the game number, M1 = G + kCheckOffset and M2 = G * kCheckMultiplier + kCheckAddend.
// These three numbers are fixed for good: every save ever written depends on them.
inline constexpr int kCheckOffset = 97;
inline constexpr int kCheckMultiplier = 13;
inline constexpr int kCheckAddend = 71;

namespace kelp {

long long SettingsCheckModulus(int gameNum);  // M1
long long BlockCheckModulus(int gameNum);     // M2
// The check value of entries first .. first + count - 1 of `scores` (a block).
int BlockCheck(const int* scores, int first, int count, int gameNum);

}  // namespace kelp

// ---- the framework interface ------------------------------------------------------------
// Stores the game number in settings slot 6 and writes the save text as the persisted
// state. Always 0; a state file that cannot be written is reported on the console.
int vo_kelp_Save();
// Reads the persisted state and restores what survives its checks (vo_kelp__LoadText).
int vo_kelp_Load();

// ---- shared with the tests and the fuzz target -----------------------------------------
String vo_kelp__SaveText();  // the text vo_kelp_Save writes
// Restores from a save text of any length or content. First the defaults and a fresh
// identity, then section by section:
//   - a wrong tag: nothing more;
//   - the settings present are loaded; a wrong settings check puts the defaults back
//     over them; a save of another game number stops here (defaults again);
//   - name codes and identity; a wrong identity check gives a fresh identity, and so
//     does an identity A of 0;
//   - score entries; a wrong block check clears that block of 32.
// Fields missing from a cut-short text keep the values they had, and their checks are
// skipped. Only the first kSaveFields fields are ever looked at. Afterwards screenshot
// mode is off, the frame-rate display follows settings slot 22 and, unless in console
// mode, the overscan is 0.
void vo_kelp__LoadText(const String& text);
