// The scrambler's arithmetic. Everything is done in 64 bits and every remainder is
// normalised into 0..94, so any keyword, game number or table content gives alphabet
// characters only.
#include "exchange/scramble_core.h"

namespace {

int Mod(long long v) {
  const long long r = v % kScrambleSize;
  // C++ gives a remainder the sign of its dividend, so -10 stays -10 and needs the added 95 to
  // become 85.
  return static_cast<int>(r < 0 ? r + kScrambleSize : r);
}

bool InAlphabet(int c) { return c >= kScrambleBase && c < kScrambleBase + kScrambleSize; }

}  // namespace

bool BuildScrambleSteps(std::u16string_view keyword, int game, int* table) {
  // Checked before the loop because an empty keyword would make the index below a remainder by
  // zero.
  if (keyword.empty() || game <= 0) return false;
  const std::size_t len = keyword.size();
  for (int i = 0; i < kScrambleTable; ++i) {
    table[i] = Mod(static_cast<long long>(i) + keyword[static_cast<std::size_t>(i) % len] + game);
  }
  return true;
}

void ScrambleUnits(const int* table, const char16_t* in, char16_t* out, std::size_t n) {
  int a = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The shift accumulates over the steps, so decoding has to start at the first unit with the
    // same table.
    a = Mod(static_cast<long long>(a) + table[i % kScrambleTable]);
    const int c = in[i];
    const int o = InAlphabet(c) ? c - kScrambleBase : 0;
    out[i] = static_cast<char16_t>(kScrambleBase + Mod(a + o));
  }
}

void UnscrambleUnits(const int* table, const char16_t* in, char16_t* out, std::size_t n) {
  int a = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Advances even for a unit that is passed through, keeping later units in step with
    // ScrambleUnits.
    a = Mod(static_cast<long long>(a) + table[i % kScrambleTable]);
    const int c = in[i];
    // With a = 10, code 32 gives -10, wraps to 85 and yields 117; scrambling 117 gives 85 + 10 =
    // 95, which wraps back to 32.
    out[i] = InAlphabet(c) ? static_cast<char16_t>(kScrambleBase + Mod(static_cast<long long>(c) - kScrambleBase - a))
                           : static_cast<char16_t>(c);
  }
}
