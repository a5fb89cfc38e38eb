// The framework's icon sheet ("icons", 16 frames of 128 × 128):
//   0 pause            1 quit            2 home           3 resume
//   4 sound            5 music           6 selection ring 7 trophy
//   8 life (heart)     9 tool emblem     10 game emblem   11 back / finish
//   12 gear, middle    13 gear, outer    14 gear, hub     15 star
// The three gear layers are drawn on top of each other at one spot, each turning at its
// own speed, so 13 is a ring with a hole that 12 fills and 12 has a hole for 14.
// Emblems are this project's own marks: 9 the kelp fronds of the framework, 10 the torn
// S of the game.
#include "tools/datagen/framework_art.h"

#include <cmath>

#include "tools/datagen/glyphs.h"
#include "tools/datagen/palette.h"
#include "tools/datagen/shapes.h"

namespace datagen {

namespace {

constexpr float kC = 64.0f;
const Rgba kEdge{16, 12, 26, 240};

// A round coloured badge with a dark rim and a soft highlight.
Canvas Badge(Rgba colour) {
  Canvas c(128, 128);
  PaintCircle(c, kC, kC, 54.0f, kEdge);
  PaintCircle(c, kC, kC, 49.0f, Shade(colour, 0.7f));
  PaintCircle(c, kC, kC - 3.0f, 45.0f, colour);
  Paint(c, 20, 14, 108, 60, Fade(kWhite, 0.22f), [](float x, float y) {
    const float dx = (x - kC) / 38.0f, dy = (y - 38.0f) / 20.0f;
    return dx * dx + dy * dy <= 1.0f;
  });
  return c;
}

Canvas Pause() {
  Canvas c(128, 128);
  for (float x : {34.0f, 72.0f}) {
    PaintRoundRect(c, x - 4, 20, 30, 88, 9, kEdge);
    PaintRoundRect(c, x, 24, 22, 80, 6, kWhite);
  }
  return c;
}

Canvas Quit() {
  Canvas c = Badge(PaletteColour('r'));
  PaintLine(c, 44, 44, 84, 84, 14, kWhite);
  PaintLine(c, 84, 44, 44, 84, 14, kWhite);
  return c;
}

Canvas Home() {
  Canvas c = Badge(PaletteColour('b'));
  PaintPolygon(c, {{kC, 30}, {96, 62}, {32, 62}}, kWhite);
  PaintRect(c, 42, 60, 44, 34, kWhite);
  PaintRect(c, 58, 72, 12, 22, Shade(PaletteColour('b'), 0.7f));
  return c;
}

Canvas Resume() {
  Canvas c = Badge(PaletteColour('L'));
  PaintPolygon(c, {{50, 36}, {92, 64}, {50, 92}}, kWhite);
  return c;
}

Canvas Sound() {
  Canvas c = Badge(PaletteColour('C'));
  PaintPolygon(c, {{34, 54}, {48, 54}, {66, 38}, {66, 90}, {48, 74}, {34, 74}}, kWhite);
  Paint(c, 66, 30, 104, 100, kWhite, [](float x, float y) {
    const float d = std::hypot(x - 62.0f, y - 64.0f);
    return x > 72.0f && ((d > 14 && d < 20) || (d > 26 && d < 32));
  });
  return c;
}

Canvas Music() {
  Canvas c = Badge(PaletteColour('P'));
  PaintCircle(c, 50, 84, 10, kWhite);
  PaintCircle(c, 82, 76, 10, kWhite);
  PaintRect(c, 54, 38, 6, 46, kWhite);
  PaintRect(c, 86, 30, 6, 46, kWhite);
  PaintPolygon(c, {{54, 38}, {92, 30}, {92, 42}, {54, 50}}, kWhite);
  return c;
}

Canvas SelectionRing() {
  Canvas c(128, 128);
  PaintRing(c, kC, kC, 57.0f, 62.0f, kWhite);
  for (int q = 0; q < 4; ++q) {
    const float a = q * 1.5708f + 0.7854f;
    const float x = kC + std::sin(a) * 52.0f, y = kC - std::cos(a) * 52.0f;
    PaintCircle(c, x, y, 5.0f, kWhite);
  }
  return c;
}

Canvas Trophy() {
  Canvas c = Badge(PaletteColour('O'));
  const Rgba g = PaletteColour('y');
  Paint(c, 38, 30, 90, 72, g, [](float x, float y) {
    const float dx = (x - kC) / 24.0f, dy = (y - 32.0f) / 38.0f;
    return y >= 32.0f && dx * dx + dy * dy <= 1.0f;
  });
  PaintRing(c, 40, 46, 7, 12, g);
  PaintRing(c, 88, 46, 7, 12, g);
  PaintRect(c, 59, 68, 10, 14, g);
  PaintRoundRect(c, 44, 82, 40, 12, 3, g);
  return c;
}

Canvas Heart() {
  Canvas c(128, 128);
  auto heart = [](float scale) {
    return [scale](float x, float y) {
      const float hx = (x - kC) / scale, hy = -(y - kC + 4.0f) / scale;
      const float a = hx * hx + hy * hy - 0.55f;
      return a * a * a - hx * hx * hy * hy * hy <= 0.0f;
    };
  };
  Paint(c, 0, 0, 128, 128, kEdge, heart(56.0f));
  Paint(c, 0, 0, 128, 128, PaletteColour('r'), heart(50.0f));
  PaintCircle(c, 44, 46, 8, Fade(kWhite, 0.7f));
  return c;
}

// The emblems sit between lines of text in the credits' corners, so each keeps to a
// band of its frame: the engine's in rows 34..93 (text above and below it), the game's
// in rows 36..123 (text above it).

// The engine's emblem: three kelp fronds swaying up from rocks inside a wide sea-green
// pill.
Canvas KelpEmblem() {
  Canvas c(128, 128);
  const Rgba sea = PaletteColour('C');
  PaintRoundRect(c, 6, 34, 116, 60, 30, kEdge);
  PaintRoundRect(c, 10, 38, 108, 52, 26, Shade(sea, 0.7f));
  PaintRoundRect(c, 12, 38, 104, 48, 24, sea);
  Paint(c, 24, 40, 104, 56, Fade(kWhite, 0.2f), [](float x, float y) {
    const float dx = (x - kC) / 38.0f, dy = (y - 48.0f) / 7.0f;
    return dx * dx + dy * dy <= 1.0f;
  });
  const Rgba leaf = PaletteColour('l'), stem = PaletteColour('L');
  struct Frond {
    float x, height, phase;
  };
  for (const Frond f : {Frond{42, 34, 0.0f}, Frond{64, 42, 2.0f}, Frond{86, 30, 4.0f}}) {
    auto at = [&f](float t, float& x, float& y) {
      y = 84 - t * f.height;
      x = f.x + std::sin(t * 6.0f + f.phase) * 4.0f;
    };
    for (int i = 0; i < 24; ++i) {
      float x, y;
      at(i / 23.0f, x, y);
      PaintCircle(c, x, y, 2.2f, stem);
    }
    for (int k = 0; k < 3; ++k) {
      float x, y;
      at(0.3f + k * 0.25f, x, y);
      const float side = (k + static_cast<int>(f.phase)) % 2 ? 1.0f : -1.0f;
      PaintPolygon(c, {{x, y}, {x + side * 13, y - 8}, {x + side * 10, y - 1}, {x + side * 3, y + 3}}, leaf);
    }
    PaintCircle(c, f.x, 85, 6, PaletteColour('K'));
  }
  return c;
}

// The game's emblem: a bold S torn into three bands that slip sideways, with cyan and
// magenta ghosts of itself.
Canvas GameEmblem() {
  Canvas c(128, 128);
  PaintRoundRect(c, 20, 36, 88, 88, 15, kEdge);
  PaintRoundRect(c, 24, 40, 80, 80, 12, Rgba{34, 20, 60});
  const Glyph* s = FindGlyph('S');
  constexpr int kCell = 9;
  auto drawS = [&](int dx, int dy, Rgba colour) {
    ForEachInk(*s, [&](int col, int row) {
      const int slip = row == 2 ? 5 : row == 5 ? -4 : 0;
      c.BlendRect(42 + col * kCell + dx + slip, 48 + row * kCell + dy, kCell, kCell, colour);
    }, kGlyphCapRows);
  };
  drawS(-3, 0, Fade(PaletteColour('c'), 0.85f));
  drawS(3, 0, Fade(PaletteColour('p'), 0.85f));
  drawS(0, 0, kWhite);
  return c;
}

Canvas BackArrow() {
  Canvas c = Badge(PaletteColour('C'));
  Paint(c, 36, 30, 96, 90, kWhite, [](float x, float y) {
    const float d = std::hypot(x - 70.0f, y - 60.0f);
    return x >= 62.0f && d >= 14.0f && d <= 24.0f;
  });
  PaintRect(c, 52, 76, 20, 10, kWhite);
  PaintPolygon(c, {{36, 81}, {56, 64}, {56, 98}}, kWhite);
  return c;
}

const Rgba kSteel{170, 174, 198};

Canvas GearOuter() {
  Canvas c(128, 128);
  Paint(c, 0, 0, 128, 128, kEdge, [](float x, float y) {
    return InGear(x, y, kC, kC, 12, 48, 60, 0) && std::hypot(x - kC, y - kC) >= 30.0f;
  });
  Paint(c, 0, 0, 128, 128, kSteel, [](float x, float y) {
    return InGear(x, y, kC, kC, 12, 45, 57, 0) && std::hypot(x - kC, y - kC) >= 33.0f;
  });
  for (int k = 0; k < 6; ++k) {
    const float a = k * 1.0472f;
    PaintCircle(c, kC + std::sin(a) * 39, kC - std::cos(a) * 39, 3.0f, Shade(kSteel, 0.6f));
  }
  return c;
}

Canvas GearMiddle() {
  Canvas c(128, 128);
  const Rgba o = PaletteColour('o');
  Paint(c, 0, 0, 128, 128, kEdge, [](float x, float y) {
    return InGear(x, y, kC, kC, 8, 22, 31, 0) && std::hypot(x - kC, y - kC) >= 11.0f;
  });
  Paint(c, 0, 0, 128, 128, o, [](float x, float y) {
    return InGear(x, y, kC, kC, 8, 20, 28.5f, 0) && std::hypot(x - kC, y - kC) >= 13.0f;
  });
  return c;
}

Canvas GearHub() {
  Canvas c(128, 128);
  PaintCircle(c, kC, kC, 12.0f, kEdge);
  PaintCircle(c, kC, kC, 10.0f, kWhite);
  PaintLine(c, kC - 6, kC, kC + 6, kC, 3.0f, kEdge);
  PaintLine(c, kC, kC - 6, kC, kC + 6, 3.0f, kEdge);
  return c;
}

Canvas BigStar() {
  Canvas c(128, 128);
  PaintPolygon(c, StarPoints(kC, kC + 4, 5, 60, 26), kEdge);
  PaintPolygon(c, StarPoints(kC, kC + 4, 5, 53, 22), PaletteColour('y'));
  PaintPolygon(c, StarPoints(kC, kC + 4, 5, 30, 12), Fade(kWhite, 0.35f));
  return c;
}

}  // namespace

Sheet MakeIconSheet() {
  Sheet s(128, 128, 16, 4);
  s.SetFrames(0, {Pause, Quit, Home, Resume, Sound, Music, SelectionRing, Trophy, Heart, KelpEmblem, GameEmblem,
                 BackArrow, GearMiddle, GearOuter, GearHub, BigStar});
  return s;
}

}  // namespace datagen
