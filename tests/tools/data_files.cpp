// Test helpers: picture loading, frame grids, WAV reading.
#include "tests/tools/data_files.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <stb_image.h>  // the decoder the game's picture loader uses

namespace datatest {

int Picture::Alpha(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  if (channels == 2 || channels == 4) return px[(static_cast<size_t>(y) * width + x) * channels + channels - 1];
  return 255;
}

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
    if (ix + frameW > p.width) {
      ix = 0;
      iy += frameH;
    }
    if (ix + frameW > p.width || iy + frameH > p.height) return {};
    frames.push_back({ix, iy, frameW, frameH});
    ix += frameW;
  }
  return frames;
}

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
      const bool edge = x < r.x + ring || y < r.y + ring || x >= r.x + r.w - ring || y >= r.y + r.h - ring;
      n += edge && p.Alpha(x, y) > 0;
    }
  return n;
}

namespace {

struct File {
  FILE* f;
  bool Tag(const char* expect) {
    char t[4];
    return std::fread(t, 1, 4, f) == 4 && std::memcmp(t, expect, 4) == 0;
  }
  bool ReadTag(char t[4]) { return std::fread(t, 1, 4, f) == 4; }
  uint32_t U32() {
    uint8_t b[4] = {};
    if (std::fread(b, 1, 4, f) != 4) return 0xFFFFFFFFu;
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  }
  uint16_t U16() {
    uint8_t b[2] = {};
    if (std::fread(b, 1, 2, f) != 2) return 0xFFFF;
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }
};

}  // namespace

Wav LoadWav(const std::string& path) {
  Wav w;
  std::unique_ptr<FILE, int (*)(FILE*)> fp(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!fp) {
    w.error = "cannot open";
    return w;
  }
  File f{fp.get()};
  if (!f.Tag("RIFF")) return w.error = "no RIFF", w;
  f.U32();
  if (!f.Tag("WAVE")) return w.error = "no WAVE", w;
  if (!f.Tag("fmt ")) return w.error = "fmt is not the first chunk", w;
  const uint32_t fmtSize = f.U32();
  if (f.U16() != 1) return w.error = "not PCM", w;
  w.channels = f.U16();
  w.rate = static_cast<int>(f.U32());
  f.U32();
  f.U16();
  w.bits = f.U16();
  if (fmtSize > 16) std::fseek(f.f, fmtSize - 16, SEEK_CUR);
  for (;;) {
    char tag[4];
    if (!f.ReadTag(tag)) return w.error = "no data chunk", w;
    const uint32_t n = f.U32();
    if (std::memcmp(tag, "data", 4) != 0) {
      std::fseek(f.f, n, SEEK_CUR);
      continue;
    }
    if (w.bits != 16 || n > (64u << 20)) return w.error = "not 16-bit or too large", w;
    w.samples.resize(n / 2);
    if (std::fread(w.samples.data(), 2, w.samples.size(), f.f) != w.samples.size()) return w.error = "short data", w;
    return w;
  }
}

}  // namespace datatest
