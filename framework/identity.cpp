// The player identity: made from the host's date and clock on first run (or when a
// save's identity does not check out), and shown as fixed-width texts.
#include "framework/identity.h"

#include <cstdint>

#include "framework/globals.h"
#include "framework/random.h"
#include "app/app.h"  // vo_app_GetDate2

namespace {

constexpr int kNameDefault[] = {46, 65, 77, 69};  // "Name" as codes
constexpr const char* kZeros = "00000000000000000";
constexpr const char* kDefaultNameText = "Name         ";  // "Name" and nine spaces

// Adds in 32-bit two's complement, as the identity numbers are plain ints that a
// repeated fresh identity may push past the range.
int WrappingAdd(int a, long long b) {
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)));
}

}  // namespace

int vo_kelp_NewUser() {
  Array<int>& name = vo_kelp_KELP_Username;
  for (int i = 0; i < 4; ++i) name[i] = kNameDefault[i];
  vo_kelp_SeedRnd(kClockSeed);
  const Array<int> date = vo_app_GetDate2();  // year, month, day, hour, minute, second
  vo_kelp_KELP_UserIDA = WrappingAdd(0, static_cast<long long>(date[0]) * 10000 + date[1] * 100 + date[2]);
  const long long clock = static_cast<long long>(date[3]) * 10000000 + date[4] * 100000 + date[5] * 1000;
  vo_kelp_KELP_UserIDB = WrappingAdd(vo_kelp_KELP_UserIDB, clock + vo_kelp_Rand(0, 999));
  return 0;
}

String vo_kelp_MyName() {
  const Array<int>& name = vo_kelp_KELP_Username;
  Char units[kNameShown];
  for (int i = 0; i < kNameShown; ++i) units[i] = static_cast<Char>(name[i] + kNameCodeOffset);
  String text(units, kNameShown);
  if (text == String(kDefaultNameText)) text = String(kNoNameText);
  while (text.Length() < kNameShown) text += String(" ");
  return text.Slice(0, kNameShown);
}

String vo_kelp_MyUserID() {
  return vo_kelp_Right(String(kZeros) + String(vo_kelp_KELP_UserIDA), kUserIdADigits) +
         vo_kelp_Right(String(kZeros) + String(vo_kelp_KELP_UserIDB), kUserIdBDigits);
}

String vo_kelp_Left(const String& text, int n) { return text.Slice(0, n); }

String vo_kelp_Right(const String& text, int n) {
  if (n == 0) return String();
  return text.Slice(-n);
}
