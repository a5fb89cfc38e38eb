// What the fuzz targets share: a windowless host whose every file is the current input
// (so the real loaders run through the host's own file opening), one collection step
// per input, and the check that ends a run on a broken invariant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "host/headless_game.h"

namespace fuzz {

class FuzzHost : public VoHeadlessGame {
 public:
  // The bytes every "rb" open returns, from the start; they must outlive the opens.
  void SetInput(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = size;
  }
  FILE* OpenFile(const String& path, const String& mode) override;
  unsigned char* LoadImageData(const String& path, int* width, int* height, int* depth) override;
  unsigned char* LoadAudioData(const String& path, int* length, int* channels, int* format, int* hertz) override;

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// The one host of the run (it becomes VoGame::_game), with the runtime's modules set up
// and its calendar standing still (see StopCalendar).
FuzzHost& Host();

// Fixes the date and time of day the host reports. A save that does not load gives the
// player a fresh identity made from them, so with the real calendar the same input
// would take another path through the save code each second, and a seed program
// would write other seeds: the fuzz gate would not explore the same inputs twice.
inline void StopCalendar(VoHeadlessGame& host) { host.SetDate(2026, 6, 15, 12, 34, 56); }

// A sound as the host's loading returns it: `pcm` is null when the file was refused.
struct LoadedSound {
  unsigned char* pcm = nullptr;  // malloc'd; the caller frees it
  int length = 0, channels = 0, format = 0, hertz = 0;
  // Bytes the description claims: frames x channels x bytes per sample.
  size_t Bytes() const { return size_t(length) * size_t(channels) * size_t(format); }
};
// Loads the input as a sound file named `name` (its extension picks the reader), as
// the game loads one. A sound that loads has every claimed byte read once, so the
// sanitizer sees any byte the buffer does not hold.
LoadedSound LoadSound(const char* name, const uint8_t* data, size_t size);

// Bytes as a read-only file, or null for no bytes.
FILE* MemoryFile(const uint8_t* data, size_t size);

// Prints what broke and aborts, so libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(cond)                                                                        \
  do {                                                                                          \
    if (!(cond)) ::fuzz::Fail(__FILE__, __LINE__, #cond);                                       \
  } while (0)
[[noreturn]] void Fail(const char* file, int line, const char* what);

}  // namespace fuzz
