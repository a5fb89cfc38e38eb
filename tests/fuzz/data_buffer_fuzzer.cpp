// libFuzzer target for data-buffer text decoding in both encodings, over a range of the
// input picked by its last bytes. "ascii" gives one unit per byte of the clamped range;
// "utf8" gives at most one unit per byte, a range decodes as the start of the whole
// text from its address (but for the U+FFFD of a sequence the range cuts short), and
// its text survives its own encoding and decoding unchanged; writing either text back
// never writes past the buffer.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>

#include "net/data_buffer.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzHost& host = fuzz::Host();
  if (size == 0) return 0;
  FuzzedDataProvider in(data, size);
  const int address = in.ConsumeIntegralInRange<int>(0, int(size) - 1);
  const int count = in.ConsumeIntegralInRange<int>(-1, int(size) + 1);
  auto* buffer = (new c_DataBuffer)->m_new(int(size));
  std::memcpy(buffer->m_data, data, size);
  const int n = count < 0 ? 0 : count < int(size) - address ? count : int(size) - address;

  const String ascii = buffer->p_PeekString(address, count, String("ascii"));
  FUZZ_CHECK(ascii.Length() == n);
  for (int i = 0; i < n; ++i) FUZZ_CHECK(ascii[i] == data[address + i]);

  const String utf8 = buffer->p_PeekString(address, count, String("utf8"));
  FUZZ_CHECK(utf8.Length() <= n);
  // A sequence cut by the end of the range reads as U+FFFD there, and as its character
  // in the whole text: only what comes before the range's trailing U+FFFDs must agree.
  int agreed = utf8.Length();
  while (agreed > 0 && utf8[agreed - 1] == 0xFFFD) --agreed;
  FUZZ_CHECK(buffer->p_PeekString2(address, String("utf8")).StartsWith(utf8.Slice(0, agreed)));

  // Each text written at the same address of a copy: the encoded length is reported
  // whole, the bytes are cut at the end of the buffer, and they decode back.
  auto* copy = (new c_DataBuffer)->m_new(int(size));
  const int asciiLength = copy->p_PokeString(address, ascii, String("ascii"));
  FUZZ_CHECK(asciiLength == n);
  FUZZ_CHECK(std::memcmp(copy->m_data + address, data + address, size_t(n)) == 0);
  auto* wide = (new c_DataBuffer)->m_new(utf8.Length() * 3 + 1);
  const int utf8Length = wide->p_PokeString(0, utf8, String("utf8"));
  FUZZ_CHECK(utf8Length <= wide->m_length);
  FUZZ_CHECK(wide->p_PeekString(0, utf8Length, String("utf8")) == utf8);
  host.gc_collect();
  return 0;
}
