// Font rasterising: glyph bitmaps scaled to the font cells, with a dark outline on the
// text font so that text stays readable over the glitch overlay.
#include "tools/datagen/font_sheets.h"

#include <algorithm>

#include "tools/datagen/control_icons.h"
#include "tools/datagen/glyphs.h"

namespace datagen {

Canvas MakeBuiltinFont() {
  Canvas c(kBuiltinFrameWidth * 96, kBuiltinFrameHeight);
  for (int code = 33; code < 128; ++code) {
    const Glyph* g = FindGlyph(code);
    const int x0 = (code - 32) * kBuiltinFrameWidth + 1 + (8 - g->columns) / 2;
    ForEachInk(*g, [&](int col, int row) { c.Set(x0 + col, 3 + row, kWhite); });
  }
  return c;
}

namespace {

// One glyph in a 64 × 64 cell: white fill shading to light grey towards the bottom
// (the game tints text by multiplying), and a 2-pixel outline of near black.
Canvas TextGlyph(const Glyph& g) {
  Canvas ink(kTextCell, kTextCell);
  ForEachInk(g, [&](int col, int row) {
    ink.FillRect(kTextGlyphLeft + col * kTextPixel, kTextGlyphTop + row * kTextPixel, kTextPixel, kTextPixel, kWhite);
  });
  Canvas out(kTextCell, kTextCell);
  const Rgba outline{12, 8, 24, 235};
  for (int y = 0; y < kTextCell; ++y)
    for (int x = 0; x < kTextCell; ++x) {
      if (ink.Get(x, y).a) {
        const float t = std::clamp((y - kTextGlyphTop) / float(kGlyphRows * kTextPixel), 0.0f, 1.0f);
        out.Set(x, y, Shade(kWhite, 1.0f - 0.22f * t));
        continue;
      }
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if ((dx * dx + dy * dy) <= 5 && ink.Get(x + dx, y + dy).a) {
            near = true;
            break;
          }
      if (near) out.Set(x, y, outline);
    }
  return out;
}

}  // namespace

Sheet MakeTextFont() {
  Sheet s(kTextCell, kTextCell, 128, 16);
  for (int code = 33; code < 128; ++code) s.SetFrame(code - 32, TextGlyph(*FindGlyph(code)));
  DrawControlIcons(s);
  return s;
}

}  // namespace datagen
