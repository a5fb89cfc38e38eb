// Test helpers for the generated data directory: pictures decoded with stb_image in the
// file's own channel count (as the game's loader does), the frame grid the game's image
// loader cuts, and sounds decoded by the game's own WAV and Ogg readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datatest {

// The data directory beside the test programs (the tests run in build/bin).
inline const std::string kData = "data/";

struct Picture {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> px;
  bool ok() const { return width > 0; }
  // Alpha of a pixel; pictures without an alpha channel are opaque. Outside: 0.
  int Alpha(int x, int y) const;
  // Red, green, blue of a pixel.
  void Rgb(int x, int y, int rgb[3]) const;
};

Picture LoadPicture(const std::string& path);

struct Rect {
  int x, y, w, h;
};

// Frames as the game's grid loader reads them: left to right from (0, 0), wrapping to
// the next row when a frame would pass the right edge. Empty when a frame would lie
// outside the picture (the loader's fatal "frame outside surface").
std::vector<Rect> FrameGrid(const Picture& p, int frameW, int frameH, int count);

// Number of pixels of the rectangle with alpha at least minAlpha.
int Visible(const Picture& p, const Rect& r, int minAlpha = 16);
// Number of non-clear pixels on the outermost ring of `ring` pixels of the rectangle.
int OnBorder(const Picture& p, const Rect& r, int ring);

struct Pcm {
  int length = 0, channels = 0, bytesPerSample = 0, rate = 0;
  std::vector<int16_t> samples;  // interleaved
  bool ok() const { return length > 0; }
};

// Decodes a sound file with the game's own readers (LoadWAV for .wav, LoadOGG for .ogg).
Pcm LoadSound(const std::string& path);

}  // namespace datatest
