// Undoing the game's escape tokens. A token is "*!" + letter + "!*", but the scrambled
// payload may itself hold such text, and two token places can share a "*"; so the
// readings are explicit: the places where a token could be read, and which of them are
// left as text.
#include <algorithm>

#include "exchange/online_escape.h"  // kOnlineEscapes, shared with the game
#include "server/protocol.h"

namespace scores {
namespace {

// The character of a token's letter, or 0 when the letter names no token.
char TokenCharacter(char letter) {
  for (const OnlineEscape& e : kOnlineEscapes) {
    if (e.token[2] == letter) return e.character;
  }
  return 0;
}

char TokenAt(std::string_view s, std::size_t at) {
  if (at + kOnlineEscapeTokenLength > s.size()) return 0;
  if (s[at] != '*' || s[at + 1] != '!' || s[at + 3] != '!' || s[at + 4] != '*') return 0;
  return TokenCharacter(s[at + 2]);
}

}  // namespace

std::vector<std::size_t> FindTokenPlaces(std::string_view escaped, SearchWork* work) {
  std::vector<std::size_t> places;
  std::size_t at = 0;
  for (; at + kOnlineEscapeTokenLength <= escaped.size(); ++at) {
    if (TokenAt(escaped, at)) places.push_back(at);
  }
  if (work) work->steps += at;
  return places;
}

std::string ReadTokens(std::string_view escaped, const std::vector<std::size_t>& places,
                       const std::vector<std::size_t>& literal, std::vector<TakenToken>* taken,
                       SearchWork* work) {
  std::string out;
  out.reserve(escaped.size());
  std::size_t copied = 0;  // escaped[0 .. copied) is done
  for (std::size_t at : places) {
    if (at < copied) continue;  // overlaps the token just read
    if (std::binary_search(literal.begin(), literal.end(), at)) continue;
    out.append(escaped.substr(copied, at - copied));
    if (taken) taken->push_back({at, out.size()});
    out.push_back(TokenAt(escaped, at));
    copied = at + kOnlineEscapeTokenLength;
  }
  out.append(escaped.substr(copied));
  if (work) work->steps += places.size() + out.size();
  return out;
}

std::string Unescape(std::string_view escaped) { return ReadTokens(escaped, FindTokenPlaces(escaped), {}); }

std::string Escape(std::string_view text) {
  std::string out(text);
  for (const OnlineEscape& e : kOnlineEscapes) {
    std::string next;
    next.reserve(out.size());
    for (char c : out) {
      if (c == e.character) {
        next += e.token;
      } else {
        next.push_back(c);
      }
    }
    out.swap(next);
  }
  return out;
}

}  // namespace scores
