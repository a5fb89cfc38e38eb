// The fuzz targets' host and the program entry points the host library expects (the
// targets have no game of their own).
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>

#include "app/app.h"
#include "host/audio_data.h"
#include "host/image_data.h"

int voInit() { return 0; }
int voMain() { return 0; }

namespace fuzz {

FILE* MemoryFile(const uint8_t* data, size_t size) {
  if (size == 0) return nullptr;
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
  static FuzzHost* host = [] {
    auto* h = new FuzzHost();  // lives for the whole run
    vo_app_Init();
    return h;
  }();
  return *host;
}

void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
  std::abort();
}

}  // namespace fuzz
