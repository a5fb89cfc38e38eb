// Test helpers: picture loading, frame grids, sound decoding.
#include "tests/tools/data_files.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <stb_image.h>  // the decoder the game's picture loader uses

#include "host/ogg.h"
#include "host/wav.h"

namespace datatest {

int Picture::Alpha(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  // Alpha is the last channel of a pixel, in grey with alpha (2) as in RGBA (4): in an RGBA
  // picture 10 wide, (3, 2) reads byte (2 * 10 + 3) * 4 + 3 = 95.
  if (channels == 2 || channels == 4) return px[(static_cast<size_t>(y) * width + x) * channels + channels - 1];
  return 255;
}

// Has no range check, unlike Alpha, so the caller keeps x and y inside the picture. With one or
// two channels the grey value fills all three entries.
void Picture::Rgb(int x, int y, int rgb[3]) const {
  const uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * channels];
  for (int k = 0; k < 3; ++k) rgb[k] = channels >= 3 ? p[k] : p[0];
}

Picture LoadPicture(const std::string& path) {
  Picture p;
  int w = 0, h = 0, n = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> data(stbi_load(path.c_str(), &w, &h, &n, 0), stbi_image_free);
  if (!data) return p;
  p.width = w;
  p.height = h;
  p.channels = n;
  p.px.assign(data.get(), data.get() + static_cast<size_t>(w) * h * n);
  return p;
}

std::vector<Rect> FrameGrid(const Picture& p, int frameW, int frameH, int count) {
  std::vector<Rect> frames;
  int ix = 0, iy = 0;
  for (int i = 0; i < count; ++i) {
    // In a picture 100 wide, frames of 32 start at 0, 32 and 64; the fourth would end at 128, so
    // it goes to (0, 32).
    if (ix + frameW > p.width) {
      ix = 0;
      iy += frameH;
    }
    // The width is tested again because a frame wider than the picture does not fit even at the
    // start of a row.
    if (ix + frameW > p.width || iy + frameH > p.height) return {};
    frames.push_back({ix, iy, frameW, frameH});
    ix += frameW;
  }
  return frames;
}

// The rectangle may reach past the picture: Alpha gives 0 there, which no positive minAlpha
// counts.
int Visible(const Picture& p, const Rect& r, int minAlpha) {
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) n += p.Alpha(x, y) >= minAlpha;
  return n;
}

int OnBorder(const Picture& p, const Rect& r, int ring) {
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      // One test per pixel, so corners count once: a 64 by 64 cell with a ring of 1 has 252 edge
      // pixels.
      const bool edge = x < r.x + ring || y < r.y + ring || x >= r.x + r.w - ring || y >= r.y + r.h - ring;
      n += edge && p.Alpha(x, y) > 0;
    }
  return n;
}

Pcm LoadSound(const std::string& path) {
  Pcm pcm;
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) return pcm;
  // The length test keeps size() - 4 from wrapping round on a short path.
  const bool ogg = path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0;
  int length = 0, channels = 0, format = 0, hertz = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> data(
      ogg ? LoadOGG(f.get(), length, channels, format, hertz) : LoadWAV(f.get(), length, channels, format, hertz), std::free);
  // Only two-byte samples pass, since the buffer is read as int16_t below.
  if (!data || format != 2 || channels < 1) return pcm;
  pcm.length = length;
  pcm.channels = channels;
  pcm.bytesPerSample = format;
  pcm.rate = hertz;
  const int16_t* s = reinterpret_cast<const int16_t*>(data.get());
  // The length counts samples per channel: 1000 in stereo copies 2000 values.
  pcm.samples.assign(s, s + static_cast<size_t>(length) * channels);
  return pcm;
}

}  // namespace datatest
