// RGBA canvas: blending, rectangles, copies and PNG output.
// Blending works on straight alpha; the game's loader premultiplies at load time.
#include "tools/datagen/canvas.h"

#include <algorithm>
#include <cmath>

#include <stb_image_write.h>  // PNG encoder (linked from libstb)

namespace datagen {

namespace {
// Does the colour arithmetic in float and brings each result back to a byte here: clamping first
// means that adding 0.5 gives at most 255.5, which truncates to 255. BlendRect, Draw and
// DrawScaled send their pixels through Blend, while FillRect and Copy overwrite. Shapes that hang
// over the edge are cut off, either by clipped loops or by the bounds checks in Get, Set and
// Blend.
uint8_t ClampByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }
}  // namespace

Rgba Fade(Rgba c, float a) { return {c.r, c.g, c.b, ClampByte(c.a * a)}; }

Rgba Mix(Rgba a, Rgba b, float t) {
  return {ClampByte(a.r + (b.r - a.r) * t), ClampByte(a.g + (b.g - a.g) * t),
          ClampByte(a.b + (b.b - a.b) * t), ClampByte(a.a + (b.a - a.a) * t)};
}

Rgba Shade(Rgba c, float k) { return {ClampByte(c.r * k), ClampByte(c.g * k), ClampByte(c.b * k), c.a}; }

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Canvas::Blend(int x, int y, Rgba c, float coverage) {
  if (!Inside(x, y)) return;
  const float sa = c.a / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
  if (sa <= 0.0f) return;
  Rgba& d = pixels_[Index(x, y)];
  const float da = d.a / 255.0f;
  const float oa = sa + da * (1.0f - sa);
  if (oa <= 0.0f) {
    d = kClear;
    return;
  }
  // Straight alpha needs the division by oa, or colours would darken over clear pixels. White at
  // alpha 128 over opaque black gives 128; over a clear pixel da is 0 and the source colour comes
  // through unchanged.
  auto ch = [&](uint8_t s, uint8_t t) { return ClampByte((s * sa + t * da * (1.0f - sa)) / oa); };
  d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), ClampByte(oa * 255.0f)};
}

void Canvas::Fill(Rgba c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void Canvas::FillRect(int x, int y, int w, int h, Rgba c) {
  // Clipping the loop bounds keeps Index in range without a test per pixel; a zero or negative
  // size draws nothing.
  for (int j = std::max(0, y); j < std::min(height_, y + h); ++j)
    for (int i = std::max(0, x); i < std::min(width_, x + w); ++i) pixels_[Index(i, j)] = c;
}

void Canvas::BlendRect(int x, int y, int w, int h, Rgba c) {
  for (int j = std::max(0, y); j < std::min(height_, y + h); ++j)
    for (int i = std::max(0, x); i < std::min(width_, x + w); ++i) Blend(i, j, c);
}

void Canvas::Copy(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy) {
  // Source pixels outside src read as clear and still overwrite the target.
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) Set(dx + i, dy + j, src.Get(sx + i, sy + j));
}

void Canvas::Draw(const Canvas& src, int dx, int dy, float opacity) {
  for (int j = 0; j < src.height(); ++j)
    for (int i = 0; i < src.width(); ++i) {
      const Rgba c = src.Get(i, j);
      if (c.a) Blend(dx + i, dy + j, c, opacity);
    }
}

void Canvas::DrawScaled(const Canvas& src, int dx, int dy, int factor, float opacity) {
  for (int j = 0; j < src.height() * factor; ++j)
    for (int i = 0; i < src.width() * factor; ++i) {
      // Integer division repeats source pixels: with factor 6, target columns 0 to 5 read source
      // column 0.
      const Rgba c = src.Get(i / factor, j / factor);
      if (c.a) Blend(dx + i, dy + j, c, opacity);
    }
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  out.Copy(*this, x, y, w, h, 0, 0);
  return out;
}

int Canvas::CountOpaque(int x, int y, int w, int h, int minAlpha) const {
  int n = 0;
  // Pixels outside the picture have alpha 0, so they count only if minAlpha is 0 or less.
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += Get(i, j).a >= minAlpha;
  return n;
}

bool Canvas::WritePng(const std::string& path, bool withAlpha) const {
  // Passes the pixels as raw bytes, which relies on Rgba being four bytes in the order r, g, b, a.
  if (withAlpha)
    return stbi_write_png(path.c_str(), width_, height_, 4, pixels_.data(), width_ * 4) != 0;
  // Alpha is dropped, not composited: a kClear pixel comes out black.
  std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
  for (size_t i = 0; i < pixels_.size(); ++i) {
    rgb[3 * i] = pixels_[i].r;
    rgb[3 * i + 1] = pixels_[i].g;
    rgb[3 * i + 2] = pixels_[i].b;
  }
  return stbi_write_png(path.c_str(), width_, height_, 3, rgb.data(), width_ * 3) != 0;
}

}  // namespace datagen
