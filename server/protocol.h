// The score exchange as the game speaks it, as pure functions over strings: undoing the
// escape tokens, unscrambling, validating a submission and writing the scoreboard
// answer. Nothing here touches a socket or the database.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/payload_layout.h"  // the payload's layout, shared with the game
#include "exchange/scramble_core.h"   // ScrambleSteps

namespace scores {

// The payload's layout, shared with the game.
using exchange::kAnswerBlockFields;
using exchange::kAnswerTag;
using exchange::kBoardRanks;
using exchange::kEndMark;
using exchange::kFieldSeparator;
using exchange::kGameNumber;
using exchange::kGameTypes;
using exchange::kIdentityLength;
using exchange::kMaxEscapedPayloadLength;
using exchange::kMaxPayloadLength;
using exchange::kMaxValue;
using exchange::kMaxValueDigits;
using exchange::kNameLength;
using exchange::kNumberFieldLength;
// Readings of ambiguous escape tokens tried before a submission is given up.
inline constexpr int kMaxReadings = 1024;
// The token search's work per byte of the escaped text: beyond it the search gives up,
// so a request costs at most this many steps per byte it sends.
inline constexpr std::size_t kSearchStepsPerByte = 64;

// The work of the token search, counted in steps: one per position examined, per token
// place visited and per byte written, unscrambled or parsed.
struct SearchWork {
  std::size_t steps = 0;
};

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
std::vector<std::size_t> FindTokenPlaces(std::string_view escaped, SearchWork* work = nullptr);
// A place read as a token, and where its character stands in the reading.
struct TakenToken {
  std::size_t place;
  std::size_t at;
};
// The text with tokens read left to right, each place taken unless it overlaps one
// already taken or is listed in `literal` (sorted): such places stay as text. The
// places taken are appended to `taken` when given.
std::string ReadTokens(std::string_view escaped, const std::vector<std::size_t>& places,
                       const std::vector<std::size_t>& literal, std::vector<TakenToken>* taken = nullptr,
                       SearchWork* work = nullptr);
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
// A text longer than kMaxEscapedPayloadLength is refused before any search; the work
// done is added to `work` when given.
bool DecodeSubmission(std::string_view escaped, int game, const ScrambleSteps& steps, Submission* out,
                      std::string* reason, SearchWork* work = nullptr);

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
