// The ring sheet ("circle", four 256 × 256 frames) and the score-board backdrop.
// Rings are white so that the credits and the pause screen can tint them; each has an
// uneven pattern so that its turning shows.
//   0 ring with long and short ticks   1 dashed ring, one dash doubled
//   2 ring of dots of three sizes       3 soft glowing halo
#include "tools/datagen/framework_art.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/palette.h"
#include "tools/datagen/shapes.h"

namespace datagen {

namespace {

constexpr float kC = 128.0f;
constexpr float kPi = 3.14159265f;

float AngleDeg(float x, float y) {
  float a = std::atan2(x - kC, -(y - kC)) * 180.0f / kPi;
  return a < 0 ? a + 360.0f : a;
}

Canvas TickRing() {
  Canvas c(256, 256);
  PaintRing(c, kC, kC, 96, 104, kWhite);
  for (int i = 0; i < 36; ++i) {
    const float a = i * 10.0f * kPi / 180.0f;
    const float len = i % 9 == 0 ? 14.0f : i % 3 == 0 ? 9.0f : 4.0f;
    PaintLine(c, kC + std::sin(a) * 108, kC - std::cos(a) * 108, kC + std::sin(a) * (108 + len),
              kC - std::cos(a) * (108 + len), i % 9 == 0 ? 5.0f : 3.0f, kWhite);
  }
  return c;
}

Canvas DashRing() {
  Canvas c(256, 256);
  Paint(c, 0, 0, 256, 256, kWhite, [](float x, float y) {
    const float d = std::hypot(x - kC, y - kC);
    if (d < 104 || d > 120) return false;
    const float a = AngleDeg(x, y);
    const float within = std::fmod(a, 30.0f);
    return a < 30.0f ? within < 26.0f : within < 18.0f;
  });
  PaintRing(c, kC, kC, 92, 95, Fade(kWhite, 0.6f));
  return c;
}

Canvas DotRing() {
  Canvas c(256, 256);
  for (int i = 0; i < 24; ++i) {
    const float a = i * 15.0f * kPi / 180.0f;
    const float r = i % 6 == 0 ? 8.0f : i % 2 == 0 ? 5.5f : 3.5f;
    PaintCircle(c, kC + std::sin(a) * 112, kC - std::cos(a) * 112, r, kWhite);
  }
  PaintRing(c, kC, kC, 88, 91, kWhite);
  return c;
}

Canvas Halo() {
  Canvas c(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float r = std::hypot(x + 0.5f - kC, y + 0.5f - kC);
      const float d = (r - 104.0f) / 14.0f;
      const float a = std::exp(-d * d) * std::clamp((126.0f - r) / 10.0f, 0.0f, 1.0f);
      if (a > 0.01f) c.Set(x, y, Fade(kWhite, a));
    }
  return c;
}

}  // namespace

Sheet MakeRingSheet() {
  Sheet s(256, 256, 4, 2);
  s.SetFrames(0, {TickRing, DashRing, DotRing, Halo});
  return s;
}

// A dark glass panel with a neon frame, a header band for the title and five row
// stripes under the places where the framework writes the five scores (28 pixels
// apart, starting 56 pixels above the centre).
Canvas MakeScoreboard() {
  Canvas c(256, 256);
  PaintRoundRect(c, 4, 4, 248, 248, 22, Rgba{8, 6, 20, 235});
  PaintRoundRect(c, 8, 8, 240, 240, 19, PaletteColour('c'));
  PaintRoundRect(c, 12, 12, 232, 232, 16, Rgba{18, 14, 44, 230});
  PaintRoundRect(c, 20, 18, 216, 30, 10, Fade(PaletteColour('P'), 0.85f));
  for (int i = 0; i < 5; ++i) {
    const float y = 128 - 56 + 28 * i;
    PaintRoundRect(c, 24, y - 12, 208, 24, 8, i % 2 ? Rgba{40, 34, 86, 220} : Rgba{30, 26, 66, 220});
  }
  for (int y = 14; y < 242; y += 4) c.BlendRect(14, y, 228, 1, Rgba{255, 255, 255, 10});
  return c;
}

}  // namespace datagen
