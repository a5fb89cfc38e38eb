// The score exchange as the game speaks it, as pure functions over strings: undoing the
// escape tokens, unscrambling, validating a submission and writing the scoreboard
// answer. Nothing here touches a socket or the database.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/scramble_core/scramble_core.h"  // ScrambleSteps

namespace scores {

inline constexpr int kGameNumber = 518;          // the only game this server keeps boards for
inline constexpr int kGameTypes = 17;            // 3 difficulties, then the 14 microgames
inline constexpr int kBoardRanks = 5;            // entries per board in the answer
inline constexpr int kAnswerBlockFields = 22;    // fields per game type in the answer
inline constexpr int kIdentityLength = 17;       // YYYYMMDD then 9 digits
inline constexpr int kNameLength = 13;
inline constexpr int kNumberFieldLength = 4;     // game number, version and mode: "0518"
inline constexpr int kMaxValueDigits = 10;
inline constexpr std::int64_t kMaxValue = 2147483647;  // a score or second value fits the game's int
inline constexpr std::string_view kEndMark = "KELP";
inline constexpr std::string_view kAnswerTag = "OnlineScores";
// The longest payload that can validate (all numbers at their longest), and so the
// longest unescaped text worth unscrambling.
inline constexpr std::size_t kMaxPayloadLength =
    kIdentityLength + 1 + kNameLength + 1 + 3 * (kNumberFieldLength + 1) +
    kGameTypes * 2 * (kMaxValueDigits + 1) + kEndMark.size() + 1;
// Readings of ambiguous escape tokens tried before a submission is given up.
inline constexpr int kMaxReadings = 1024;

struct TypeScore {
  std::int64_t score = 0;
  std::int64_t second = 0;
};

struct Submission {
  std::string identity;  // 17 digits
  std::string name;      // 13 printable characters, as sent
  int game = 0;
  int version = 0;
  std::array<TypeScore, kGameTypes> scores{};  // index t - 1 for game type t
};

// --- escape tokens ---------------------------------------------------------------
// Start offsets of every place where a token of the escape table could be read
// (overlapping places included), in increasing order.
std::vector<std::size_t> FindTokenPlaces(std::string_view escaped);
// The text with tokens read left to right, each place taken unless it overlaps one
// already taken or is listed in `literal` (sorted): such places stay as text.
std::string ReadTokens(std::string_view escaped, const std::vector<std::size_t>& places,
                       const std::vector<std::size_t>& literal);
// The straightforward reading: every token replaced, left to right.
std::string Unescape(std::string_view escaped);
// The game's own escape, for tests and the benchmark's clients.
std::string Escape(std::string_view text);

// --- scrambling -------------------------------------------------------------------
// The table for a keyword (UTF-8, decoded as the game decodes the variable) and game.
ScrambleSteps StepsFor(std::string_view keywordUtf8, int game);
std::string Unscramble(const ScrambleSteps& steps, std::string_view text);
std::string Scramble(const ScrambleSteps& steps, std::string_view text);

// --- payload ------------------------------------------------------------------------
// Parses an unscrambled payload strictly; on failure returns false with a short
// reason in `reason`.
bool ParsePayload(std::string_view plain, int game, Submission* out, std::string* reason);
// A player identity as the game makes it: 17 digits, the first eight a real date.
bool IsPlayerIdentity(std::string_view identity);
// The payload the game builds, before scrambling (for tests and the benchmark).
std::string BuildPayload(const Submission& s);
// Undoes the escape and the scrambling of a request's Score value and validates it,
// trying other readings of the tokens when the straightforward one does not validate.
bool DecodeSubmission(std::string_view escaped, int game, const ScrambleSteps& steps, Submission* out,
                      std::string* reason);

// A four-digit game number field as the game writes it ("0518"); -1 when malformed.
int ParseGameField(std::string_view text);

// The value of `key` in a raw query ("a=1&b=2"), without any decoding: the game's
// payload is sent exactly as its escape left it. False when the key is missing or
// given twice.
bool QueryValue(std::string_view query, std::string_view key, std::string_view* value);

// --- answer -----------------------------------------------------------------------
struct BoardEntry {
  std::string name;
  std::int64_t score = 0;
  std::int64_t second = 0;
  std::string identity = {};  // the player's; never part of the answer or the page
};

struct Board {
  std::int64_t players = 0;  // everyone with a score on this board
  std::vector<BoardEntry> top;  // at most kBoardRanks, best first
};

using Boards = std::array<Board, kGameTypes>;

// A name as it may be shown to other players: exactly as long as given, every "{" and
// every character outside printable ASCII replaced by "?".
std::string SafeName(std::string_view name);
// "OnlineScores", then per game type t one block of 22 fields: for rank k the rank
// number (k + 1), the name, the score and the second value at offsets 4k .. 4k + 3,
// then the number of players on the board and t. Missing ranks have an empty name and 0.
std::string FormatAnswer(const Boards& boards);

}  // namespace scores
