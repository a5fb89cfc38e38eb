// The large pictures: the framework's logo (shown by the loading screen, whole and as
// falling tiles), the game's title and the menu backdrops. Lettering comes from the
// glyph table, blown up to big bevelled pixel blocks.
#include "tools/datagen/framework_art.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "tools/datagen/glyphs.h"
#include "tools/datagen/palette.h"
#include "tools/datagen/prng.h"
#include "tools/datagen/shapes.h"

namespace datagen {

namespace {

// Lettering as a mask of design pixels, so that outline, ghosts and fill can be drawn
// from the same shape.
struct Lettering {
  std::string_view text;
  int x, y, block, gap;  // top-left, pixels per design pixel, design pixels between letters
  bool Ink(int px, int py) const {
    if (py < y || px < x) return false;
    const int row = (py - y) / block;
    int col = (px - x) / block;
    if (row >= kGlyphCapRows) return false;
    for (unsigned char ch : text) {
      const Glyph* g = FindGlyph(ch);
      const int w = g ? g->columns : 3;
      if (col < w) return g && GlyphInk(*g, col, row);
      col -= w + gap;
      if (col < 0) return false;
    }
    return false;
  }
  int Width() const { return TextWidth(text, block, gap); }
};

// Fills the lettering with a vertical gradient and a bevel on each block: a light top
// and left edge and a dark bottom and right edge.
void DrawBlocks(Canvas& c, const Lettering& l, Rgba top, Rgba bottom, int dx = 0, int dy = 0) {
  const int bevel = std::max(2, l.block / 7);
  const int h = kGlyphCapRows * l.block;
  for (int y = l.y; y < l.y + h; ++y)
    for (int x = l.x; x < l.x + l.Width(); ++x) {
      if (!l.Ink(x, y)) continue;
      Rgba col = Mix(top, bottom, float(y - l.y) / h);
      const int bx = (x - l.x) % l.block, by = (y - l.y) % l.block;
      const bool joinUp = l.Ink(x, y - l.block), joinLeft = l.Ink(x - l.block, y);
      const bool joinDown = l.Ink(x, y + l.block), joinRight = l.Ink(x + l.block, y);
      if ((by < bevel && !joinUp) || (bx < bevel && !joinLeft)) col = Mix(col, kWhite, 0.45f);
      if ((by >= l.block - bevel && !joinDown) || (bx >= l.block - bevel && !joinRight)) col = Shade(col, 0.6f);
      c.Set(x + dx, y + dy, col);
    }
}

void DrawOutline(Canvas& c, const Lettering& l, int thickness, Rgba colour) {
  const int h = kGlyphCapRows * l.block;
  Canvas mask(c.width(), c.height());
  for (int y = l.y; y < l.y + h; ++y)
    for (int x = l.x; x < l.x + l.Width(); ++x)
      if (l.Ink(x, y)) mask.Set(x, y, kWhite);
  for (int y = std::max(0, l.y - thickness); y < std::min(c.height(), l.y + h + thickness); ++y)
    for (int x = std::max(0, l.x - thickness); x < std::min(c.width(), l.x + l.Width() + thickness); ++x) {
      bool near = false;
      for (int d = -thickness; d <= thickness && !near; d += 2)
        near = mask.Get(x + d, y).a || mask.Get(x, y + d).a || mask.Get(x + d, y + d).a || mask.Get(x + d, y - d).a;
      if (near) c.Blend(x, y, colour);
    }
}

}  // namespace

Canvas MakeFrameworkLogo() {
  Canvas c(1024, 1024);
  const float cx = 512, cy = 430, r = 380;
  PaintCircle(c, cx, cy, r + 14, Rgba{14, 10, 26, 255});
  PaintCircle(c, cx, cy, r, PaletteColour('c'));
  // Water: dark at the bottom, light at the top, in bands like an old palette screen.
  for (int y = static_cast<int>(cy - r); y < cy + r; ++y)
    for (int x = static_cast<int>(cx - r); x < cx + r; ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      if (d > r - 10) continue;
      const float t = std::floor((y - (cy - r)) / (2 * r) * 8.0f) / 8.0f;
      c.Set(x, y, Mix(Rgba{40, 170, 200}, Rgba{10, 40, 90}, t));
    }
  // Kelp: three fronds rising and swaying, each a stem of discs with leaves on it.
  const Rgba stem = PaletteColour('L'), leaf = PaletteColour('l'), edge{10, 40, 20, 255};
  static constexpr float kBase[3] = {400, 520, 640};
  static constexpr float kHeight[3] = {520, 640, 480};
  for (int pass = 0; pass < 2; ++pass)
    for (int f = 0; f < 3; ++f) {
      for (int k = 0; k < 7; ++k) {
        const float t = 0.15f + k * 0.12f;
        const float y = 790 - t * kHeight[f], x = kBase[f] + std::sin(t * 6.0f + f) * 40.0f;
        const float side = (k + f) % 2 ? 1.0f : -1.0f, s = 1.0f - t * 0.5f;
        std::vector<Point> p = {{x, y}, {x + side * 110 * s, y - 70 * s}, {x + side * 90 * s, y - 10 * s}, {x + side * 20, y + 24}};
        if (pass == 0) {
          for (Point& q : p) q = {q.x + (q.x - x) * 0.08f, q.y + (q.y - y) * 0.08f};
          PaintPolygon(c, p, edge);
        } else {
          PaintPolygon(c, p, leaf);
        }
      }
      for (int i = 0; i < 60; ++i) {
        const float t = i / 59.0f;
        const float y = 790 - t * kHeight[f], x = kBase[f] + std::sin(t * 6.0f + f) * 40.0f;
        PaintCircle(c, x, y, pass == 0 ? 17.0f - t * 8 : 12.0f - t * 6, pass == 0 ? edge : stem);
      }
    }
  // Bubbles.
  Prng rng(0xB0BB1E5u);
  for (int i = 0; i < 14; ++i) {
    const float bx = cx + rng.Signed() * 260, by = cy - 80 - rng.Unit() * 240, br = 8 + rng.Unit() * 14;
    PaintRing(c, bx, by, br - 4, br, Fade(kWhite, 0.8f));
    PaintCircle(c, bx - br * 0.35f, by - br * 0.35f, br * 0.25f, Fade(kWhite, 0.9f));
  }
  // The lower rim of the badge is cut straight where the word sits.
  c.FillRect(0, 760, 1024, 264, kClear);
  PaintRoundRect(c, 120, 720, 784, 270, 40, Rgba{14, 10, 26, 255});
  PaintRoundRect(c, 134, 734, 756, 242, 30, Rgba{34, 24, 64, 255});
  const Lettering word{"KELP", 0, 0, 30, 1};
  const Lettering placed{word.text, (1024 - word.Width()) / 2, 750, 30, 1};
  DrawBlocks(c, placed, PaletteColour('y'), PaletteColour('o'));
  return c;
}

Canvas MakeTitleLogo() {
  Canvas c(1024, 512);
  constexpr int kBlock = 20;
  const Lettering base{"SKARNEL", 0, 0, kBlock, 2};
  const Lettering l{base.text, (1024 - base.Width()) / 2, (512 - kGlyphCapRows * kBlock) / 2, kBlock, 2};
  DrawOutline(c, l, 10, Rgba{10, 6, 22, 255});
  // Colour ghosts: cyan up and to the left, magenta down and to the right.
  DrawBlocks(c, l, Fade(PaletteColour('c'), 0.8f), Fade(PaletteColour('C'), 0.8f), -7, -3);
  DrawBlocks(c, l, Fade(PaletteColour('p'), 0.8f), Fade(PaletteColour('P'), 0.8f), 7, 3);
  DrawBlocks(c, l, kWhite, Rgba{150, 215, 255});
  // Tear: three thin bands of rows slide sideways.
  Prng rng(0x5CA7E1u);
  for (int b = 0; b < 3; ++b) {
    const int y0 = l.y + kBlock + b * 2 * kBlock + rng.Range(0, kBlock), h = rng.Range(4, 9);
    const int dx = (b % 2 ? -1 : 1) * rng.Range(8, 18);
    const Canvas src = c;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = 0; x < c.width(); ++x) c.Set(x, y, src.Get(x - dx, y));
  }
  // Faint scan lines across the letters and a scatter of dead blocks around them.
  for (int y = 0; y < c.height(); y += 4)
    for (int x = 0; x < c.width(); ++x) {
      const Rgba p = c.Get(x, y);
      if (p.a) c.Set(x, y, Shade(p, 0.86f));
    }
  static constexpr char kBits[] = {'c', 'p', 'y', 'w', 'l'};
  for (int i = 0; i < 28; ++i) {
    int x = rng.Range(l.x - 40, l.x + l.Width() + 20), y = rng.Range(l.y - 60, l.y + 7 * kBlock + 50);
    if (y > l.y - 14 && y < l.y + 7 * kBlock + 14) y += (y < l.y + 70 ? -1 : 1) * 90;  // keep clear of the letters
    const int w = rng.Range(1, 4) * 6, h = rng.Range(1, 2) * 6;
    c.FillRect(x, y, w, h, Fade(PaletteColour(kBits[rng.Range(0, 4)]), 0.85f));
  }
  return c;
}

Sheet MakeMenuBackdrops() {
  Sheet s(1024, 1024, 4, 2);
  static constexpr Rgba kSky[4][2] = {{{4, 4, 40}, {90, 30, 140}},
                                      {{30, 0, 30}, {200, 40, 120}},
                                      {{0, 20, 14}, {30, 160, 90}},
                                      {{30, 10, 0}, {220, 110, 30}}};
  static constexpr Rgba kGrid[4] = {{80, 220, 255}, {255, 120, 220}, {140, 255, 120}, {255, 220, 90}};
  for (int f = 0; f < 4; ++f) {
    Canvas c(1024, 1024);
    const int horizon = 600;
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < 1024; ++x) {
        Rgba col;
        if (y < horizon) {
          col = Mix(kSky[f][0], kSky[f][1], std::pow(y / float(horizon), 1.6f));
          const float d = std::hypot(x - 512.0f, y - 470.0f);  // sun
          if (d < 220 && !(y > 440 && (y / 14) % 2 == 0)) col = Mix(Rgba{255, 240, 140}, Rgba{255, 80, 140}, (y - 250) / 350.0f);
        } else {
          // Ground plane seen from a camera 40 units high with a focal length of 400
          // pixels: the row d pixels below the horizon lies 16000/d units away.
          const float d = y - horizon + 1.0f;
          const float across = (x - 512.0f) / d;      // ground x / 40
          const float along = 400.0f / d;             // ground distance / 40
          auto nearLine = [](float v, float halfWidth) {
            const float f = v - std::floor(v);
            return std::min(f, 1.0f - f) < halfWidth;
          };
          const bool line = nearLine(across, 0.9f / d) || nearLine(along, std::min(0.5f, 400.0f / (d * d)));
          col = Mix(Rgba{6, 2, 20}, kSky[f][0], 0.5f);
          if (line) col = Mix(col, kGrid[f], std::clamp(d / 200.0f, 0.2f, 1.0f));
        }
        c.Set(x, y, col);
      }
    // Glitch bands: strips of rows copied from elsewhere and tinted.
    Prng rng(0xBAC0u + f);
    for (int b = 0; b < 9; ++b) {
      const int y0 = rng.Range(0, 1000), h = rng.Range(3, 24), dx = rng.Range(-120, 120);
      const Canvas src = c.Crop(0, y0, 1024, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < 1024; ++x) {
          const Rgba p = src.Get(((x - dx) % 1024 + 1024) % 1024, y);
          c.Set(x, y0 + y, b % 3 == 0 ? Rgba{p.g, p.b, p.r, 255} : p);
        }
    }
    for (int y = 1; y < 1024; y += 3) c.BlendRect(0, y, 1024, 1, Rgba{0, 0, 0, 50});
    s.SetFrame(f, c);
  }
  return s;
}

}  // namespace datagen
