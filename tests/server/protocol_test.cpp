// The exchange without a socket: escape tokens and their ambiguous readings, the strict
// validation of a payload, and the layout of the scoreboard answer.
#include <gtest/gtest.h>

#include <random>

#include "server_fixture.h"

namespace {

using namespace scores;
using servertest::Fields;
using servertest::Player;

const ScrambleSteps& Steps() {
  static const ScrambleSteps steps = StepsFor(servertest::kKeyword, kGameNumber);
  return steps;
}

Submission Sample() {
  Submission s = Player("20241231235959123", "Ada Lovelace!");
  s.scores[0] = {1234, 7};
  s.scores[16] = {99, 3};
  return s;
}

TEST(EscapeTest, TokensFollowTheTableAndUndoExactly) {
  EXPECT_EQ(Escape("a&b c*!"), "a*!A!*b*!U!*c*!");
  EXPECT_EQ(Escape("{}"), "*!J!**!K!*");
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int i = 0, n = static_cast<int>(rng() % 80); i < n; ++i) text += static_cast<char>(32 + rng() % 95);
    const std::string escaped = Escape(text);
    for (char c : std::string("&\\'`\"/>#^{}<|%?+$, ")) ASSERT_EQ(escaped.find(c), std::string::npos) << escaped;
    // A text with no token-like part of its own reads back by the plain reading.
    if (text.find("*!") == std::string::npos) {
      ASSERT_EQ(Unescape(escaped), text);
    }
  }
}

TEST(PayloadTest, TheGamesPayloadLayout) {
  Submission s = Player("20240309140507123", "Ada");
  s.scores[0] = {1234, 7};
  std::string expected = "20240309140507123{Ada          {0518{0001{0000{1234{7{";
  for (int t = 2; t <= 17; ++t) expected += "0{0{";
  expected += "KELP{";
  EXPECT_EQ(BuildPayload(s), expected);
}

TEST(PayloadTest, ARoundTripThroughScrambleAndEscape) {
  const Submission s = Sample();
  Submission got;
  std::string reason;
  ASSERT_TRUE(DecodeSubmission(servertest::WirePayload(BuildPayload(s)), kGameNumber, Steps(), &got, &reason)) << reason;
  EXPECT_EQ(got.identity, s.identity);
  EXPECT_EQ(got.name, s.name);
  EXPECT_EQ(got.version, 1);
  for (int t = 0; t < kGameTypes; ++t) {
    EXPECT_EQ(got.scores[t].score, s.scores[t].score);
    EXPECT_EQ(got.scores[t].second, s.scores[t].second);
  }
  // Another keyword unscrambles to noise.
  EXPECT_FALSE(DecodeSubmission(servertest::WirePayload(BuildPayload(s), "another keyword"), kGameNumber, Steps(),
                                &got, &reason));
}

// The scrambled text is forced to hold `literal` at `at` (inside the name, where any
// printable character is valid), then escaped: the plain reading of the tokens then
// fails and the search must find the reading that keeps the literal text.
struct AmbiguousCase {
  const char* what;
  std::size_t at;
  std::string literal;
};

TEST(PayloadTest, AmbiguousTokensAreReadTheWayThatValidates) {
  const AmbiguousCase cases[] = {
      {"a literal token", 20, "*!A!*"},
      {"a literal token at the name's start", 18, "*!U!*"},
      {"an escaped & before a literal token tail, sharing its star", 19, "&!A!*"},
      {"two literal tokens", 18, "*!J!*a*!K!*"},
      {"a token-like text without a token letter", 20, "*!N!*"},
  };
  for (const AmbiguousCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string scrambled = Scramble(Steps(), BuildPayload(Sample()));
    scrambled.replace(c.at, c.literal.size(), c.literal);
    const std::string plain = Unscramble(Steps(), scrambled);  // the payload that scrambles so
    Submission got;
    std::string reason;
    ASSERT_TRUE(DecodeSubmission(Escape(scrambled), kGameNumber, Steps(), &got, &reason)) << reason;
    EXPECT_EQ(got.name, plain.substr(18, 13));
    EXPECT_EQ(got.scores[0].score, 1234);
  }
}

TEST(PayloadTest, OfTwoValidReadingsThePlainOneWins) {
  // "*!A!&" and "&!A!*" escape alike; inside a name both would validate, and the
  // left-to-right reading is the one taken.
  EXPECT_EQ(Escape("*!A!&"), Escape("&!A!*"));
  EXPECT_EQ(Unescape(Escape("*!A!&")), "&!A!*");
}

// Overlapping tokens: "*!A!*!A!*..." holds a token place every four bytes.
std::string OverlappingTokens(std::size_t length) {
  std::string s;
  while (s.size() < length) s += "*!A!";
  s.resize(length - 1);
  return s + "*";
}

// A sample whose end mark is wrong and whose name scrambles to token characters only:
// the plain reading fails at its last field with many token places before it, the
// most a search can be made to try.
std::string LateFailureWithManyTokens() {
  std::string plain = BuildPayload(Sample());
  plain.replace(plain.size() - 5, 4, "KELQ");
  std::string scrambled = Scramble(Steps(), plain);
  for (std::size_t i = 18; i < 31; ++i) scrambled[i] = "{}&|"[i % 4];
  return Escape(scrambled);
}

struct HostileSearch {
  const char* what;
  std::string escaped;
  const char* reason;
};

TEST(PayloadTest, TheSearchsWorkIsLinearInTheTextsLength) {
  const HostileSearch cases[] = {
      {"4 KiB of overlapping tokens", OverlappingTokens(4096), "payload too long"},
      {"one byte over the escaped bound", std::string(kMaxEscapedPayloadLength + 1, 'a'), "payload too long"},
      {"overlapping tokens at the escaped bound", OverlappingTokens(kMaxEscapedPayloadLength), "payload too long"},
      {"valid up to a wrong end mark, tokens throughout", LateFailureWithManyTokens(), "bad end mark"},
  };
  for (const HostileSearch& c : cases) {
    SCOPED_TRACE(c.what);
    Submission got;
    std::string reason;
    SearchWork work;
    EXPECT_FALSE(DecodeSubmission(c.escaped, kGameNumber, Steps(), &got, &reason, &work));
    EXPECT_EQ(reason, c.reason);
    EXPECT_LE(work.steps, kSearchStepsPerByte * c.escaped.size());
  }
  // Text over the bound is refused before a single position is examined.
  SearchWork work;
  Submission got;
  std::string reason;
  EXPECT_FALSE(DecodeSubmission(OverlappingTokens(4096), kGameNumber, Steps(), &got, &reason, &work));
  EXPECT_EQ(work.steps, 0u);
}

TEST(PayloadTest, AnHonestSubmissionCostsOneReading) {
  const std::string wire = servertest::WirePayload(BuildPayload(Sample()));
  Submission got;
  std::string reason;
  SearchWork work;
  ASSERT_TRUE(DecodeSubmission(wire, kGameNumber, Steps(), &got, &reason, &work)) << reason;
  // Finding the places, then one reading written, unscrambled and parsed.
  EXPECT_LE(work.steps, 4 * wire.size());
}

TEST(PayloadTest, TheLongestValidPayloadFitsTheBounds) {
  Submission s = Player("20241231235959123", "&&&&&&&&&&&&&");
  for (TypeScore& t : s.scores) t = {kMaxValue, kMaxValue};
  const std::string plain = BuildPayload(s);
  EXPECT_EQ(plain.size(), kMaxPayloadLength);
  const std::string wire = servertest::WirePayload(plain);
  EXPECT_LE(wire.size(), kMaxEscapedPayloadLength);
  Submission got;
  std::string reason;
  ASSERT_TRUE(DecodeSubmission(wire, kGameNumber, Steps(), &got, &reason)) << reason;
  EXPECT_EQ(got.scores[16].second, kMaxValue);
}

// Plain payloads that must be refused, each an edit of the sample.
struct BadPayload {
  const char* what;
  std::string (*edit)(std::string);
};

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

TEST(PayloadTest, MalformedPayloadsAreRefusedWithAReason) {
  const BadPayload cases[] = {
      {"empty", [](std::string) { return std::string(); }},
      {"month 13", [](std::string s) { return s.replace(4, 2, "13"); }},
      {"the 30th of February", [](std::string s) { return s.replace(0, 8, "20240230"); }},
      {"the 29th of February of a common year", [](std::string s) { return s.replace(0, 8, "20230229"); }},
      {"a letter in the identity", [](std::string s) {
         s[10] = 'x';
         return s;
       }},
      {"a 16-digit identity", [](std::string s) { return s.substr(0, 3) + s.substr(4); }},
      {"a 12-character name", [](std::string s) { return s.substr(0, 20) + s.substr(21); }},
      {"a 14-character name", [](std::string s) { return s.insert(20, "x"); }},
      {"another game", [](std::string s) { return Replace(s, "{0518{", "{0519{"); }},
      {"a three-digit game", [](std::string s) { return Replace(s, "{0518{", "{518{"); }},
      {"a version with a letter", [](std::string s) { return Replace(s, "{0001{", "{00a1{"); }},
      {"mode 1", [](std::string s) { return Replace(s, "{0000{", "{0001{"); }},
      {"a negative score", [](std::string s) { return Replace(s, "{1234{", "{-1234{"); }},
      {"a score beyond an int", [](std::string s) { return Replace(s, "{1234{", "{2147483648{"); }},
      {"an empty second value", [](std::string s) { return Replace(s, "{7{", "{{"); }},
      {"16 pairs", [](std::string s) { return Replace(s, "{99{3{", "{"); }},
      {"18 pairs", [](std::string s) { return Replace(s, "{99{3{", "{99{3{1{1{"); }},
      {"a wrong end mark", [](std::string s) { return Replace(s, "KELP{", "KELQ{"); }},
      {"no end mark", [](std::string s) { return Replace(s, "KELP{", ""); }},
      {"text after the end mark", [](std::string s) { return s + "x"; }},
      {"a byte outside printable ASCII", [](std::string s) {
         s[22] = '\x7f';
         return s;
       }},
  };
  const std::string good = BuildPayload(Sample());
  Submission got;
  std::string reason;
  ASSERT_TRUE(ParsePayload(good, kGameNumber, &got, &reason)) << reason;
  for (const BadPayload& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bad = c.edit(good);
    ASSERT_NE(bad, good);
    reason.clear();
    EXPECT_FALSE(ParsePayload(bad, kGameNumber, &got, &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(reason.rfind("OnlineScores", 0), 0u);
  }
}

TEST(PayloadTest, ANameMayHoldTheSeparator) {
  // Identity and name are cut by length, so a "{" in the name shifts nothing.
  Submission s = Sample();
  s.name = "a{b{c{d{e{f{g";
  Submission got;
  std::string reason;
  ASSERT_TRUE(ParsePayload(BuildPayload(s), kGameNumber, &got, &reason)) << reason;
  EXPECT_EQ(got.name, s.name);
  EXPECT_EQ(got.scores[0].score, 1234);
}

TEST(AnswerTest, BlocksOf22FieldsWithNameAndScoreWhereTheGameReadsThem) {
  Boards boards;
  boards[0].players = 2;
  boards[0].top = {{"first        ", 900, 9}, {"second       ", 800, 8}};
  boards[16].players = 1;
  boards[16].top = {{"mini{game<b> ", 5, 1}};
  const std::vector<std::string> f = Fields(FormatAnswer(boards));
  ASSERT_EQ(f.size(), 1u + 17 * 22);
  EXPECT_EQ(f[0], "OnlineScores");
  // The game's reading: score at 22(t-1) + 4k + 3, name just before it.
  auto score = [&](int t, int k) { return f[static_cast<std::size_t>(22 * (t - 1) + 4 * k + 3)]; };
  auto name = [&](int t, int k) { return f[static_cast<std::size_t>(22 * (t - 1) + 4 * k + 2)]; };
  EXPECT_EQ(name(1, 0), "first        ");
  EXPECT_EQ(score(1, 0), "900");
  EXPECT_EQ(score(1, 1), "800");
  EXPECT_EQ(name(1, 2), "");
  EXPECT_EQ(score(1, 2), "0");
  EXPECT_EQ(name(17, 0), "mini?game<b> ");  // same length, no separator
  EXPECT_EQ(score(17, 0), "5");
  // The other offsets: rank, second value, players on the board, game type.
  EXPECT_EQ(f[1], "1");
  EXPECT_EQ(f[4], "9");
  EXPECT_EQ(f[21], "2");
  EXPECT_EQ(f[22], "1");
  EXPECT_EQ(f[16 * 22 + 21], "1");
  EXPECT_EQ(f[16 * 22 + 22], "17");
}

TEST(AnswerTest, SafeNameKeepsTheLength) {
  EXPECT_EQ(SafeName("a{b\x01\x7f"), "a?b??");
  EXPECT_EQ(SafeName("plain <name>"), "plain <name>");
}

}  // namespace
