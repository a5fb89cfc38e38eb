// The fuzz targets' host and the program entry points the host library expects (the
// targets have no game of their own).
#include "tests/fuzz/fuzz_support.h"

#include <malloc.h>

#include <cstdlib>

#include "app/app.h"
#include "host/audio_data.h"
#include "host/image_data.h"

int voInit() { return 0; }
int voMain() { return 0; }

namespace fuzz {

FILE* MemoryFile(const uint8_t* data, size_t size) {
  // C libraries differ on a zero-length fmemopen, so an empty input is made a failed open here.
  if (size == 0) return nullptr;
  // The stream reads the caller's bytes in place; the cast only satisfies fmemopen's signature, as
  // "rb" never writes.
  return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

FILE* FuzzHost::OpenFile(const String& path, const String& mode) {
  (void)path;
  if (!(mode == String("rb"))) return nullptr;
  return MemoryFile(data_, size_);
}

unsigned char* FuzzHost::LoadImageData(const String& path, int* width, int* height, int* depth) {
  return VoDecodeImageFile(*this, path, width, height, depth);
}

unsigned char* FuzzHost::LoadAudioData(const String& path, int* length, int* channels, int* format, int* hertz) {
  return VoDecodeAudioFile(*this, path, length, channels, format, hertz);
}

FuzzHost& Host() {
  // Built on the first call; later calls, one per input, reuse it.
  static FuzzHost* host = [] {
    auto* h = new FuzzHost();  // lives for the whole run
    // Set before the modules initialize, so a date read during their setup is already the fixed
    // one.
    StopCalendar(*h);
    vo_app_Init();
    return h;
  }();
  return *host;
}

LoadedSound LoadSound(const char* name, const uint8_t* data, size_t size) {
  FuzzHost& host = Host();
  host.SetInput(data, size);
  LoadedSound s;
  s.pcm = host.LoadAudioData(String(name), &s.length, &s.channels, &s.format, &s.hertz);
  if (!s.pcm) return s;
  FUZZ_CHECK(s.length > 0 && s.channels > 0 && s.format > 0 && s.hertz > 0);
  // 100 frames of 2 channels at 2 bytes need 400. The usable size may be rounded up, so the reads
  // below still matter.
  FUZZ_CHECK(malloc_usable_size(s.pcm) >= s.Bytes());
  unsigned sum = 0;
  for (size_t i = 0; i < s.Bytes(); ++i) sum += s.pcm[i];
  // Without this volatile store the optimizer could drop the whole loop.
  volatile unsigned keep = sum;  // the reads stay
  (void)keep;
  return s;
}

void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
  std::abort();
}

}  // namespace fuzz
