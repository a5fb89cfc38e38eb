// The options sheet ("options", 49 frames of 68 × 68). Frames 0..47 are row icons,
// drawn inside the 66 × 66 dark well of an option row:
//   0 back   1 sound effects   2 music   3 display   4 left stick   5 right stick
//   6 pad    7 keyboard        8 online  9 trophy    10 name tag    11 star
//   12 lock  13 clock          14 heart  15 question mark           47 frame rate
// (16..46 are free.) Frame 48 is the background tile of the menu screens: drawn on a
// 64-pixel pitch, so its picture is a 64 × 64 pattern that repeats seamlessly, inside a
// 2-pixel clear border.
#include "tools/datagen/framework_art.h"

#include <cmath>
#include <string_view>

#include "tools/datagen/glyphs.h"
#include "tools/datagen/palette.h"
#include "tools/datagen/shapes.h"

namespace datagen {

namespace {

// Draws each option icon on its own 68 × 68 canvas from simple shapes, and gathers the canvases
// into one sheet. Within an icon later shapes cover earlier ones, so the order of the calls
// matters. Outlines that the shape helpers don't offer are given to Paint as a test on a point.
// MakeOptionsSheet runs the drawing functions in frame order, so a function's place in its lists
// decides its frame number.
constexpr float kC = 34.0f;

Canvas Icon() { return Canvas(68, 68); }

Canvas Back() {
  Canvas c = Icon();
  PaintPolygon(c, {{12, 34}, {32, 16}, {32, 52}}, kWhite);
  PaintRect(c, 30, 28, 26, 12, kWhite);
  return c;
}

Canvas Speaker(bool waves) {
  Canvas c = Icon();
  PaintPolygon(c, {{12, 26}, {22, 26}, {36, 14}, {36, 54}, {22, 42}, {12, 42}}, PaletteColour('c'));
  if (waves)
    Paint(c, 36, 10, 62, 58, kWhite, [](float x, float y) {
      // Two rings around (34, 34), cut to arcs by x > 41. At mid height they cover x from 43 to 47
      // and from 51 to 55, clear of the cone, which ends at 36.
      const float d = std::hypot(x - 34.0f, y - 34.0f);
      return x > 41.0f && ((d > 9 && d < 13) || (d > 17 && d < 21));
    });
  return c;
}

Canvas Note() {
  Canvas c = Icon();
  const Rgba p = PaletteColour('p');
  PaintCircle(c, 22, 48, 7, p);
  PaintCircle(c, 46, 43, 7, p);
  // Each stem ends at the centre height of its note head and lines up with the head's right edge:
  // 25 + 4 = 22 + 7 = 29.
  PaintRect(c, 25, 16, 4, 32, p);
  PaintRect(c, 49, 11, 4, 32, p);
  PaintPolygon(c, {{25, 16}, {53, 11}, {53, 19}, {25, 24}}, p);
  return c;
}

Canvas Display() {
  Canvas c = Icon();
  PaintRoundRect(c, 8, 12, 52, 36, 4, kWhite);
  PaintRect(c, 12, 16, 44, 28, PaletteColour('B'));
  PaintRect(c, 14, 22, 20, 3, PaletteColour('c'));
  PaintRect(c, 14, 30, 30, 3, PaletteColour('p'));
  PaintRect(c, 28, 48, 12, 6, kWhite);
  PaintRoundRect(c, 18, 53, 32, 5, 2, kWhite);
  return c;
}

// A stick seen from above with an up and a down arrow and its side letter.
Canvas StickIcon(char side) {
  Canvas c = Icon();
  PaintCircle(c, 28, 34, 17, PaletteColour('K'));
  PaintCircle(c, 28, 34, 11, kWhite);
  PaintPolygon(c, {{50, 8}, {58, 20}, {42, 20}}, PaletteColour('y'));
  PaintPolygon(c, {{50, 60}, {58, 48}, {42, 48}}, PaletteColour('y'));
  PaintRect(c, 48, 20, 4, 28, PaletteColour('y'));
  const char s[2] = {side, 0};
  DrawText(c, 23, 27, s, 2, PaletteColour('k'));
  return c;
}

Canvas Pad() {
  Canvas c = Icon();
  PaintRoundRect(c, 6, 20, 56, 30, 14, kWhite);
  PaintRect(c, 14, 32, 14, 5, PaletteColour('K'));
  PaintRect(c, 18, 28, 5, 13, PaletteColour('K'));
  PaintCircle(c, 46, 30, 4, PaletteColour('r'));
  PaintCircle(c, 52, 37, 4, PaletteColour('l'));
  return c;
}

Canvas Keyboard() {
  Canvas c = Icon();
  PaintRoundRect(c, 6, 18, 56, 32, 4, kWhite);
  // The middle row is shifted by 2 pixels for a staggered look; its last key ends at 60.5, still
  // inside the case, which ends at 62.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 6; ++k) PaintRect(c, 10 + k * 8.5f + (r == 1 ? 2 : 0), 22 + r * 8, 6, 6, PaletteColour('K'));
  PaintRect(c, 20, 43, 28, 4, PaletteColour('K'));
  return c;
}

Canvas Globe() {
  Canvas c = Icon();
  PaintCircle(c, kC, kC, 24, PaletteColour('b'));
  Paint(c, 8, 8, 60, 60, kWhite, [](float x, float y) {
    const float dx = x - kC, dy = y - kC, d = std::hypot(dx, dy);
    if (d > 24) return false;
    // Dividing dx by 0.45 makes e constant along a narrow upright ellipse, which gives the curved
    // meridians: at dy = 0, e reaches 23 at about 10 pixels from the centre. The other tests add
    // the rim, the two axes and the parallels 12 pixels above and below the middle.
    const float e = std::hypot(dx / 0.45f, dy);
    return d > 21.5f || std::fabs(dx) < 1.2f || std::fabs(dy) < 1.2f || std::fabs(e - 23) < 2.5f ||
           std::fabs(std::fabs(dy) - 12) < 1.2f;
  });
  return c;
}

Canvas Trophy() {
  Canvas c = Icon();
  const Rgba g = PaletteColour('y');
  Paint(c, 16, 10, 52, 40, g, [](float x, float y) {
    // The lower half of an ellipse with half-axes 16 and 26 makes the cup. It reaches down to y =
    // 38, so the stem starting at 37 overlaps it and leaves no gap.
    const float dx = (x - kC) / 16.0f, dy = (y - 12.0f) / 26.0f;
    return y >= 12.0f && dx * dx + dy * dy <= 1.0f;
  });
  PaintRing(c, 17, 22, 4, 7, g);
  PaintRing(c, 51, 22, 4, 7, g);
  PaintRect(c, 31, 37, 6, 10, g);
  PaintRoundRect(c, 20, 47, 28, 9, 2, g);
  return c;
}

Canvas NameTag() {
  Canvas c = Icon();
  PaintRoundRect(c, 6, 16, 56, 36, 6, PaletteColour('r'));
  PaintRect(c, 10, 28, 48, 20, kWhite);
  DrawText(c, 13, 31, "ABC", 2, PaletteColour('k'));
  return c;
}

Canvas StarIcon() {
  Canvas c = Icon();
  PaintPolygon(c, StarPoints(kC, kC + 2, 5, 27, 11), PaletteColour('y'));
  return c;
}

Canvas Lock() {
  Canvas c = Icon();
  // The ring has to come before the body, which covers its lower half and leaves just the arch of
  // the shackle.
  PaintRing(c, kC, 28, 10, 15, kWhite);
  PaintRoundRect(c, 14, 28, 40, 28, 4, PaletteColour('Y'));
  PaintCircle(c, kC, 40, 4, PaletteColour('k'));
  PaintRect(c, 32, 40, 4, 9, PaletteColour('k'));
  return c;
}

Canvas Clock() {
  Canvas c = Icon();
  PaintCircle(c, kC, kC, 25, kWhite);
  PaintCircle(c, kC, kC, 21, PaletteColour('B'));
  PaintLine(c, kC, kC, kC, kC - 15, 4, kWhite);
  PaintLine(c, kC, kC, kC + 11, kC + 4, 4, kWhite);
  return c;
}

Canvas HeartIcon() {
  Canvas c = Icon();
  Paint(c, 0, 0, 68, 68, PaletteColour('r'), [](float x, float y) {
    // An implicit heart curve; hy is negated because y grows downwards on the canvas. On the
    // middle column the test becomes hy² <= 0.55, about 19 pixels either way from y = 32.
    const float hx = (x - kC) / 26.0f, hy = -(y - kC + 2.0f) / 26.0f;
    const float a = hx * hx + hy * hy - 0.55f;
    return a * a * a - hx * hx * hy * hy * hy <= 0.0f;
  });
  return c;
}

Canvas Question() {
  Canvas c = Icon();
  PaintCircle(c, kC, kC, 25, PaletteColour('P'));
  DrawText(c, kC - 10, kC - 14, "?", 4, kWhite);
  return c;
}

// A speed gauge with its needle high up and FPS written under it.
Canvas FrameRate() {
  Canvas c = Icon();
  Paint(c, 6, 6, 62, 40, kWhite, [](float x, float y) {
    const float d = std::hypot(x - kC, y - 38.0f);
    return y < 38.0f && d > 20.0f && d < 27.0f;
  });
  // The needle is about 22.6 pixels long, so its tip ends within the dial's band, between 20 and
  // 27.
  PaintLine(c, kC, 38, kC + 16, 22, 4, PaletteColour('r'));
  PaintCircle(c, kC, 38, 4, kWhite);
  DrawText(c, kC - 14, 48, "FPS", 2, PaletteColour('l'), 0);
  return c;
}

// Seamless tile: everything is a function of the position modulo 64.
Canvas BackgroundTile() {
  Canvas c = Icon();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // The value a is the opacity out of 255. Later patterns replace earlier ones instead of
      // adding up: (11, 21) lies on a diagonal and on a square's outline, and ends with 200, not
      // 110.
      int a = 0;
      // 64 is a multiple of 32, so the diagonals meet at the tile's edges; another period would
      // have to divide 64 too.
      if ((x + y) % 32 == 0) a = 110;                                   // diagonals
      const int sx = x % 32, sy = y % 32;
      const bool box = (sx >= 10 && sx <= 21 && (sy == 10 || sy == 21)) || (sy >= 10 && sy <= 21 && (sx == 10 || sx == 21));
      // The 32-pixel cells form a chequerboard: even cells get a square, odd ones a dot.
      if (box && (x / 32 + y / 32) % 2 == 0) a = 200;                   // outlined squares
      if ((x / 32 + y / 32) % 2 == 1 && sx >= 14 && sx <= 17 && sy >= 14 && sy <= 17) a = 230;  // dots
      if (y == 5 && x >= 36 && x < 58) a = 150;                           // scan marks
      if (y == 38 && x >= 4 && x < 14) a = 150;
      if (a) c.Set(x + 2, y + 2, Fade(kWhite, a / 255.0f));
    }
  return c;
}

}  // namespace

Sheet MakeOptionsSheet() {
  Sheet s(68, 68, 49, 7);
  // The sixteen entries fill frames 0 to 15. The lambdas bind the arguments, since the other
  // entries are functions that take none.
  s.SetFrames(0, {Back, [] { return Speaker(true); }, Note, Display, [] { return StickIcon('L'); },
                 [] { return StickIcon('R'); }, Pad, Keyboard, Globe, Trophy, NameTag, StarIcon, Lock, Clock,
                 HeartIcon, Question});
  s.SetFrames(47, {FrameRate, BackgroundTile});
  return s;
}

}  // namespace datagen
