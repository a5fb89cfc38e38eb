// Antialiased vector shapes painted onto a canvas: circles, rings, polygons, rounded
// rectangles, thick lines and arbitrary inside-tests, by 4×4 supersampling.
// Pixel-exact sprite art does not use these; see pixel_art.h.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/datagen/canvas.h"

namespace datagen {

struct Point {
  float x = 0, y = 0;
};

// Paints colour over every pixel of the box [x0, x1) × [y0, y1) by the fraction of its
// 16 sub-samples for which inside(x, y) holds; coordinates are in pixels, pixel (i, j)
// covering [i, i+1) × [j, j+1).
template <typename Inside>
void Paint(Canvas& c, float x0, float y0, float x1, float y1, Rgba colour, Inside inside) {
  const int i0 = std::max(0, static_cast<int>(std::floor(x0)));
  const int j0 = std::max(0, static_cast<int>(std::floor(y0)));
  const int i1 = std::min(c.width(), static_cast<int>(std::ceil(x1)));
  const int j1 = std::min(c.height(), static_cast<int>(std::ceil(y1)));
  for (int j = j0; j < j1; ++j)
    for (int i = i0; i < i1; ++i) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += inside(i + (sx + 0.5f) * 0.25f, j + (sy + 0.5f) * 0.25f);
      if (hits) c.Blend(i, j, colour, hits / 16.0f);
    }
}

void PaintCircle(Canvas& c, float cx, float cy, float r, Rgba colour);
void PaintRing(Canvas& c, float cx, float cy, float r0, float r1, Rgba colour);
// Even-odd fill of a closed polygon.
void PaintPolygon(Canvas& c, const std::vector<Point>& pts, Rgba colour);
void PaintRect(Canvas& c, float x, float y, float w, float h, Rgba colour);
void PaintRoundRect(Canvas& c, float x, float y, float w, float h, float radius, Rgba colour);
// A line of the given thickness with round ends.
void PaintLine(Canvas& c, float x0, float y0, float x1, float y1, float thickness, Rgba colour);
// A regular star or polygon: n points alternating between radii rOuter and rInner
// (rInner == rOuter gives a regular n-gon), first point at angle `turn` degrees from up.
std::vector<Point> StarPoints(float cx, float cy, int n, float rOuter, float rInner, float turn = 0);
// A gear outline: n teeth between radii rRoot and rTip.
bool InGear(float x, float y, float cx, float cy, int teeth, float rRoot, float rTip, float turnDeg);

bool InPolygon(const std::vector<Point>& pts, float x, float y);

}  // namespace datagen
