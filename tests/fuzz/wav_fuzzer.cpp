// libFuzzer target for the WAV reader, reached as the game reaches it: the host's sound
// loading by extension. A file that loads must describe its buffer truthfully: whole
// frames, never more bytes than the file holds, every byte readable.
#include <malloc.h>

#include <cstdlib>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzHost& host = fuzz::Host();
  host.SetInput(data, size);
  int length = 0, channels = 0, format = 0, hertz = 0;
  unsigned char* pcm = host.LoadAudioData(String("fuzz.wav"), &length, &channels, &format, &hertz);
  if (pcm) {
    FUZZ_CHECK(length > 0 && channels > 0 && format > 0 && hertz > 0);
    const size_t bytes = size_t(length) * size_t(channels) * size_t(format);
    FUZZ_CHECK(bytes <= size);
    FUZZ_CHECK(malloc_usable_size(pcm) >= bytes);
    unsigned sum = 0;
    for (size_t i = 0; i < bytes; ++i) sum += pcm[i];  // the sanitizer checks each read
    (void)sum;
    std::free(pcm);
  }
  return 0;
}
