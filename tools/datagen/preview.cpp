// Contact sheets and mock-ups, read back from the generated files with stb_image so that
// they show exactly what the game will load. The mock-ups follow the framework's way of
// drawing: an 800 × 600 virtual screen scaled to a 640 × 480 window, images drawn about
// their centre with nearest-neighbour sampling, tinted and faded, text laid out with the
// advance table, and the glitch overlay of 4 × 101 tiles with the sheet-variant rule.
#include "tools/datagen/preview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <stb_image.h>  // decoding the generated PNG files (linked from libstb)

#include "tools/datagen/glyphs.h"
#include "tools/datagen/sound_effects.h"

namespace datagen {

namespace {

namespace fs = std::filesystem;

// Reads the generated PNG files back and composes pictures from them for a person to look at.
// WritePreview first makes one contact sheet per entry of kSheets, then loads the pictures the
// mock-ups share and renders every scene before writing the results. A scene paints onto its own
// Screen in back-to-front order, with TextFont turning strings into images on it. Its Queue is
// passed by reference through the overlay and the sprites, because each record drawn moves the
// sheet variant on. The first file that cannot be read or written makes the whole run return
// false.
bool LoadPng(const std::string& path, Canvas& out) {
  int w = 0, h = 0, n = 0;
  // The 4 asks stb_image for four channels whatever the file holds, which the pointer step of 4
  // below depends on. The deleter frees the pixels on both return paths.
  std::unique_ptr<stbi_uc, void (*)(void*)> px(stbi_load(path.c_str(), &w, &h, &n, 4), stbi_image_free);
  if (!px) {
    std::fprintf(stderr, "skarnel-datagen: cannot read %s\n", path.c_str());
    return false;
  }
  out = Canvas(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const stbi_uc* p = px.get() + 4 * (static_cast<size_t>(y) * w + x);
      out.Set(x, y, {p[0], p[1], p[2], p[3]});
    }
  return true;
}

// --- contact sheets ---------------------------------------------------------------

struct SheetFile {
  const char* path;
  int frameW, frameH, frames;
  // Below 1 the frame shrinks: 0.25 shows a 1024-pixel frame at 256.
  float zoom;
  Rgba backdrop;  // colour behind the frames (white art needs a dark one)
};

constexpr Rgba kDark{28, 26, 44, 255};
constexpr Rgba kSpriteBlue{0, 0, 90, 255};

constexpr SheetFile kSheets[] = {
    {"vela_font.png", 10, 16, 96, 3, kDark},
    {"common/bandwidth.png", 64, 64, 128, 1, kSpriteBlue},
    {"518/gfx0.png", 36, 36, 49, 3, kSpriteBlue},
    {"518/gfx1.png", 36, 36, 49, 3, kSpriteBlue},
    {"518/gfx2.png", 36, 36, 49, 3, kSpriteBlue},
    {"518/gfx3.png", 36, 36, 49, 3, kSpriteBlue},
    {"518/glitch0.png", 36, 36, 49, 3, kDark},
    {"518/glitch1.png", 36, 36, 49, 3, kDark},
    {"518/glitch2.png", 36, 36, 49, 3, kDark},
    {"518/glitch3.png", 36, 36, 49, 3, kDark},
    {"common/part-shapefull.png", 32, 32, 16, 3, kDark},
    {"common/parts_shape.png", 32, 32, 16, 3, kDark},
    {"common/parts_smoke.png", 32, 32, 16, 3, kDark},
    {"common/parts_cluster.png", 32, 32, 16, 3, kDark},
    {"common/parts_stars.png", 32, 32, 16, 3, kDark},
    {"common/Buttons.png", 64, 64, 16, 2, kDark},
    {"common/icons.png", 128, 128, 16, 1, kDark},
    {"common/circle.png", 256, 256, 4, 1, kDark},
    {"common/options.png", 68, 68, 49, 2, {0, 0, 0, 255}},
    {"common/scoreboard.png", 256, 256, 1, 1, kSpriteBlue},
    {"common/KELPLogo.png", 1024, 1024, 1, 0.5f, {180, 160, 120, 255}},
    {"518/logo.png", 1024, 512, 1, 1, {0, 0, 128, 255}},
    {"518/menu.png", 1024, 1024, 4, 0.25f, kDark},
};

// Frame n of a picture cut the way the game's loader cuts it (left to right, wrapping).
Canvas FrameOf(const Canvas& pic, int fw, int fh, int n) {
  // At least one frame per row, so a picture narrower than a frame does not divide by zero. In a
  // picture 1024 wide, 64-pixel frames go 16 to a row, and frame 35 is cut at (192, 128).
  const int perRow = std::max(1, pic.width() / fw);
  return pic.Crop((n % perRow) * fw, (n / perRow) * fh, fw, fh);
}

void DrawZoomed(Canvas& dst, const Canvas& src, int x, int y, float zoom) {
  const int w = static_cast<int>(src.width() * zoom), h = static_cast<int>(src.height() * zoom);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // Nearest-neighbour lookup from target back to source: at zoom 3 the target columns 3, 4 and
      // 5 all read source column 1, at zoom 0.25 column 10 reads column 40.
      const Rgba c = src.Get(static_cast<int>(i / zoom), static_cast<int>(j / zoom));
      if (c.a) dst.Blend(x + i, y + j, c);
    }
}

bool ContactSheet(const std::string& dataDir, const std::string& outDir, const SheetFile& s) {
  Canvas pic;
  if (!LoadPng((fs::path(dataDir) / s.path).string(), pic)) return false;
  const int cw = static_cast<int>(s.frameW * s.zoom), ch = static_cast<int>(s.frameH * s.zoom);
  // As many columns as fit into about 1400 pixels, but no more than there are frames and no more
  // than 16, or 7 for the 49-frame sheets. A 36-pixel frame at zoom 3 is 108 wide, so 1400 / 116
  // gives 12, which is cut to 7. An entry needs at least one frame, since clamp requires its lower
  // bound not to exceed the upper.
  const int columns = std::clamp(1400 / (cw + 8), 1, std::min(s.frames, s.frames == 49 ? 7 : 16));
  const int rows = (s.frames + columns - 1) / columns;
  // The 30 extra pixels below each cell hold the frame number.
  const int pitchX = cw + 8, pitchY = ch + 30;
  Canvas out(columns * pitchX + 8, rows * pitchY + 40, Rgba{12, 12, 18, 255});
  DrawText(out, 8, 8, s.path, 2, Rgba{255, 255, 255, 255});
  for (int n = 0; n < s.frames; ++n) {
    const int x = 8 + (n % columns) * pitchX, y = 36 + (n / columns) * pitchY;
    out.FillRect(x, y, cw, ch, s.backdrop);
    DrawZoomed(out, FrameOf(pic, s.frameW, s.frameH, n), x, y, s.zoom);
    DrawText(out, x, y + ch + 4, std::to_string(n), 2, Rgba{255, 220, 90, 255});
  }
  std::string name = fs::path(s.path).stem().string();
  // The output name keeps only the stem of the path, so the prefix separates a file in common from
  // one with the same stem elsewhere. Two entries with the same stem in other folders would
  // overwrite each other.
  if (fs::path(s.path).parent_path() == "common") name = "common_" + name;
  return out.WritePng((fs::path(outDir) / ("sheet_" + name + ".png")).string());
}

// --- a small model of the framework's drawing -------------------------------------

class Screen {
 public:
  static constexpr int kW = 800, kH = 600;
  static constexpr float kScale = 0.8f;  // 640 × 480 window

  explicit Screen(Rgba background) : px_(640, 480, background) {}

  // An image frame with its centre at (x, y) in virtual units.
  void Image(const Canvas& frame, float x, float y, float sx = 1, float sy = 1, float rotDeg = 0,
             Rgba tint = {255, 255, 255, 255}, float alpha = 1) {
    const float c = std::cos(rotDeg * 0.0174533f), s = std::sin(rotDeg * 0.0174533f);
    const float hw = frame.width() * 0.5f, hh = frame.height() * 0.5f;
    // Half the side of a square that holds the image at any angle: a turned corner lies at most
    // hw·sx + hh·sy from the centre along either axis. The factor 1.5 and the 2 pixels are margin,
    // and the bounds test below discards the surplus. A 64 × 64 frame at size 1 gives 78.8 window
    // pixels.
    const float ext = (std::fabs(hw * sx) + std::fabs(hh * sy)) * 1.5f * kScale + 2;
    const float cx = x * kScale, cy = y * kScale;
    for (int py = static_cast<int>(cy - ext); py <= cy + ext; ++py)
      for (int pxl = static_cast<int>(cx - ext); pxl <= cx + ext; ++pxl) {
        // Back to frame coordinates: undo the window scale, rotation and size.
        const float vx = (pxl + 0.5f) / kScale - x, vy = (py + 0.5f) / kScale - y;
        // Neither sx nor sy may be zero. For an unturned 36-pixel frame at x = 100, window pixel
        // 80 has its centre at virtual 100.625, so ux is 18.625 and column 18 is read.
        const float ux = (vx * c + vy * s) / sx + hw, uy = (-vx * s + vy * c) / sy + hh;
        // Tested before the cast to int, which would otherwise round -0.5 to 0 and smear the first
        // row and column outwards.
        if (ux < 0 || uy < 0 || ux >= frame.width() || uy >= frame.height()) continue;
        Rgba t = frame.Get(static_cast<int>(ux), static_cast<int>(uy));
        if (!t.a) continue;
        // Each channel is multiplied by the tint, so 255 leaves it alone and 200 under a tint of
        // 100 becomes 78. The alpha of the tint plays no part; fading comes from the alpha
        // argument.
        t = {static_cast<uint8_t>(t.r * tint.r / 255), static_cast<uint8_t>(t.g * tint.g / 255),
             static_cast<uint8_t>(t.b * tint.b / 255), t.a};
        px_.Blend(pxl, py, t, alpha);
      }
  }
  void Rect(float x, float y, float w, float h, Rgba c, float alpha = 1) {
    for (int py = static_cast<int>(y * kScale); py < (y + h) * kScale; ++py)
      for (int pxl = static_cast<int>(x * kScale); pxl < (x + w) * kScale; ++pxl) px_.Blend(pxl, py, c, alpha);
  }
  void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, Rgba c, float alpha) {
    auto edge = [](float ax, float ay, float bx, float by, float px, float py) {
      // The sign tells on which side of the line a–b the point p lies.
      return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    for (int py = 0; py < px_.height(); ++py)
      for (int pxl = 0; pxl < px_.width(); ++pxl) {
        // The corners are in virtual units, so the window pixel is converted before testing. Only
        // window pixels are visited, which lets the corners lie far off screen.
        const float vx = (pxl + 0.5f) / kScale, vy = (py + 0.5f) / kScale;
        const float a = edge(x1, y1, x2, y2, vx, vy), b = edge(x2, y2, x3, y3, vx, vy), d = edge(x3, y3, x1, y1, vx, vy);
        // Accepting all signs alike in either direction makes the winding order of the corners
        // irrelevant; points on an edge count as inside.
        if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) px_.Blend(pxl, py, c, alpha);
      }
  }
  // Scenes return this by value, so the picture is copied out before their local Screen is
  // destroyed.
  Canvas& pixels() { return px_; }

 private:
  Canvas px_;
};

// The framework's text font and its advance table.
class TextFont {
 public:
  static constexpr char kEscape = '\x1b';

  explicit TextFont(const Canvas& sheet) : sheet_(sheet) {}

  // Width in virtual units at size 1. Characters outside the printable ASCII range take no room.
  static int Advance(int ch) {
    if (ch == ' ') return 24;
    switch (ch) {
      case '!': case '\'': case ',': case '.': case ':': case ';': case '`': case 'l': case '|': return 9;
      case 'i': return 11;
      case '(': case ')': case '[': case ']': return 15;
      case '"': return 17;
      case 'j': case '{': case '}': return 18;
      case '*': return 23;
      default: return ch >= 33 && ch <= 126 ? 22 : 0;
    }
  }

  // Text with rotation 0; kEscape followed by a code letter stands for the icon escape
  // (keyboard style).
  void Draw(Screen& s, float x, float y, const std::string& text, int alignX, int alignY, float size,
            Rgba tint = {255, 255, 255, 255}, float alpha = 1) const {
    // The added leading space puts the centre of the first real glyph 24 × size to the right of
    // the starting pen position.
    const std::string t = " " + text;
    int w = 0;
    // Stops before the last character: images are drawn about their centres, so the width runs
    // from the centre of the leading space to that of the last glyph. "250" at size 1 measures 24
    // + 22 + 22 = 68.
    for (size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i] == kEscape) {
        w = static_cast<int>(w + 30 * size);
        ++i;
      } else {
        // The sum is cut to an integer after every character, not once at the end: "250" at size
        // 0.35 goes 8, 15, 22, where the exact sum is 23.8.
        w = static_cast<int>(w + Advance(t[i]) * size);
      }
    }
    // alignX 0 starts at x, 1 centres on it.
    float pen = x - 0.5f * alignX * w;
    // alignY 1 puts the glyph centres on y, while 0 moves them down by half the 44-unit line,
    // making y the top edge. At y = 16 and size 0.5 that gives 27.
    const float py = y - (alignY - 1) * 0.5f * 44 * size;
    for (size_t i = 0; i < t.size(); ++i) {
      int frame = t[i] - 32, adv = Advance(t[i]);
      if (t[i] == kEscape && i + 1 < t.size()) {
        // Skips the code letter so that it is not drawn as text as well. The icons sit in the font
        // sheet itself: 'J' gives 96 + 16 = frame 112.
        frame = IconFrame(t[++i]) + 16;
        adv = 56;
      }
      // Frame 0, the space, is not drawn, nor are control characters, whose frame is negative; the
      // pen still moves by their advance.
      if (frame >= 1 && frame <= 127) s.Image(FrameOf(sheet_, 64, 64, frame), pen, py, size, size, 0, tint, alpha);
      pen += adv * size;
    }
  }

 private:
  static int IconFrame(char code) {
    static const std::map<char, int> kBase = {{'A', 107}, {'D', 108}, {'E', 103}, {'F', 104}, {'I', 99},
                                              {'J', 96},  {'K', 97},  {'L', 98},  {'O', 101}, {'Q', 102},
                                              {'S', 106}, {'U', 100}, {'W', 105}};
    const auto it = kBase.find(code);
    return it == kBase.end() ? code : it->second;
  }
  // Held by reference, so the sheet must outlive the font object.
  const Canvas& sheet_;
};

// The runtime's linear congruential generator, as the glitch overlay uses it.
struct Lcg {
  uint32_t state;
  float Next() {
    // Relies on unsigned arithmetic wrapping at 32 bits.
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, so the result stays below 1 and cannot round up to
    // it. The frame and cell ranges in the overlay depend on that.
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

struct Sheets {
  Canvas font, gfx[4], glitch[4], icons, logo, parts;
};

// Queue position decides the sheet variant: ten records per variant in turn.
struct Queue {
  int count = 0;
  int shift = 1;
  // Counts one record per call, so call it exactly once for each image drawn. With shift 1 the
  // first ten calls give variant 1, the next ten 2, then 3, then 0.
  int Variant() { return ((count++ + 10 * shift) / 10) % 4; }
};

void GlitchOverlay(Screen& s, const Sheets& sh, Queue& q, uint32_t seed) {
  Lcg rng{seed};
  for (int k = 0; k < 4; ++k) {
    // Each of the four layers gets its own generator, seeded from the outer one.
    Lcg tiles{static_cast<uint32_t>(rng.Next() * 37171648.0f)};
    for (int i = 0; i < 101; ++i) {
      // Four numbers are drawn per tile in a fixed order: width, frame, row, column. Reordering
      // these lines changes the whole pattern. The width factor is 0.5, 1, 1.5 or 2.
      const float sx = 0.5f * (std::floor(3.99f * tiles.Next()) + 1);
      const int frame = static_cast<int>(48.99f * tiles.Next());
      // On a grid of 16 units, rows run from -8 to 45 and columns from -8 to 58, so tiles also
      // land beyond the edges of the screen.
      const int row = static_cast<int>(std::floor((Screen::kH / 16 + 16.99f) * tiles.Next() - 8));
      const int col = static_cast<int>(std::floor((Screen::kW / 16 + 16.99f) * tiles.Next() - 8));
      s.Image(FrameOf(sh.glitch[q.Variant()], 36, 36, frame), 16.0f * col, 16.0f * row, sx, 0.5f, 0, {255, 255, 255, 255}, 0.5f);
    }
  }
}

void Sprite(Screen& s, const Sheets& sh, Queue& q, int cellX, int cellY, int frame) {
  // Cells are 32 units apart and the cell position is the image centre, so cell (4, 3) is centred
  // at (128, 96) and 36-unit frames overlap their neighbours by 4.
  s.Image(FrameOf(sh.gfx[q.Variant()], 36, 36, frame), 32.0f * cellX, 32.0f * cellY);
}

void Hud(Screen& s, const TextFont& f, const std::string& instruction, int seconds, int score) {
  f.Draw(s, Screen::kW - 48, 48, std::to_string(seconds), 1, 1, 1);
  f.Draw(s, 48, 16, instruction, 0, 0, 0.5f);
  f.Draw(s, Screen::kW / 2, 16, std::to_string(score), 1, 1, 0.75f, {100, 255, 100, 255}, 0.75f);
  f.Draw(s, Screen::kW / 2 + 128, 24, "250", 1, 1, 0.35f);
  f.Draw(s, Screen::kW / 2 + 128, 8, "3rd", 1, 1, 0.35f, {255, 180, 100, 255}, 0.75f);
}

Canvas GoHomeScene(const Sheets& sh) {
  Screen s({0, 90, 0, 255});
  TextFont font(sh.font);
  Queue q;
  // Goes first for two reasons: it lies beneath everything else, and it uses up 404 queue records.
  // The sprites therefore start at (404 + 10) / 10 % 4 = variant 1, and change to variant 2 after
  // six of them.
  GlitchOverlay(s, sh, q, 1234);
  const int floorRow = Screen::kH / 32 - 1;
  static constexpr int kThings[][2] = {{4, 3}, {7, 9}, {11, 1}, {14, 12}, {17, 6}, {19, 15}, {21, 4}, {9, 18}, {13, 18}};
  // floorRow is 18 - 1 = 17, so only the two things in row 18 get frame 7.
  for (const auto& t : kThings) Sprite(s, sh, q, t[0], t[1], t[1] >= floorRow ? 7 : 4);
  Sprite(s, sh, q, 6, floorRow, 0);
  Sprite(s, sh, q, Screen::kW / 32 - 1, floorRow, 11);
  Hud(s, font, "Go Home", 7, 1420);
  return s.pixels();
}

Canvas FindTheGemScene(const Sheets& sh) {
  Screen s({0, 0, 90, 255});
  TextFont font(sh.font);
  Queue q;
  // Must be set before the overlay, which already draws its variants from the queue. This scene
  // starts at variant 2.
  q.shift = 2;
  GlitchOverlay(s, sh, q, 98765);
  const int m = Screen::kH / 32;
  for (int x = 8; x <= 17; ++x)
    for (int y = 2; y <= m - 2; ++y) {
      int frame = 25;
      if (y == 9 && x >= 9 && x <= 12) frame = 22;  // uncovered arrows pointing right
      if (x == 12 && y >= 10 && y <= 13) frame = 21;
      if (x == 13 && y == 9) frame = 6;
      Sprite(s, sh, q, x, y, frame);
    }
  // Drawn after the grid so that it covers frame 6 in the same cell.
  Sprite(s, sh, q, 13, 9, 1);
  Hud(s, font, "Find the Gem", 3, 2960);
  font.Draw(s, Screen::kW / 2, Screen::kH / 2 - 80, "Find the Gem", 1, 1, 1.5f);
  return s.pixels();
}

Canvas MenuScene(const Sheets& sh) {
  Screen s({0, 0, 128, 255});
  TextFont font(sh.font);
  Queue q;
  GlitchOverlay(s, sh, q, 4242);
  const float W = Screen::kW, H = Screen::kH;
  // The two triangles meet along a diagonal, one filling the lower left and the other the upper
  // right. All corners are off screen, so only the diagonal shows as an edge, and at 0.75 the
  // overlay still shines through.
  s.Triangle(-124, -128, W + 132, H + 128, -124, H + 128, {100, 100, 0, 255}, 0.75f);
  s.Triangle(-128, -128, W + 132, -128, W + 132, H + 128, {100, 50, 0, 255}, 0.75f);
  s.Image(sh.logo, W / 2, 128, 0.4f, 0.4f);
  s.Image(FrameOf(sh.icons, 128, 128, 10), W - 64, 48);
  static const char* kRows[] = {"Start Game", "Name - Player", "Options", "Credits", "Quit"};
  for (int i = 0; i < 5; ++i)
    font.Draw(s, W * 0.25f, H - 200 + 40 * i, (i == 0 ? "> " : "") + std::string(kRows[i]), 0, 1, 0.75f);
  return s.pixels();
}

// Every glyph and icon at the sizes the game uses, to judge spacing and legibility.
Canvas TextSample(const Sheets& sh) {
  Screen s({0, 0, 90, 255});
  TextFont font(sh.font);
  Queue q;
  GlitchOverlay(s, sh, q, 777);
  font.Draw(s, 24, 40, "Skarnel - Get Gems! Flap Across", 0, 1, 1.5f);
  font.Draw(s, 24, 110, "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", 0, 1, 1);
  font.Draw(s, 24, 160, "abcdefghijklmnopqrstuvwxyz illicit jiffy", 0, 1, 1);
  font.Draw(s, 24, 210, "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 0, 1, 1);
  font.Draw(s, 24, 260, "Har&&&&*$  GOTO 140 ' Find the Gem", 0, 1, 1, {255, 255, 100, 255});
  font.Draw(s, 24, 310, "Size 0.5: Invert Y - Left Stick  Screenshot Mode [F2]  Plays : 12", 0, 1, 0.5f);
  // The literals are split where A, D, E or F follows the escape: a \x sequence takes in every hex
  // digit after it, so "\x1bA" would be read as one character.
  font.Draw(s, 24, 340, "Press \x1bJ to jump, \x1bW \x1b" "A \x1bS \x1b" "D to move, \x1bQ for the menu", 0, 1, 0.5f);
  font.Draw(s, 24, 390, "Press \x1bJ or \x1bK  \x1b" "F  \x1b" "E  \x1bU \x1bO", 0, 1, 1);
  const Canvas fontFrame = sh.font;
  for (int i = 0; i < 15; ++i) {
    s.Image(FrameOf(fontFrame, 64, 64, 96 + i), 40 + 48 * i, 460, 0.5f, 0.5f);
    s.Image(FrameOf(fontFrame, 64, 64, 112 + i), 40 + 48 * i, 520, 0.5f, 0.5f);
  }
  return s.pixels();
}

// The sound effects as waveforms, one strip each, with their peak level.
Canvas SoundStrips() {
  const std::vector<SoundEffect> fx = MakeSoundEffects();
  const int stripH = 60;
  Canvas out(1000, static_cast<int>(fx.size()) * (stripH + 8) + 8, Rgba{12, 12, 18, 255});
  for (size_t k = 0; k < fx.size(); ++k) {
    const int top = 8 + static_cast<int>(k) * (stripH + 8);
    out.FillRect(200, top, 790, stripH, Rgba{28, 26, 44, 255});
    const std::vector<float>& smp = fx[k].samples;
    float peak = 0;
    for (float v : smp) peak = std::max(peak, std::fabs(v));
    // 1 s across the strip.
    for (int x = 0; x < 790; ++x) {
      // Column x covers samples a up to but not including b, and b is the a of the next column, so
      // none is skipped or counted twice: column 0 takes 0–54, column 1 takes 55–110. Multiplying
      // before dividing keeps this exact.
      const size_t a = static_cast<size_t>(x) * 44100 / 790, b = static_cast<size_t>(x + 1) * 44100 / 790;
      // Starting both at 0 keeps each bar touching the centre line, also past the end of a short
      // sound.
      float lo = 0, hi = 0;
      for (size_t i = a; i < b && i < smp.size(); ++i) lo = std::min(lo, smp[i]), hi = std::max(hi, smp[i]);
      // Rows count downwards, so the highest sample gives the upper end. A range of -0.5 to 0.5
      // runs from top + 15 to top + 45.
      const int y0 = top + stripH / 2 - static_cast<int>(hi * stripH / 2), y1 = top + stripH / 2 - static_cast<int>(lo * stripH / 2);
      out.FillRect(200 + x, y0, 1, std::max(1, y1 - y0), Rgba{90, 230, 255, 255});
    }
    DrawText(out, 8, top + 8, fs::path(fx[k].path).filename().string(), 2, kWhite);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2fs %.0f%%", smp.size() / 44100.0, peak * 100);
    DrawText(out, 8, top + 34, buf, 2, Rgba{255, 220, 90, 255});
  }
  return out;
}

}  // namespace

bool WritePreview(const std::string& dataDir, const std::string& outDir) {
  std::error_code ec;
  // With an error_code argument this reports failure through ec instead of throwing.
  fs::create_directories(outDir, ec);
  for (const SheetFile& s : kSheets)
    if (!ContactSheet(dataDir, outDir, s)) return false;

  Sheets sh;
  bool ok = LoadPng((fs::path(dataDir) / "common/bandwidth.png").string(), sh.font) &&
            LoadPng((fs::path(dataDir) / "common/icons.png").string(), sh.icons) &&
            LoadPng((fs::path(dataDir) / "518/logo.png").string(), sh.logo);
  // Testing ok in the condition stops the loading at the first failure.
  for (int v = 0; v < 4 && ok; ++v)
    ok = LoadPng((fs::path(dataDir) / ("518/gfx" + std::to_string(v) + ".png")).string(), sh.gfx[v]) &&
         LoadPng((fs::path(dataDir) / ("518/glitch" + std::to_string(v) + ".png")).string(), sh.glitch[v]);
  if (!ok) return false;
  // All five pictures are rendered here, before the first is written. The sound strips come
  // straight from MakeSoundEffects, not from the data directory.
  const std::pair<const char*, Canvas> mockups[] = {
      {"mockup_go_home.png", GoHomeScene(sh)},
      {"mockup_find_the_gem.png", FindTheGemScene(sh)},
      {"mockup_menu.png", MenuScene(sh)},
      {"mockup_text.png", TextSample(sh)},
      {"sounds.png", SoundStrips()},
  };
  for (const auto& [name, pic] : mockups)
    if (!pic.WritePng((fs::path(outDir) / name).string())) return false;
  std::printf("skarnel-datagen: contact sheets written to %s\n", outDir.c_str());
  return true;
}

}  // namespace datagen
