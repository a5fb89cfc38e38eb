// The score scrambler on the framework's globals: the table lives in
// vo_kelp_KELP_Scramble, the arithmetic in the scrambler core that the score server
// links as well.
#include "framework/scramble.h"

#include <climits>
#include <string>

#include "framework/globals.h"

int vo_kelp_SetGameNumber(int number) {
  // Negating INT_MIN would overflow an int, so it becomes INT_MAX; any other negative number just
  // loses its sign, -7 becoming 7.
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
  // The steps are built in a local array and copied over only on success, so a refused build
  // cannot disturb the shared table.
  int steps[kScrambleTable];
  if (!BuildScrambleSteps(std::u16string_view(keyword.Data(), static_cast<size_t>(keyword.Length())),
                          vo_kelp_KELP_GameNum, steps)) {
    return 0;
  }
  Array<int>& table = vo_kelp_KELP_Scramble;
  for (int i = 0; i < kScrambleTable; ++i) table[i] = steps[i];
  return 0;
}

namespace {

using UnitPass = void (*)(const int*, const char16_t*, char16_t*, std::size_t);

String RunPass(const String& text, UnitPass pass) {
  const int n = text.Length();
  if (n == 0) return String();
  int steps[kScrambleTable];
  const Array<int>& table = vo_kelp_KELP_Scramble;
  for (int i = 0; i < kScrambleTable; ++i) steps[i] = table[i];
  // The pass writes through a raw pointer, one unit for each input unit, so the output must have
  // its full length beforehand.
  std::u16string out(static_cast<size_t>(n), u' ');
  pass(steps, text.Data(), out.data(), static_cast<size_t>(n));
  return String(out.data(), n);
}

}  // namespace

String vo_kelp_Scramble(const String& text) { return RunPass(text, ScrambleUnits); }

// Reads the table as it is now, so changing the keyword or game number after scrambling breaks the
// round trip.
String vo_kelp_Unscramble(const String& text) { return RunPass(text, UnscrambleUnits); }
