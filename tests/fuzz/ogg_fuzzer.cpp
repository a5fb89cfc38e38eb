// libFuzzer target for the Ogg Vorbis loader, through the host's sound loading: the
// comment-header check, the length and channel bounds, then the decoder. A stream that
// loads is mono or stereo 16-bit, at most ten minutes long, in a buffer that holds it.
#include <malloc.h>

#include <cstdlib>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzHost& host = fuzz::Host();
  host.SetInput(data, size);
  int length = 0, channels = 0, format = 0, hertz = 0;
  unsigned char* pcm = host.LoadAudioData(String("fuzz.ogg"), &length, &channels, &format, &hertz);
  if (pcm) {
    FUZZ_CHECK(length > 0 && (channels == 1 || channels == 2) && format == 2 && hertz > 0);
    FUZZ_CHECK(int64_t(length) <= int64_t(600) * hertz);
    const size_t bytes = size_t(length) * size_t(channels) * 2;
    FUZZ_CHECK(malloc_usable_size(pcm) >= bytes);
    unsigned sum = 0;
    for (size_t i = 0; i < bytes; ++i) sum += pcm[i];
    (void)sum;
    std::free(pcm);
  }
  return 0;
}
