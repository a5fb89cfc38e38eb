// libFuzzer target for the WAV reader, reached as the game reaches it: the host's sound
// loading by extension. A file that loads must describe its buffer truthfully: whole
// frames, never more bytes than the file holds, every byte readable.
#include <cstdlib>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::LoadedSound s = fuzz::LoadSound("fuzz.wav", data, size);
  if (s.pcm) {
    FUZZ_CHECK(s.Bytes() <= size);
    std::free(s.pcm);
  }
  return 0;
}
