// The escape tokens of the online score submission. The scrambled payload can hold any
// printable character; the ones that would break or change a URL's query are each
// replaced by a five-character token before the request is sent, in the order of this
// table. The score server reads the same table to undo them. Fixed for good: the game
// and every server it has spoken to depend on it.
#pragma once

#include <array>

struct OnlineEscape {
  char character;
  const char* token;
};

// Applied in this order, each replacing every occurrence of its character. There is no
// N or O token; "*", "!" and every character not listed stay as they are, so a
// payload may itself contain text that reads like a token.
inline constexpr std::array<OnlineEscape, 19> kOnlineEscapes{{
    {'&', "*!A!*"},
    {'\\', "*!B!*"},
    {'\'', "*!C!*"},
    {'`', "*!D!*"},
    {'"', "*!E!*"},
    {'/', "*!F!*"},
    {'>', "*!G!*"},
    {'#', "*!H!*"},
    {'^', "*!I!*"},
    {'{', "*!J!*"},
    {'}', "*!K!*"},
    {'<', "*!L!*"},
    {'|', "*!M!*"},
    {'%', "*!P!*"},
    {'?', "*!Q!*"},
    {'+', "*!R!*"},
    {'$', "*!S!*"},
    {',', "*!T!*"},
    {' ', "*!U!*"},
}};

// Every token is "*!" + one letter + "!*".
inline constexpr int kOnlineEscapeTokenLength = 5;
