// Antialiased shape painting: the inside-tests behind each shape of shapes.h.
#include "tools/datagen/shapes.h"

namespace datagen {

namespace {
// Supplies the geometry for the antialiased shapes. Most painters hand Paint a bounding box and a
// lambda that says whether a point is inside; Paint calls it for 16 sub-samples per pixel and
// blends by the share that hit. The box must enclose the shape, since nothing outside it is
// sampled. StarPoints and InGear paint nothing themselves: one makes corners that PaintPolygon can
// fill, the other is an inside-test.
constexpr float kPi = 3.14159265358979f;
}

void PaintCircle(Canvas& c, float cx, float cy, float r, Rgba colour) {
  const float r2 = r * r;
  Paint(c, cx - r, cy - r, cx + r, cy + r, colour, [&](float x, float y) {
    const float dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r2;
  });
}

void PaintRing(Canvas& c, float cx, float cy, float r0, float r1, Rgba colour) {
  const float a = r0 * r0, b = r1 * r1;
  Paint(c, cx - r1, cy - r1, cx + r1, cy + r1, colour, [&](float x, float y) {
    const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d >= a && d <= b;
  });
}

bool InPolygon(const std::vector<Point>& pts, float x, float y) {
  bool in = false;
  // j trails i by one and starts at the last point, which closes the outline.
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const Point& p = pts[i];
    const Point& q = pts[j];
    // Comparing with > on both ends counts a corner shared by two edges once. It also rules out
    // horizontal edges, so the division never has a zero divisor.
    if ((p.y > y) != (q.y > y) && x < (q.x - p.x) * (y - p.y) / (q.y - p.y) + p.x) in = !in;
  }
  return in;
}

void PaintPolygon(Canvas& c, const std::vector<Point>& pts, Rgba colour) {
  if (pts.size() < 3) return;
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (const Point& p : pts) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  Paint(c, x0, y0, x1, y1, colour, [&](float x, float y) { return InPolygon(pts, x, y); });
}

void PaintRect(Canvas& c, float x, float y, float w, float h, Rgba colour) {
  Paint(c, x, y, x + w, y + h, colour, [&](float px, float py) { return px >= x && px < x + w && py >= y && py < y + h; });
}

void PaintRoundRect(Canvas& c, float x, float y, float w, float h, float radius, Rgba colour) {
  Paint(c, x, y, x + w, y + h, colour, [&](float px, float py) {
    // Distance past the inner rectangle, zero between the corners. With radius 10, a sample 1
    // pixel in from both sides gives 81 + 81 > 100 and is left out.
    const float qx = std::max({x + radius - px, px - (x + w - radius), 0.0f});
    const float qy = std::max({y + radius - py, py - (y + h - radius), 0.0f});
    return qx * qx + qy * qy <= radius * radius;
  });
}

void PaintLine(Canvas& c, float x0, float y0, float x1, float y1, float thickness, Rgba colour) {
  const float r = thickness * 0.5f;
  const float dx = x1 - x0, dy = y1 - y0;
  // The lower limit avoids dividing by zero when both ends coincide; the line then becomes a dot.
  const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
  Paint(c, std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r, colour,
        [&](float px, float py) {
          // Clamping t to the segment measures beyond the ends from the end point, which rounds
          // them.
          const float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f);
          const float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
          return ex * ex + ey * ey <= r * r;
        });
}

std::vector<Point> StarPoints(float cx, float cy, int n, float rOuter, float rInner, float turn) {
  std::vector<Point> pts;
  const bool star = rInner != rOuter;
  const int count = star ? 2 * n : n;
  for (int i = 0; i < count; ++i) {
    const float r = (star && (i & 1)) ? rInner : rOuter;
    // Sine for x and minus cosine for y put angle 0 at the top and turn clockwise. A five-pointed
    // star has ten points, 36 degrees apart.
    const float a = (turn + 360.0f * i / count) * kPi / 180.0f;
    pts.push_back({cx + r * std::sin(a), cy - r * std::cos(a)});
  }
  return pts;
}

bool InGear(float x, float y, float cx, float cy, int teeth, float rRoot, float rTip, float turnDeg) {
  const float dx = x - cx, dy = y - cy;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d <= rRoot) return true;
  if (d > rTip) return false;
  // Angular position within one tooth period, 0..1; a tooth occupies the middle 45 %
  // at the tip and widens towards the root, which gives trapezoid teeth.
  float a = std::atan2(dx, -dy) * 180.0f / kPi - turnDeg;
  const float period = 360.0f / teeth;
  // The double fmod brings negative angles into range: with 8 teeth, -10 degrees becomes 35 of 45,
  // about 0.78.
  a = std::fmod(std::fmod(a, period) + period, period) / period;
  // The early returns leave rRoot < d <= rTip, so the divisor is positive.
  const float depth = (d - rRoot) / (rTip - rRoot);
  const float half = 0.32f - 0.12f * depth;
  return std::fabs(a - 0.5f) <= half;
}

}  // namespace datagen
