// Particle and star sheets. They are white and grey only: the framework tints every
// particle with its colour and fades it with its life, so shape and softness are all
// these pictures carry. Frame n of a sheet is picked by particle slot number, so the
// 16 frames of one sheet are variations of one family.
#include "tools/datagen/framework_art.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/prng.h"
#include "tools/datagen/shapes.h"

namespace datagen {

namespace {

constexpr float kC = 16.0f;  // centre of a 32 × 32 frame

// The sixteen silhouettes shared by the filled and the outlined sheet.
bool InSilhouette(int n, float x, float y) {
  const float dx = x - kC, dy = y - kC;
  const float r = std::sqrt(dx * dx + dy * dy);
  switch (n) {
    case 0: return r <= 13.0f;                                                  // disc
    case 1: return std::fabs(dx) <= 11.0f && std::fabs(dy) <= 11.0f;            // square
    case 2: return InPolygon(StarPoints(kC, kC + 2, 3, 15, 15), x, y);          // triangle
    case 3: return std::fabs(dx) + std::fabs(dy) <= 14.0f;                      // diamond
    case 4: return InPolygon(StarPoints(kC, kC + 1, 5, 15, 6.5f), x, y);        // star
    case 5: return InPolygon(StarPoints(kC, kC, 6, 14, 14, 30), x, y);          // hexagon
    case 6: return std::fabs(dx) <= 4.5f || std::fabs(dy) <= 4.5f ? r <= 14.0f : false;  // plus
    case 7: {                                                                   // heart
      const float hx = dx / 13.0f, hy = -(dy + 1.0f) / 13.0f;
      const float a = hx * hx + hy * hy - 0.55f;
      return a * a * a - hx * hx * hy * hy * hy <= 0.0f;
    }
    case 8: return InPolygon(StarPoints(kC, kC, 4, 15, 4.0f), x, y);           // sparkle
    case 9: return InPolygon(StarPoints(kC, kC + 1, 5, 14, 14), x, y);         // pentagon
    case 10: return InPolygon(StarPoints(kC, kC, 8, 14, 14, 22.5f), x, y);     // octagon
    case 11: return InPolygon(StarPoints(kC, kC, 6, 15, 8.0f), x, y);          // six-point star
    case 12: {                                                                  // crescent
      const float ex = dx - 6.0f, ey = dy - 3.0f;
      return r <= 13.0f && ex * ex + ey * ey > 100.0f;
    }
    case 13: return std::fabs(dx) <= 12.0f && std::fabs(dy) <= 7.0f;           // bar
    case 14: return r <= 7.0f;                                                  // small dot
    default: return std::fabs(dx - dy) <= 4.5f || std::fabs(dx + dy) <= 4.5f ? r <= 14.0f : false;  // cross
  }
}

Canvas Filled(int n) {
  Canvas c(32, 32);
  Paint(c, 0, 0, 32, 32, kWhite, [n](float x, float y) { return InSilhouette(n, x, y); });
  return c;
}

// The silhouette minus itself shrunk by 3 pixels: a 3-pixel outline of the shape.
Canvas Outline(int n) {
  Canvas c(32, 32);
  Paint(c, 0, 0, 32, 32, kWhite, [n](float x, float y) {
    if (!InSilhouette(n, x, y)) return false;
    const float sx = kC + (x - kC) * 1.3f, sy = kC + (y - kC) * 1.3f;
    return !InSilhouette(n, sx, sy);
  });
  return c;
}

// A puff of smoke: a few soft overlapping blobs, alpha falling off smoothly to the edge.
Canvas Smoke(int n) {
  Prng rng(0x5A0CE000u + n);
  struct Blob {
    float x, y, r;
  } blobs[5];
  const int count = 3 + n % 3;
  for (int i = 0; i < count; ++i)
    blobs[i] = {kC + rng.Signed() * 4.0f, kC + rng.Signed() * 4.0f, 8.0f + rng.Unit() * 5.0f};
  Canvas c(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      float density = 0;
      for (int i = 0; i < count; ++i) {
        const float dx = x + 0.5f - blobs[i].x, dy = y + 0.5f - blobs[i].y;
        const float t = 1.0f - std::sqrt(dx * dx + dy * dy) / blobs[i].r;
        if (t > 0) density += t * t;
      }
      const float edge = std::clamp((15.5f - std::hypot(x + 0.5f - kC, y + 0.5f - kC)) / 4.0f, 0.0f, 1.0f);
      const float a = std::clamp(density * 0.9f, 0.0f, 1.0f) * edge;
      if (a > 0.01f) {
        const uint8_t v = static_cast<uint8_t>(210 + 45 * std::min(1.0f, density));
        c.Set(x, y, {v, v, v, static_cast<uint8_t>(a * 230)});
      }
    }
  return c;
}

Canvas Cluster(int n) {
  Prng rng(0xC1057E00u + n);
  Canvas c(32, 32);
  const int dots = 3 + n % 6;
  for (int i = 0; i < dots; ++i) {
    const float a = rng.Unit() * 6.2832f, d = rng.Unit() * 9.0f;
    const float r = 2.0f + rng.Unit() * (i == 0 ? 4.0f : 2.5f);
    PaintCircle(c, kC + std::cos(a) * d, kC + std::sin(a) * d, r, Fade(kWhite, 0.7f + 0.3f * rng.Unit()));
  }
  return c;
}

// Stars: frame 0 a plain five-point star (the score board's marker), then stars of
// four to eight points, sparkles and glows.
Canvas Star(int n) {
  Canvas c(32, 32);
  if (n >= 12) {  // soft round glows with a bright core
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const float d = std::hypot(x + 0.5f - kC, y + 0.5f - kC) / (8.0f + 2.0f * (n - 12));
        const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
        if (a > 0) c.Set(x, y, Fade(kWhite, a * a));
      }
    PaintCircle(c, kC, kC, 2.5f, kWhite);
    return c;
  }
  static constexpr int kPoints[12] = {5, 4, 6, 5, 8, 4, 7, 5, 6, 4, 5, 8};
  static constexpr float kInner[12] = {0.45f, 0.25f, 0.5f, 0.3f, 0.45f, 0.12f, 0.4f, 0.55f, 0.3f, 0.4f, 0.2f, 0.25f};
  const int points = kPoints[n];
  PaintPolygon(c, StarPoints(kC, kC + (points == 5 ? 1.0f : 0.0f), points, 15.0f, 15.0f * kInner[n], 0), kWhite);
  if (n % 3 == 1) PaintCircle(c, kC, kC, 3.5f, Rgba{255, 255, 255, 255});
  return c;
}

}  // namespace

Sheet MakeParticleSheet(ParticleKind kind) {
  Sheet s(32, 32, 16, 4);
  for (int n = 0; n < 16; ++n) {
    switch (kind) {
      case ParticleKind::kFilled: s.SetFrame(n, Filled(n)); break;
      case ParticleKind::kOutline: s.SetFrame(n, Outline(n)); break;
      case ParticleKind::kSmoke: s.SetFrame(n, Smoke(n)); break;
      case ParticleKind::kCluster: s.SetFrame(n, Cluster(n)); break;
      case ParticleKind::kStars: s.SetFrame(n, Star(n)); break;
    }
  }
  return s;
}

}  // namespace datagen
