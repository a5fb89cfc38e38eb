// The layout of a score submission and of the scoreboard answer, as the game writes
// them and the score server reads them: the game number, the field counts and lengths,
// the separator and the end mark. Fixed for good: every game build depends on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/online_escape.h"  // kOnlineEscapeTokenLength, for the escaped bound

namespace exchange {

inline constexpr int kGameNumber = 518;          // the only game the exchange carries
inline constexpr int kGameTypes = 17;            // 3 difficulties, then the 14 microgames
inline constexpr int kBoardRanks = 5;            // entries per board in the answer
inline constexpr int kAnswerBlockFields = 22;    // fields per game type in the answer
inline constexpr int kIdentityLength = 17;       // YYYYMMDD then 9 digits
inline constexpr int kNameLength = 13;
inline constexpr int kNumberFieldLength = 4;     // game number, version and mode: "0518"
inline constexpr int kMaxValueDigits = 10;
inline constexpr std::int64_t kMaxValue = 2147483647;  // a score or second value fits the game's int
inline constexpr char kFieldSeparator = '{';     // after every field, the end mark included
inline constexpr std::string_view kEndMark = "KELP";
inline constexpr std::string_view kAnswerTag = "OnlineScores";  // field 0 of every answer

// The longest payload that can validate (every number at its longest), and so the
// longest unescaped text worth unscrambling.
inline constexpr std::size_t kMaxPayloadLength =
    kIdentityLength + 1 + kNameLength + 1 + 3 * (kNumberFieldLength + 1) +
    kGameTypes * 2 * (kMaxValueDigits + 1) + kEndMark.size() + 1;
// The longest escaped text that can unescape to a valid payload: every character of
// the longest payload written as a token. Anything longer is refused unread.
inline constexpr std::size_t kMaxEscapedPayloadLength = kMaxPayloadLength * kOnlineEscapeTokenLength;

}  // namespace exchange
