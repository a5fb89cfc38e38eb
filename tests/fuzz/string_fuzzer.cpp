// libFuzzer target for text decoding and number conversion: String::Load on any bytes,
// then ToInt and ToFloat on the text. A text that loads comes back unchanged through
// its own UTF-8 encoding; UTF-16 with a byte-order mark keeps one unit per byte pair;
// and the decimal form of an int from the input converts back to that int.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <string>

#include "tests/fuzz/fuzz_support.h"

namespace {

String Load(const uint8_t* data, size_t size) {
  FILE* f = fuzz::MemoryFile(data, size);
  if (!f) return String();
  String text = String::Load(f);
  std::fclose(f);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Host();
  const String text = Load(data, size);
  FUZZ_CHECK(static_cast<size_t>(text.Length()) <= size);
  const bool utf16 = size >= 2 && ((data[0] == 0xfe && data[1] == 0xff) || (data[0] == 0xff && data[1] == 0xfe));
  if (utf16) FUZZ_CHECK(static_cast<size_t>(text.Length()) == (size - 2) / 2);
  if (!text.IsEmpty() && text[0] != 0xfeff) {
    const std::string utf8 = text.ToUtf8();
    FUZZ_CHECK(Load(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()) == text);
  }

  volatile int asInt = text.ToInt();
  volatile float asFloat = text.ToFloat();
  (void)asInt, (void)asFloat;

  FuzzedDataProvider in(data, size);
  const int v = in.ConsumeIntegral<int>();
  FUZZ_CHECK(String(v).ToInt() == v);
  FUZZ_CHECK((String(" \t") + String(v) + String("x9")).ToInt() == v);
  const float f = String(v).ToFloat();
  FUZZ_CHECK(std::fabs(double(f) - double(v)) <= std::fabs(double(v)) * 1e-6 + 0.5);
  return 0;
}
