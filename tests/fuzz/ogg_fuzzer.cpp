// libFuzzer target for the Ogg Vorbis loader, through the host's sound loading: the
// comment-header check, the length and channel bounds, then the decoder. A stream that
// loads is mono or stereo 16-bit, at most ten minutes long, in a buffer that holds it.
#include <cstdlib>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::LoadedSound s = fuzz::LoadSound("fuzz.ogg", data, size);
  if (s.pcm) {
    FUZZ_CHECK((s.channels == 1 || s.channels == 2) && s.format == 2);
    FUZZ_CHECK(int64_t(s.length) <= int64_t(600) * s.hertz);
    std::free(s.pcm);
  }
  return 0;
}
