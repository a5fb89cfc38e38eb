// Drawing of the control-button icons listed in control_icons.h.
#include "tools/datagen/control_icons.h"

#include <string_view>

#include "tools/datagen/glyphs.h"
#include "tools/datagen/palette.h"
#include "tools/datagen/shapes.h"

namespace datagen {

namespace {

// Builds small pictures of pad and keyboard controls and stores them at fixed frames of the font
// sheet. Pad icons start from the disc of Badge, keyboard icons from a clear canvas, and most of
// those are made of KeyCap boxes. Both kinds are laid out around the centre (kCx, kCy) or from the
// icon box's top left corner. DrawControlIcons is the entry point and picks the highlighted part
// through each helper's argument.
constexpr float kCx = kIconLeft + kIconSize * 0.5f;
constexpr float kCy = kIconTop + kIconSize * 0.5f;

const Rgba kBadge{24, 20, 38, 240};
const Rgba kRim{120, 118, 150, 255};
const Rgba kDim{78, 76, 102, 255};

Canvas Badge() {
  Canvas c(64, 64);
  PaintCircle(c, kCx, kCy, 19.0f, kRim);
  PaintCircle(c, kCx, kCy, 17.0f, kBadge);
  return c;
}

// Face buttons: 0 bottom, 1 right, 2 left, 3 top; lit = -1 for none.
Canvas FaceButtons(int lit) {
  // Built on the first call, so the palette is not read during program start.
  static const Rgba kLitColour[4] = {PaletteColour('l'), PaletteColour('r'), PaletteColour('b'), PaletteColour('y')};
  static constexpr float kOffset[4][2] = {{0, 9}, {9, 0}, {-9, 0}, {0, -9}};
  Canvas c = Badge();
  for (int i = 0; i < 4; ++i) {
    const float x = kCx + kOffset[i][0], y = kCy + kOffset[i][1];
    if (i == lit) {
      // The halo reaches 9 + 7 = 16 from the centre, inside the dark disc of radius 17.
      // Neighbouring buttons are about 12.7 apart, more than 7 + 4.5, so it does not touch them.
      PaintCircle(c, x, y, 7.0f, kWhite);
      PaintCircle(c, x, y, 5.5f, kLitColour[i]);
      PaintCircle(c, x - 1.5f, y - 1.5f, 1.8f, Fade(kWhite, 0.8f));
    } else {
      PaintCircle(c, x, y, 4.5f, kDim);
    }
  }
  return c;
}

// Shoulder buttons above a small pad body: lit 0 left, 1 right, -1 none.
Canvas Shoulders(int lit) {
  Canvas c = Badge();
  for (int i = 0; i < 2; ++i) {
    const float x = i == 0 ? kCx - 15.0f : kCx + 3.0f;
    const Rgba col = i == lit ? PaletteColour('o') : kDim;
    // The white halo is 1.5 larger on each side and must be painted before the button, which would
    // otherwise vanish under it.
    if (i == lit) PaintRoundRect(c, x - 1.5f, kCy - 13.5f, 15.0f, 10.0f, 4.0f, kWhite);
    PaintRoundRect(c, x, kCy - 12.0f, 12.0f, 7.0f, 3.0f, col);
  }
  PaintRoundRect(c, kCx - 13.0f, kCy - 2.0f, 26.0f, 13.0f, 6.0f, kRim);
  PaintCircle(c, kCx - 6.0f, kCy + 4.0f, 2.5f, kBadge);
  PaintCircle(c, kCx + 6.0f, kCy + 4.0f, 2.5f, kBadge);
  return c;
}

// D-pad: lit 0 up, 1 right, 2 down, 3 left, -1 none.
Canvas DPad(int lit) {
  Canvas c = Badge();
  PaintRoundRect(c, kCx - 5.0f, kCy - 14.0f, 10.0f, 28.0f, 2.0f, kRim);
  PaintRoundRect(c, kCx - 14.0f, kCy - 5.0f, 28.0f, 10.0f, 2.0f, kRim);
  if (lit >= 0) {
    static constexpr float kDir[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const float dx = kDir[lit][0], dy = kDir[lit][1];
    // The arms reach 14 from the centre and the middle square ends at 5, so a patch 9 long centred
    // at 9.5 covers exactly one arm.
    const float ax = kCx + dx * 9.5f, ay = kCy + dy * 9.5f;
    const bool vertical = dx == 0;
    PaintRoundRect(c, ax - (vertical ? 5.0f : 4.5f), ay - (vertical ? 4.5f : 5.0f), vertical ? 10.0f : 9.0f,
                   vertical ? 9.0f : 10.0f, 2.0f, PaletteColour('y'));
    // A small dark arrow head pointing outwards.
    const float px = -dy, py = dx;
    // For lit 0 the tip lies 13 above the centre and the base 8 above it, 3.5 to either side.
    PaintPolygon(c, {{ax + dx * 3.5f, ay + dy * 3.5f}, {ax - dx * 1.5f + px * 3.5f, ay - dy * 1.5f + py * 3.5f},
                     {ax - dx * 1.5f - px * 3.5f, ay - dy * 1.5f - py * 3.5f}},
                 kBadge);
  }
  PaintCircle(c, kCx, kCy, 2.5f, kBadge);
  return c;
}

Canvas StartButton() {
  Canvas c = Badge();
  PaintRoundRect(c, kCx - 11.0f, kCy - 8.0f, 22.0f, 16.0f, 5.0f, kWhite);
  for (int i = -1; i <= 1; ++i) PaintRoundRect(c, kCx - 6.5f, kCy - 1.25f + i * 4.0f, 13.0f, 2.5f, 1.0f, kBadge);
  return c;
}

Canvas Stick() {
  Canvas c = Badge();
  PaintCircle(c, kCx, kCy, 12.0f, kDim);
  // The cap sits 2 higher than its base, so 5.5 of the base shows below it and 1.5 above, as if
  // tilted towards the viewer.
  PaintCircle(c, kCx, kCy - 2.0f, 8.5f, kWhite);
  PaintCircle(c, kCx, kCy - 2.0f, 6.0f, Rgba{200, 200, 220});
  PaintRing(c, kCx, kCy - 2.0f, 3.0f, 4.2f, kDim);
  return c;
}

// --- keyboard style -----------------------------------------------------------------

const Rgba kCapEdge{20, 18, 30, 245};
const Rgba kCapSide{150, 148, 172, 255};
const Rgba kCapTop{236, 234, 246, 255};
const Rgba kLegend{30, 26, 46, 255};

// A key cap of the given box with its legend drawn from the glyph table at `scale`.
void KeyCap(Canvas& c, float x, float y, float w, float h, std::string_view legend, int scale) {
  // Three nested boxes, back to front. The top face ends 5.5 above the lower edge and the side
  // colour 2 above it, which leaves a 3.5 strip as the front of the key.
  PaintRoundRect(c, x, y, w, h, 5.0f, kCapEdge);
  PaintRoundRect(c, x + 2.0f, y + 2.0f, w - 4.0f, h - 4.0f, 4.0f, kCapSide);
  PaintRoundRect(c, x + 3.5f, y + 2.5f, w - 7.0f, h - 8.0f, 3.0f, kCapTop);
  const int tw = TextWidth(legend, scale);
  const int th = kGlyphCapRows * scale;
  // Adding 0.5 before the cast rounds to whole pixels for positive positions. A legend wider than
  // the cap is not shrunk and sticks out on both sides.
  const int tx = static_cast<int>(x + (w - tw) * 0.5f + 0.5f);
  // Centres the capitals on the top face, not on the whole cap, so the legend sits slightly high.
  const int ty = static_cast<int>(y + 2.5f + (h - 8.0f - th) * 0.5f + 0.5f);
  DrawText(c, tx, ty, legend, scale, kLegend);
}

Canvas Key(std::string_view legend) {
  Canvas c(64, 64);
  KeyCap(c, kIconLeft, kIconTop, kIconSize, kIconSize, legend, 4);
  return c;
}

Canvas EscKey() {
  Canvas c(64, 64);
  // Three letters need scale 2 where a single letter uses 4. Taking 5 off the top and bottom keeps
  // the cap centred in the icon box.
  KeyCap(c, kIconLeft, kIconTop + 5.0f, kIconSize, kIconSize - 10.0f, "ESC", 2);
  return c;
}

// Four small keys: the first centred on top, the other three in a row below.
Canvas KeyCluster(std::string_view keys) {
  Canvas c(64, 64);
  const float k = 13.0f;
  const float top = kCy - k - 0.5f;
  // Expects four characters: "WASD" puts W on top and A, S, D below. substr throws
  // std::out_of_range if a start position lies past the end.
  KeyCap(c, kCx - k * 0.5f, top, k, k, keys.substr(0, 1), 1);
  for (int i = 0; i < 3; ++i) KeyCap(c, kCx - k * 1.5f + k * i, top + k + 1.0f, k, k, keys.substr(1 + i, 1), 1);
  return c;
}

Canvas KeyPair(std::string_view a, std::string_view b) {
  Canvas c(64, 64);
  KeyCap(c, kIconLeft, kCy - 9.5f, 18.0f, 19.0f, a, 2);
  // The second cap starts 20 to the right of the first, which is 18 wide, so 2 pixels stay free
  // between them.
  KeyCap(c, kIconLeft + 20.0f, kCy - 9.5f, 18.0f, 19.0f, b, 2);
  return c;
}

Canvas Mouse() {
  Canvas c(64, 64);
  PaintRoundRect(c, kCx - 12.0f, kIconTop + 1.0f, 24.0f, 36.0f, 11.0f, kCapEdge);
  PaintRoundRect(c, kCx - 10.0f, kIconTop + 3.0f, 20.0f, 32.0f, 9.5f, kCapTop);
  // Highlights the left button. The seams come afterwards so that they cover its right and lower
  // edges.
  PaintRoundRect(c, kCx - 10.0f, kIconTop + 3.0f, 10.0f, 13.0f, 4.0f, PaletteColour('y'));
  PaintLine(c, kCx, kIconTop + 3.0f, kCx, kIconTop + 16.0f, 2.0f, kCapEdge);
  PaintLine(c, kCx - 10.0f, kIconTop + 16.0f, kCx + 10.0f, kIconTop + 16.0f, 2.0f, kCapEdge);
  return c;
}

}  // namespace

void DrawControlIcons(Sheet& font) {
  font.SetFrame(96, FaceButtons(0));
  font.SetFrame(97, FaceButtons(1));
  font.SetFrame(98, FaceButtons(2));
  font.SetFrame(99, FaceButtons(3));
  font.SetFrame(100, Shoulders(0));
  font.SetFrame(101, Shoulders(1));
  font.SetFrame(102, StartButton());
  font.SetFrame(103, Stick());
  font.SetFrame(104, DPad(-1));
  font.SetFrame(105, DPad(0));
  font.SetFrame(106, DPad(2));
  font.SetFrame(107, DPad(3));
  font.SetFrame(108, DPad(1));
  font.SetFrame(109, FaceButtons(-1));
  font.SetFrame(110, Shoulders(-1));

  // Keyboard icons stand 16 frames after their pad counterparts: the start button at 102 matches
  // Esc at 118, and the stick at 103 the mouse at 119. Keep that distance when moving or adding a
  // pair. Frame 111 is not set here.
  font.SetFrame(112, Key("J"));
  font.SetFrame(113, Key("K"));
  font.SetFrame(114, Key("L"));
  font.SetFrame(115, Key("I"));
  font.SetFrame(116, Key("U"));
  font.SetFrame(117, Key("O"));
  font.SetFrame(118, EscKey());
  font.SetFrame(119, Mouse());
  // The frames run up, down, left, right, but DPad counts clockwise from up, hence the arguments
  // 0, 2, 3, 1.
  font.SetFrame(120, KeyCluster("WASD"));
  font.SetFrame(121, Key("W"));
  font.SetFrame(122, Key("S"));
  font.SetFrame(123, Key("A"));
  font.SetFrame(124, Key("D"));
  font.SetFrame(125, KeyCluster("IJKL"));
  font.SetFrame(126, KeyPair("U", "O"));
}

}  // namespace datagen
