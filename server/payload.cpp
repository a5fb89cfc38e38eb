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

bool IsPlayerIdentity(std::string_view identity) {
  return identity.size() == static_cast<std::size_t>(kIdentityLength) && AllDigits(identity) &&
         IsRealDate(identity.substr(0, 8));
}

namespace {

// ParsePayload, and on failure how much of the text decided it: `*decided` is the
// length of the prefix the failure depends on (0 when a longer text fails as well), so
// a reading that keeps that prefix fails the same way.
bool ParseFrom(std::string_view plain, int game, Submission* out, std::string* reason, std::size_t* decided) {
  auto fail = [&](std::size_t prefix, const char* why) {
    *decided = prefix;
    return Fail(reason, why);
  };
  if (plain.size() > kMaxPayloadLength) return fail(0, "payload too long");
  // Identity and name have fixed lengths and are cut by position, so a "{" in a name
  // does not shift the fields after it.
  const std::size_t nameAt = kIdentityLength + 1;
  const std::size_t restAt = nameAt + kNameLength + 1;
  if (plain.size() < restAt) return fail(plain.size(), "payload too short");
  const std::string_view identity = plain.substr(0, kIdentityLength);
  if (!AllDigits(identity) || plain[kIdentityLength] != kFieldSeparator) return fail(nameAt, "bad player identity");
  if (!IsRealDate(identity.substr(0, 8))) return fail(8, "bad player identity date");
  const std::string_view name = plain.substr(nameAt, kNameLength);
  for (char c : name) {
    if (!IsPrintable(c)) return fail(restAt, "bad player name");
  }
  if (plain[restAt - 1] != kFieldSeparator) return fail(restAt, "bad player name");

  std::string_view rest = plain.substr(restAt), field;
  // A field that does not validate is decided by the text up to its separator; a
  // missing separator by the whole text.
  auto take = [&]() { return TakeField(&rest, &field); };
  auto upTo = [&]() { return plain.size() - rest.size(); };
  if (!take()) return fail(plain.size(), "bad game number");
  if (ParseGameField(field) < 0) return fail(upTo(), "bad game number");
  if (ParseGameField(field) != game) return fail(upTo(), "game number does not match");
  if (!take()) return fail(plain.size(), "bad version");
  if (ParseGameField(field) < 0) return fail(upTo(), "bad version");
  const int version = ParseGameField(field);
  if (!take()) return fail(plain.size(), "bad mode");
  if (field != "0000") return fail(upTo(), "bad mode");

  Submission s;
  for (TypeScore& t : s.scores) {
    if (!take()) return fail(plain.size(), "bad score");
    if (!ParseValue(field, &t.score)) return fail(upTo(), "bad score");
    if (!take()) return fail(plain.size(), "bad second value");
    if (!ParseValue(field, &t.second)) return fail(upTo(), "bad second value");
  }
  if (!take()) return fail(plain.size(), "bad end mark");
  if (field != kEndMark) return fail(upTo(), "bad end mark");
  if (!rest.empty()) return fail(plain.size(), "bad end mark");
  s.identity = std::string(identity);
  s.name = std::string(name);
  s.game = game;
  s.version = version;
  *out = std::move(s);
  return true;
}

}  // namespace

bool ParsePayload(std::string_view plain, int game, Submission* out, std::string* reason) {
  std::size_t decided = 0;
  return ParseFrom(plain, game, out, reason, &decided);
}

std::string BuildPayload(const Submission& s) {
  std::string p = s.identity + "{" + s.name + "{" + FourDigits(s.game) + "{" + FourDigits(s.version) + "{0000{";
  for (const TypeScore& t : s.scores) p += std::to_string(t.score) + "{" + std::to_string(t.second) + "{";
  return p + std::string(kEndMark) + "{";
}

// The search over readings. Reading the tokens left to right takes as many places as
// any reading can (all tokens have one length, so the earliest-first choice is a
// largest one); keeping places as text therefore never shortens the reading. Each
// reading R is tried with one more place p kept as text only when
//   - p is taken in R (keeping an untaken place changes nothing), and
//   - p's character stands inside the prefix of R that decided R's failure: before it
//     the new reading is R itself, and unscrambling works position by position.
// The straightforward reading is tried first, then those keeping one place, then two,
// each in the order of the places; the first that validates is taken. The work is
// bounded by kSearchStepsPerByte per escaped byte.
bool DecodeSubmission(std::string_view escaped, int game, const ScrambleSteps& steps, Submission* out,
                      std::string* reason, SearchWork* work) {
  if (escaped.size() > kMaxEscapedPayloadLength) return Fail(reason, "payload too long");
  SearchWork local;
  SearchWork& done = work ? *work : local;
  const std::size_t start = done.steps;
  const std::vector<std::size_t> places = FindTokenPlaces(escaped, &done);
  const std::size_t budget = kSearchStepsPerByte * escaped.size();
  // A reading costs at most: every place visited, the text written, unscrambled, parsed.
  const std::size_t readingCost = places.size() + 3 * escaped.size();

  struct Tried {
    std::vector<std::size_t> literal;
    std::vector<TakenToken> taken;
    std::size_t decided = 0;
  };
  int readings = 0;
  auto attempt = [&](std::vector<std::size_t> literal, std::string* why, Tried* tried) {
    ++readings;
    tried->literal = std::move(literal);
    const std::string reading = ReadTokens(escaped, places, tried->literal, &tried->taken, &done);
    if (reading.size() > kMaxPayloadLength) {
      tried->decided = 0;
      return Fail(why, "payload too long");
    }
    done.steps += 2 * reading.size();
    return ParseFrom(Unscramble(steps, reading), game, out, why, &tried->decided);
  };
  auto affordable = [&]() {
    return readings < kMaxReadings && done.steps - start + readingCost <= budget;
  };
  // The places of `from` worth keeping as text after those it already keeps.
  auto candidates = [](const Tried& from) {
    std::vector<std::size_t> next;
    const std::size_t after = from.literal.empty() ? 0 : from.literal.back() + 1;
    for (const TakenToken& t : from.taken) {
      if (t.place >= after && t.at < from.decided) next.push_back(t.place);
    }
    return next;
  };

  // The straightforward reading first; its reason is the one reported.
  Tried plain;
  if (attempt({}, reason, &plain)) return true;
  // A literal "*!A!*" in the scrambled text is rare, two are rarer still.
  std::string ignored;
  std::vector<Tried> singles;
  for (std::size_t p : candidates(plain)) {
    if (!affordable()) return false;
    Tried one;
    if (attempt({p}, &ignored, &one)) return true;
    singles.push_back(std::move(one));
  }
  for (const Tried& one : singles) {
    for (std::size_t q : candidates(one)) {
      if (!affordable()) return false;
      Tried two;
      if (attempt({one.literal[0], q}, &ignored, &two)) return true;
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
