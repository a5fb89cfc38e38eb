// An RGBA picture in memory with straight (not premultiplied) alpha, the pixel
// operations the art passes need, and PNG output through stb_image_write.
// It knows nothing about frames or sheets; see sheet.h for those.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr Rgba() = default;
  constexpr Rgba(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Rgba&) const = default;
};

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

// The colour with its alpha multiplied by a (0..1).
Rgba Fade(Rgba c, float a);
// Linear mix of two colours, t = 0 gives a, 1 gives b (alpha mixed too).
Rgba Mix(Rgba a, Rgba b, float t);
// Scales the colour channels (alpha unchanged), clamped to 0..255.
Rgba Shade(Rgba c, float k);

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, Rgba fill = kClear);

  int width() const { return width_; }
  int height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Reading outside the picture gives a clear pixel; writing outside is ignored.
  Rgba Get(int x, int y) const { return Inside(x, y) ? pixels_[Index(x, y)] : kClear; }
  void Set(int x, int y, Rgba c) {
    if (Inside(x, y)) pixels_[Index(x, y)] = c;
  }
  // Source-over blend of c, its alpha scaled by coverage (0..1).
  void Blend(int x, int y, Rgba c, float coverage = 1.0f);

  void Fill(Rgba c);
  void FillRect(int x, int y, int w, int h, Rgba c);   // overwrite
  void BlendRect(int x, int y, int w, int h, Rgba c);  // source-over

  // Copies a rectangle of src to (dx, dy) as it is (no blending).
  void Copy(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy);
  // Source-over of the whole of src at (dx, dy), alpha scaled by opacity.
  void Draw(const Canvas& src, int dx, int dy, float opacity = 1.0f);
  // Source-over of src scaled by an integer factor (nearest neighbour).
  void DrawScaled(const Canvas& src, int dx, int dy, int factor, float opacity = 1.0f);
  Canvas Crop(int x, int y, int w, int h) const;

  // Number of pixels whose alpha is at least minAlpha inside a rectangle.
  int CountOpaque(int x, int y, int w, int h, int minAlpha = 1) const;

  // Writes the picture as an 8-bit RGBA PNG, or RGB when withAlpha is false.
  bool WritePng(const std::string& path, bool withAlpha = true) const;

  const std::vector<Rgba>& pixels() const { return pixels_; }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
  int width_ = 0, height_ = 0;
  std::vector<Rgba> pixels_;
};

}  // namespace datagen
