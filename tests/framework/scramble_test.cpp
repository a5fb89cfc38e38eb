// The score scrambler: its fixed alphabet and table rule (the score server depends on
// both), texts keeping their length and alphabet, and the inverse the server applies.
#include <climits>
#include <random>

#include "framework/globals.h"
#include "framework/scramble.h"
#include "tests/framework/save_fixture.h"

namespace {

using ScrambleTest = SaveTest;

// What the score server does with a scrambled text.
std::u16string Unscramble(const String& text) {
  std::u16string out;
  int a = 0;
  for (int i = 0; i < text.Length(); ++i) {
    a = (a + vo_kelp_KELP_Scramble[i % 64]) % 95;
    out += static_cast<char16_t>(32 + ((text[i] - 32 - a) % 95 + 95) % 95);
  }
  return out;
}

TEST_F(ScrambleTest, KnownTextsScrambleToFixedResults) {
  // Keyword "A" (65), game 1: table[i] = (i + 66) mod 95, so the running sum starts
  // 66, then 38; worked out by hand.
  vo_kelp_SetGameNumber(1);
  vo_kelp_SetKeyword(String("A"));
  EXPECT_EQ(vo_kelp_KELP_Scramble[0], 66);
  EXPECT_EQ(vo_kelp_KELP_Scramble[29], 0);
  EXPECT_EQ(vo_kelp_KELP_Scramble[63], 34);
  EXPECT_EQ(vo_kelp_Scramble(String("  ")), String("bF"));
  EXPECT_EQ(vo_kelp_Scramble(String("{|")), String("^C"));
  // Characters outside the alphabet count as its first one, the space.
  EXPECT_EQ(vo_kelp_Scramble(String(u"\n\u00e9")), String("bF"));
  EXPECT_EQ(vo_kelp_Scramble(String()), String());
}

TEST_F(ScrambleTest, ScrambledTextKeepsItsLengthAndAlphabetAndUnscrambles) {
  std::mt19937 rng(3);
  for (int round = 0; round < 50; ++round) {
    std::u16string printable, any;
    const int n = static_cast<int>(rng() % 300);
    for (int i = 0; i < n; ++i) {
      printable += static_cast<char16_t>(32 + rng() % 95);
      any += static_cast<char16_t>(rng() % 65536);
    }
    const String scrambled = vo_kelp_Scramble(String(printable.data(), n));
    ASSERT_EQ(scrambled.Length(), n);
    EXPECT_EQ(Unscramble(scrambled), printable);
    // The framework's own inverse, the one the score server runs, agrees.
    EXPECT_EQ(vo_kelp_Unscramble(scrambled), String(printable.data(), n));

    const String wild = vo_kelp_Scramble(String(any.data(), n));
    ASSERT_EQ(wild.Length(), n);
    for (int i = 0; i < n; ++i) ASSERT_TRUE(wild[i] >= 32 && wild[i] <= 126) << wild[i];
  }
}

TEST_F(ScrambleTest, TableIsRebuiltOnlyWithAKeywordAndAGameNumber) {
  const int before = vo_kelp_KELP_Scramble[0];
  vo_kelp_SetKeyword(String());  // no keyword: the table stays
  EXPECT_EQ(vo_kelp_KELP_Scramble[0], before);
  vo_kelp_SetGameNumber(0);
  vo_kelp_SetKeyword(String("zz"));  // no game number: the table stays
  EXPECT_EQ(vo_kelp_KELP_Scramble[0], before);
  EXPECT_EQ(vo_kelp_KELP_GameNum, 0);

  vo_kelp_SetGameNumber(-518);  // the sign is dropped
  EXPECT_EQ(vo_kelp_KELP_GameNum, 518);
  EXPECT_EQ(vo_kelp_KELP_Scramble[1], (1 + 'z' + 518) % 95);
  vo_kelp_SetGameNumber(INT_MIN);  // has no positive counterpart: the largest int
  EXPECT_EQ(vo_kelp_KELP_GameNum, INT_MAX);
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(vo_kelp_KELP_Scramble[i] >= 0 && vo_kelp_KELP_Scramble[i] < 95);
}

}  // namespace
