// The score scrambler's table and the scrambling itself. Both work in 64 bits and
// normalise every remainder into 0..94, so any keyword, game number or table content
// gives alphabet characters only.
#include "framework/scramble.h"

#include <climits>

#include "framework/globals.h"

namespace {

int Mod(long long v) {
  const long long r = v % kScrambleSize;
  return static_cast<int>(r < 0 ? r + kScrambleSize : r);
}

}  // namespace

int vo_kelp_SetGameNumber(int number) {
  vo_kelp_KELP_GameNum = number == INT_MIN ? INT_MAX : (number < 0 ? -number : number);
  vo_kelp_Rescramble();
  return 0;
}

int vo_kelp_SetKeyword(const String& keyword) {
  vo_kelp_KELP_Keyword = keyword;
  vo_kelp_Rescramble();
  return 0;
}

int vo_kelp_Rescramble() {
  const String& keyword = vo_kelp_KELP_Keyword;
  const int game = vo_kelp_KELP_GameNum;
  if (keyword.IsEmpty() || game <= 0) return 0;
  Array<int>& table = vo_kelp_KELP_Scramble;
  const int len = keyword.Length();
  for (int i = 0; i < kScrambleTable; ++i) {
    table[i] = Mod(static_cast<long long>(i) + keyword[i % len] + game);
  }
  return 0;
}

String vo_kelp_Scramble(const String& text) {
  const Array<int>& table = vo_kelp_KELP_Scramble;
  const int n = text.Length();
  if (n == 0) return String();
  std::u16string out(static_cast<size_t>(n), u' ');
  int a = 0;
  for (int i = 0; i < n; ++i) {
    a = Mod(static_cast<long long>(a) + table[i % kScrambleTable]);
    const int c = text[i];
    const int o = c >= kScrambleBase && c < kScrambleBase + kScrambleSize ? c - kScrambleBase : 0;
    out[static_cast<size_t>(i)] = static_cast<char16_t>(kScrambleBase + Mod(a + o));
  }
  return String(out.data(), n);
}
