// On-screen button sheet ("Buttons", 16 frames of 64 × 64): round touch buttons.
//   0..3 arrows up, right, down, left   4..9 action buttons 1..6 (one to six pips)
//   10 menu   11 pause   12 play   13 back   14 confirm (tick)   15 close (cross)
#include "tools/datagen/framework_art.h"

#include <cmath>

#include "tools/datagen/palette.h"
#include "tools/datagen/shapes.h"

namespace datagen {

namespace {

// Paints the touch buttons in memory and gathers them in one sheet. Round supplies a coloured
// disc, a white symbol goes over it, and the finished canvas is stored as a frame. Later paint
// covers earlier paint, so the disc has to come first. Positions are offsets from kC, the middle
// of the 64-pixel frame.
constexpr float kC = 32.0f;
const Rgba kEdge{16, 12, 26, 235};

// The rim of radius 30 spans 2 to 62, which keeps the frame edge clear. The face sits 2 pixels
// high, so the shaded disc below it shows 4.5 pixels at the bottom but 0.5 at the top.
Canvas Round(Rgba face) {
  Canvas c(64, 64);
  PaintCircle(c, kC, kC, 30, kEdge);
  PaintCircle(c, kC, kC, 27, Shade(face, 0.65f));
  PaintCircle(c, kC, kC - 2, 24.5f, face);
  PaintCircle(c, kC - 7, kC - 10, 7, Fade(kWhite, 0.25f));
  return c;
}

Canvas Arrow(int quarter) {
  Canvas c = Round(PaletteColour('K'));
  static constexpr float kDir[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const float dx = kDir[quarter][0], dy = kDir[quarter][1], px = -dy, py = dx;
  // (px, py) is the direction turned by a quarter. For quarter 1 the tip is (47, 32) and the base
  // corners are (27, 46) and (27, 18).
  PaintPolygon(c, {{kC + dx * 15, kC + dy * 15}, {kC - dx * 5 + px * 14, kC - dy * 5 + py * 14},
                   {kC - dx * 5 - px * 14, kC - dy * 5 - py * 14}},
               kWhite);
  PaintLine(c, kC - dx * 14, kC - dy * 14, kC, kC, 9, kWhite);
  return c;
}

Canvas Action(int pips) {
  static constexpr char kFace[6] = {'L', 'r', 'b', 'Y', 'P', 'O'};
  Canvas c = Round(PaletteColour(kFace[pips - 1]));
  static constexpr float kPip[6][6][2] = {
      {{0, 0}},
      {{-7, -7}, {7, 7}},
      {{-9, -9}, {0, 0}, {9, 9}},
      {{-8, -8}, {8, -8}, {-8, 8}, {8, 8}},
      {{-9, -9}, {9, -9}, {0, 0}, {-9, 9}, {9, 9}},
      {{-8, -10}, {8, -10}, {-8, 0}, {8, 0}, {-8, 10}, {8, 10}},
  };
  // Shorter rows of kPip are filled up with zeros, so only the first pips entries count; pips must
  // be 1 to 6.
  for (int i = 0; i < pips; ++i) PaintCircle(c, kC + kPip[pips - 1][i][0], kC + kPip[pips - 1][i][1], 4.0f, kWhite);
  return c;
}

}  // namespace

Sheet MakeButtonSheet() {
  Sheet s(64, 64, 16, 4);
  for (int q = 0; q < 4; ++q) s.SetFrame(q, Arrow(q));
  for (int p = 1; p <= 6; ++p) s.SetFrame(3 + p, Action(p));

  Canvas menu = Round(PaletteColour('C'));
  for (int i = -1; i <= 1; ++i) PaintRoundRect(menu, kC - 13, kC - 2.5f + i * 9, 26, 5, 2, kWhite);
  s.SetFrame(10, menu);

  Canvas pause = Round(PaletteColour('C'));
  PaintRoundRect(pause, kC - 12, kC - 13, 8, 26, 2, kWhite);
  PaintRoundRect(pause, kC + 4, kC - 13, 8, 26, 2, kWhite);
  s.SetFrame(11, pause);

  Canvas play = Round(PaletteColour('L'));
  PaintPolygon(play, {{kC - 9, kC - 14}, {kC + 14, kC}, {kC - 9, kC + 14}}, kWhite);
  s.SetFrame(12, play);

  Canvas back = Round(PaletteColour('b'));
  PaintPolygon(back, {{kC - 15, kC}, {kC - 2, kC - 12}, {kC - 2, kC + 12}}, kWhite);
  // The shaft starts at x 28, inside the head that ends at 30, so no gap shows.
  PaintLine(back, kC - 4, kC, kC + 14, kC, 8, kWhite);
  s.SetFrame(13, back);

  Canvas ok = Round(PaletteColour('L'));
  PaintLine(ok, kC - 13, kC, kC - 4, kC + 10, 7, kWhite);
  PaintLine(ok, kC - 4, kC + 10, kC + 14, kC - 10, 7, kWhite);
  s.SetFrame(14, ok);

  Canvas close = Round(PaletteColour('r'));
  PaintLine(close, kC - 11, kC - 11, kC + 11, kC + 11, 7, kWhite);
  PaintLine(close, kC + 11, kC - 11, kC - 11, kC + 11, 7, kWhite);
  s.SetFrame(15, close);
  return s;
}

}  // namespace datagen
