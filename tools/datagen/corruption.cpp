// Corruption passes. Each pass works on the 32 × 32 picture area of one frame:
//   channel shift   red and blue sampled a few pixels left and right of green
//   band shift      a few bands of rows pushed sideways
//   palette swap    the colour channels of a band of rows rotated
//   noise           stray bright pixels inside the figure, some rows dimmed
// Variant 1 shifts channels, variant 2 swaps palettes and adds noise, variant 3 tears
// bands of rows; all three keep the figure's silhouette nearly intact.
#include "tools/datagen/corruption.h"

#include <algorithm>
#include <array>

#include "tools/datagen/glyphs.h"
#include "tools/datagen/palette.h"
#include "tools/datagen/prng.h"
#include "tools/datagen/sprites.h"

namespace datagen {

namespace {

// Damages pictures by two routes: CorruptSpriteSheet cuts each non-empty frame out of a clean
// sheet and runs it through CorruptArt, while MakeGlitchSheet paints tiles with GlitchTile and
// alters them with GlitchVariant. The passes edit a canvas in place, and both routes use
// ChannelShift and PaletteSwap. Random choices come from one Prng per frame, handed down by
// reference, so adding, removing or reordering a draw changes what the later steps of that frame
// produce. Results are put back kBorder pixels inside the cell.
constexpr int kBorder = (kSpriteCell - kSpriteArt) / 2;

// Red is read d pixels to the left and blue d pixels to the right, so red slides right and blue
// slides left. Keeping the largest of the three alphas lets a coloured fringe show where only one
// sample hits the figure. The copy is needed because red would otherwise be read from pixels
// already changed.
void ChannelShift(Canvas& a, int d) {
  const Canvas src = a;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const Rgba l = src.Get(x - d, y), m = src.Get(x, y), r = src.Get(x + d, y);
      const uint8_t alpha = std::max({l.a, m.a, r.a});
      if (!alpha) continue;
      a.Set(x, y, {l.a ? l.r : uint8_t(0), m.a ? m.g : uint8_t(0), r.a ? r.b : uint8_t(0), alpha});
    }
}

// Positions, heights and shifts are even to stay on the 2-pixel grid; maxShift 6 gives 2, 4 or 6
// pixels either way. It must be at least 2, or the range for dx is empty.
void BandShift(Canvas& a, Prng& rng, int bands, int maxShift) {
  for (int b = 0; b < bands; ++b) {
    const int y0 = rng.Range(0, a.height() / 2 - 1) * 2;
    const int h = rng.Range(1, 2) * 2;
    int dx = rng.Range(1, maxShift / 2) * 2;
    if (rng.Chance(0.5f)) dx = -dx;
    // Copied anew for each band, so where bands overlap their shifts add up.
    const Canvas src = a;
    for (int y = y0; y < std::min(a.height(), y0 + h); ++y)
      for (int x = 0; x < a.width(); ++x) a.Set(x, y, src.Get(x - dx, y));
  }
}

// One rotation turns (255, 40, 60) into (40, 60, 255); three would restore the colour. Rows y0 up
// to but not including y1 change, and the caller keeps them inside the canvas.
void PaletteSwap(Canvas& a, int y0, int y1, int rotation) {
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < a.width(); ++x) {
      Rgba c = a.Get(x, y);
      if (!c.a) continue;
      for (int k = 0; k < rotation; ++k) c = {c.g, c.b, c.r, c.a};
      a.Set(x, y, c);
    }
}

constexpr std::array<char, 6> kNoiseColours = {'w', 'c', 'p', 'y', 'l', 'r'};

// The count is an upper limit, since a speck that lands on a clear pixel is dropped. A dropped
// speck also skips its colour and height draws, so the figure's shape influences the random
// sequence.
void Noise(Canvas& a, Prng& rng, int specks) {
  for (int i = 0; i < specks; ++i) {
    const int x = rng.Range(0, a.width() / 2 - 1) * 2, y = rng.Range(0, a.height() / 2 - 1) * 2;
    if (!a.Get(x, y).a) continue;  // specks only inside the figure
    const Rgba c = PaletteColour(kNoiseColours[rng.Range(0, 5)]);
    a.FillRect(x, y, 2, 1 + rng.Range(0, 1), c);
  }
}

void DimRows(Canvas& a, int period, int phase, float k) {
  for (int y = phase; y < a.height(); y += period)
    for (int x = 0; x < a.width(); ++x) {
      const Rgba c = a.Get(x, y);
      if (c.a) a.Set(x, y, Shade(c, k));
    }
}

Canvas CorruptArt(Canvas art, int variant, Prng& rng) {
  switch (variant) {
    case 1:
      ChannelShift(art, 2);
      BandShift(art, rng, 1, 4);
      break;
    case 2: {
      // The band starts at row 8 to 20 and is 4 to 10 rows high, so it ends by row 30 of 32.
      const int y0 = rng.Range(4, 10) * 2;
      PaletteSwap(art, y0, y0 + rng.Range(2, 5) * 2, rng.Range(1, 2));
      Noise(art, rng, 10);
      DimRows(art, 4, 1, 0.55f);
      break;
    }
    default:
      BandShift(art, rng, 3, 6);
      // Channels split after the tearing here, so the torn edges get colour fringes too; variant 1
      // tears rows that are already split.
      ChannelShift(art, 1);
      Noise(art, rng, 4);
      break;
  }
  return art;
}

// --- glitch tiles -----------------------------------------------------------------

constexpr std::array<char, 9> kNeon = {'p', 'c', 'y', 'l', 'w', 'r', 'b', 'm', 'o'};

Rgba NeonColour(Prng& rng, uint8_t alpha = 255) { return Fade(PaletteColour(kNeon[rng.Range(0, 8)]), alpha / 255.0f); }

// Tiles are designed on a 16 × 16 grid and doubled.
using Grid = Canvas;

void Streaks(Grid& g, Prng& rng) {
  for (int y = 0; y < 16; ++y) {
    if (!rng.Chance(0.55f)) continue;
    const Rgba c = NeonColour(rng, static_cast<uint8_t>(rng.Range(150, 255)));
    int x = rng.Range(-4, 12);
    const int len = rng.Range(3, 16);
    g.FillRect(x, y, len, 1, c);
    if (rng.Chance(0.4f)) g.FillRect(x + len + rng.Range(1, 3), y, rng.Range(1, 3), 1, Shade(c, 0.6f));
  }
}

// About a third of the 4 × 4 blocks stay empty, and half of the rest share one base colour, which
// ties the tile together. The 2 × 2 highlight starts at most 2 cells in, so it never leaves its
// block.
void Macroblocks(Grid& g, Prng& rng) {
  const Rgba base = NeonColour(rng);
  for (int by = 0; by < 4; ++by)
    for (int bx = 0; bx < 4; ++bx) {
      if (rng.Chance(0.35f)) continue;
      Rgba c = rng.Chance(0.5f) ? base : NeonColour(rng);
      c = Shade(c, 0.35f + 0.65f * rng.Unit());
      g.FillRect(bx * 4, by * 4, 4, 4, Fade(c, 0.85f));
      if (rng.Chance(0.5f)) g.FillRect(bx * 4 + rng.Range(0, 2), by * 4 + rng.Range(0, 2), 2, 2, Shade(c, 1.6f));
    }
}

void SplitBars(Grid& g, Prng& rng) {
  const Rgba rgb[3] = {{255, 40, 60}, {40, 255, 90}, {60, 90, 255}};
  int x = rng.Range(0, 3);
  while (x < 16) {
    const int w = rng.Range(1, 3);
    const int y0 = rng.Range(0, 6), y1 = rng.Range(10, 16);
    for (int k = 0; k < 3; ++k) g.FillRect(x + k, y0 + k, w, y1 - y0, Fade(rgb[k], 0.75f));
    // The three copies of a bar span w + 2 columns, so a step of at least w + 3 leaves a clear
    // column between bars.
    x += w + rng.Range(3, 6);
  }
}

void Dither(Grid& g, Prng& rng) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const Rgba a = NeonColour(rng), b = NeonColour(rng);
  const bool vertical = rng.Chance(0.5f);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int t = (vertical ? y : x) * 16 / 16;
      if (kBayer[y & 3][x & 3] < t) g.Set(x, y, ((x + y) & 4) ? a : b);
    }
}

void ScanNoise(Grid& g, Prng& rng) {
  for (int y = rng.Range(0, 1); y < 16; y += 2)
    for (int x = 0; x < 16; ++x) {
      if (!rng.Chance(0.6f)) continue;
      const uint8_t v = static_cast<uint8_t>(rng.Range(60, 255));
      g.Set(x, y, {v, v, v, 200});
    }
}

void GarbledText(Grid& g, Prng& rng) {
  const Rgba c = NeonColour(rng);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) {
      const Glyph* glyph = FindGlyph(rng.Range(33, 126));
      // Glyphs have at most 5 columns and the descender rows are left out, so steps of 6 and 8
      // keep characters apart. The jitter is drawn per ink pixel, which roughens the strokes.
      ForEachInk(*glyph, [&](int x, int y) { g.Set(col * 6 + x - rng.Range(0, 1), row * 8 + y, c); }, kGlyphCapRows);
    }
}

void Interlace(Grid& g, Prng& rng) {
  const Rgba a = NeonColour(rng), b = Shade(NeonColour(rng), 0.5f);
  const int shift = rng.Range(0, 3);
  // Dashes are 2 cells long and swap places on the next row. With shift 1, row 0 fills x = 2, 3,
  // 6, 7 and row 1 fills 0, 1, 4, 5; each further pair of rows slides by shift.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (((x + (y / 2) * shift) / 2 + y) % 2) g.Set(x, y, (y & 1) ? a : b);
}

void Smear(Grid& g, Prng& rng) {
  for (int x = 0; x < 16; ++x) {
    if (!rng.Chance(0.7f)) continue;
    const Rgba c = NeonColour(rng);
    const int y0 = rng.Range(0, 10), len = rng.Range(3, 16);
    // The colour darkens down the column: with len 6, the fourth cell is shaded by 0.7.
    for (int y = y0; y < std::min(16, y0 + len); ++y) g.Set(x, y, Shade(c, 1.0f - 0.6f * (y - y0) / len));
  }
}

// A horizontal slice of one of the game's own sprites, torn sideways.
void Shards(Grid& g, Prng& rng, const Sheet& sprites) {
  static constexpr int kFrames[] = {0, 1, 4, 5, 6, 7, 8, 10, 11, 12, 14, 15, 16, 19, 20, 25};
  const int frame = kFrames[rng.Range(0, 15)];
  const Canvas f = sprites.Frame(frame);
  for (int y = 0; y < 16; ++y) {
    // Rows 3 to 5, 9 to 11 and 15 are torn, each by its own offset; the others stay aligned, so
    // the sprite remains readable.
    const int dx = (y / 3) % 2 ? rng.Range(-3, 3) : 0;
    for (int x = 0; x < 16; ++x) {
      const Rgba c = f.Get(kBorder + (x + dx) * 2, kBorder + y * 2);
      if (c.a) g.Set(x, y, c);
    }
  }
}

Canvas GlitchTile(int n, Prng& rng, const Sheet& sprites) {
  Grid g(16, 16);
  switch (n % 9) {
    case 0: Streaks(g, rng); break;
    case 1: Macroblocks(g, rng); break;
    case 2: SplitBars(g, rng); break;
    case 3: Dither(g, rng); break;
    case 4: ScanNoise(g, rng); break;
    case 5: GarbledText(g, rng); break;
    case 6: Interlace(g, rng); break;
    case 7: Smear(g, rng); break;
    default: Shards(g, rng, sprites); break;
  }
  // Nine painters against every second tile means a painter's next turn differs: tile 1 is
  // macroblocks with streaks, tile 10 macroblocks alone.
  if (n % 2) Streaks(g, rng);  // a second layer on every other tile
  Canvas out(kSpriteArt, kSpriteArt);
  out.DrawScaled(g, 0, 0, 2);
  return out;
}

// The variants of the glitch sheet share the tile layout and differ in colour and
// alignment: 1 rotates the channels, 2 inverts and slides the tile, 3 splits red and
// blue apart and drops every third pair of rows.
Canvas GlitchVariant(Canvas t, int variant) {
  switch (variant) {
    case 1: PaletteSwap(t, 0, t.height(), 1); break;
    case 2: {
      const Canvas src = t;
      for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
          const Rgba c = src.Get((x + 8) % t.width(), y);
          // Clear source pixels must be written as well, or the unshifted picture would remain in
          // the gaps.
          t.Set(x, y, c.a ? Rgba{uint8_t(255 - c.r), uint8_t(255 - c.g), uint8_t(255 - c.b), c.a} : kClear);
        }
      break;
    }
    case 3:
      ChannelShift(t, 2);
      for (int y = 4; y < t.height(); y += 6) t.FillRect(0, y, t.width(), 2, kClear);
      break;
    default: break;
  }
  return t;
}

Canvas ArtOf(const Sheet& s, int frame) { return s.canvas().Crop(s.FrameX(frame) + kBorder, s.FrameY(frame) + kBorder, kSpriteArt, kSpriteArt); }

}  // namespace

Sheet CorruptSpriteSheet(const Sheet& clean, int variant) {
  Sheet out(kSpriteCell, kSpriteCell, kSpriteFrames, kSpriteColumns);
  for (int f = 0; f < kSpriteFrames; ++f) {
    // Seeding per frame keeps a change to one figure from altering the others. Variants lie 101
    // seeds apart, more than the number of frames, so no two frames of different variants share a
    // seed.
    Prng rng(0x5EED0000u + variant * 101u + f);
    const Canvas art = ArtOf(clean, f);
    if (!art.CountOpaque(0, 0, art.width(), art.height())) continue;
    out.Put(f, CorruptArt(art, variant, rng), kBorder, kBorder);
  }
  return out;
}

// The variant reaches only GlitchVariant, so frame f has the same design on each sheet. Shard
// tiles sample cleanSprites, so editing sprites changes these sheets too.
Sheet MakeGlitchSheet(const Sheet& cleanSprites, int variant) {
  Sheet out(kSpriteCell, kSpriteCell, kSpriteFrames, kSpriteColumns);
  for (int f = 0; f < kSpriteFrames; ++f) {
    Prng rng(0x6117C400u + f);  // the same tile in every variant
    out.Put(f, GlitchVariant(GlitchTile(f, rng, cleanSprites), variant), kBorder, kBorder);
  }
  return out;
}

}  // namespace datagen
