// A submission from the wire to its fields: scrambling with the shared scrambler core,
// the strict reading of the unscrambled payload, and the search over token readings.
#include <cstdio>

#include "runtime/string.h"  // String::FromUtf8: the keyword decoded exactly as the game does
#include "server/protocol.h"

namespace scores {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsPrintable(char c) { return c >= 32 && c <= 126; }

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// YYYYMMDD, a day of the Gregorian calendar from the year 2000 on.
bool IsRealDate(std::string_view d) {
  const int year = std::stoi(std::string(d.substr(0, 4)));
  const int month = std::stoi(std::string(d.substr(4, 2)));
  const int day = std::stoi(std::string(d.substr(6, 2)));
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 2000 || month < 1 || month > 12 || day < 1) return false;
  const int last = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day <= last;
}

// Splits off the text up to the next "{" from `rest`; false when there is none.
bool TakeField(std::string_view* rest, std::string_view* field) {
  const std::size_t end = rest->find(kFieldSeparator);
  if (end == std::string_view::npos) return false;
  *field = rest->substr(0, end);
  rest->remove_prefix(end + 1);
  return true;
}

bool ParseValue(std::string_view s, std::int64_t* out) {
  if (s.size() > static_cast<std::size_t>(kMaxValueDigits) || !AllDigits(s)) return false;
  std::int64_t v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  if (v > kMaxValue) return false;
  *out = v;
  return true;
}

bool Fail(std::string* reason, const char* why) {
  *reason = why;
  return false;
}

std::string FourDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", v % 10000);
  return buf;
}

}  // namespace

int ParseGameField(std::string_view text) {
  if (text.size() != static_cast<std::size_t>(kNumberFieldLength) || !AllDigits(text)) return -1;
  return std::stoi(std::string(text));
}

ScrambleSteps StepsFor(std::string_view keywordUtf8, int game) {
  ScrambleSteps steps{};
  const String keyword = String::FromUtf8(keywordUtf8);
  BuildScrambleSteps(std::u16string_view(keyword.Data(), static_cast<std::size_t>(keyword.Length())), game,
                     steps.data());
  return steps;
}

namespace {

using UnitPass = void (*)(const int*, const char16_t*, char16_t*, std::size_t);

std::string RunPass(const ScrambleSteps& steps, std::string_view text, UnitPass pass) {
  // Bytes as units: a byte outside printable ASCII stays outside the alphabet, so it
  // cannot come out as a valid payload character.
  std::u16string units(text.size(), u' ');
  for (std::size_t i = 0; i < text.size(); ++i) units[i] = static_cast<unsigned char>(text[i]);
  pass(steps.data(), units.data(), units.data(), units.size());
  std::string out(text.size(), ' ');
  for (std::size_t i = 0; i < units.size(); ++i) out[i] = static_cast<char>(units[i]);
  return out;
}

}  // namespace

std::string Unscramble(const ScrambleSteps& steps, std::string_view text) {
  return RunPass(steps, text, UnscrambleUnits);
}

std::string Scramble(const ScrambleSteps& steps, std::string_view text) { return RunPass(steps, text, ScrambleUnits); }

bool ParsePayload(std::string_view plain, int game, Submission* out, std::string* reason) {
  if (plain.size() > kMaxPayloadLength) return Fail(reason, "payload too long");
  // Identity and name have fixed lengths and are cut by position, so a "{" in a name
  // does not shift the fields after it.
  const std::size_t nameAt = kIdentityLength + 1;
  const std::size_t restAt = nameAt + kNameLength + 1;
  if (plain.size() < restAt) return Fail(reason, "payload too short");
  const std::string_view identity = plain.substr(0, kIdentityLength);
  if (!AllDigits(identity) || plain[kIdentityLength] != '{') return Fail(reason, "bad player identity");
  if (!IsRealDate(identity.substr(0, 8))) return Fail(reason, "bad player identity date");
  const std::string_view name = plain.substr(nameAt, kNameLength);
  for (char c : name) {
    if (!IsPrintable(c)) return Fail(reason, "bad player name");
  }
  if (plain[restAt - 1] != '{') return Fail(reason, "bad player name");

  std::string_view rest = plain.substr(restAt), field;
  if (!TakeField(&rest, &field) || ParseGameField(field) < 0) return Fail(reason, "bad game number");
  if (ParseGameField(field) != game) return Fail(reason, "game number does not match");
  if (!TakeField(&rest, &field) || ParseGameField(field) < 0) return Fail(reason, "bad version");
  const int version = ParseGameField(field);
  if (!TakeField(&rest, &field) || field != "0000") return Fail(reason, "bad mode");

  Submission s;
  for (TypeScore& t : s.scores) {
    if (!TakeField(&rest, &field) || !ParseValue(field, &t.score)) return Fail(reason, "bad score");
    if (!TakeField(&rest, &field) || !ParseValue(field, &t.second)) return Fail(reason, "bad second value");
  }
  if (!TakeField(&rest, &field) || field != kEndMark || !rest.empty()) return Fail(reason, "bad end mark");
  s.identity = std::string(identity);
  s.name = std::string(name);
  s.game = game;
  s.version = version;
  *out = std::move(s);
  return true;
}

std::string BuildPayload(const Submission& s) {
  std::string p = s.identity + "{" + s.name + "{" + FourDigits(s.game) + "{" + FourDigits(s.version) + "{0000{";
  for (const TypeScore& t : s.scores) p += std::to_string(t.score) + "{" + std::to_string(t.second) + "{";
  return p + std::string(kEndMark) + "{";
}

bool DecodeSubmission(std::string_view escaped, int game, const ScrambleSteps& steps, Submission* out,
                      std::string* reason) {
  const std::vector<std::size_t> places = FindTokenPlaces(escaped);
  // Each token shortens the text by four, so a text that is too long even with every
  // place read as a token cannot validate under any reading.
  if (escaped.size() > kMaxPayloadLength + 4 * places.size()) return Fail(reason, "payload too long");

  auto attempt = [&](const std::vector<std::size_t>& literal, std::string* why) {
    const std::string reading = ReadTokens(escaped, places, literal);
    if (reading.size() > kMaxPayloadLength) return Fail(why, "payload too long");
    return ParsePayload(Unscramble(steps, reading), game, out, why);
  };
  // The straightforward reading first; its reason is the one reported.
  if (attempt({}, reason)) return true;
  // Then the readings that keep one, then two, of the places as text: a literal
  // "*!A!*" in the scrambled text is rare, two are rarer still.
  int tried = 1;
  std::string ignored;
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (++tried > kMaxReadings) return false;
    if (attempt({places[i]}, &ignored)) return true;
  }
  for (std::size_t i = 0; i < places.size(); ++i) {
    for (std::size_t j = i + 1; j < places.size(); ++j) {
      if (++tried > kMaxReadings) return false;
      if (attempt({places[i], places[j]}, &ignored)) return true;
    }
  }
  return false;
}

bool QueryValue(std::string_view query, std::string_view key, std::string_view* value) {
  bool found = false;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::size_t eq = pair.find('=');
    if (pair.substr(0, eq) != key) continue;
    if (found) return false;
    found = true;
    // A key without "=" has an empty value, still a view into the query.
    *value = pair.substr(eq == std::string_view::npos ? pair.size() : eq + 1);
  }
  return found;
}

}  // namespace scores
