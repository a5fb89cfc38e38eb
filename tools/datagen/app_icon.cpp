// The application icon: master picture and its reductions (tools/datagen/app_icon.h).
#include "tools/datagen/app_icon.h"

#include <cstdio>
#include <filesystem>

#include "tools/datagen/sprites.h"

namespace datagen {

namespace {

constexpr int kMaster = 256;
constexpr int kHeroFrame = 1;       // the hero with its arms up
constexpr int kHeroScale = 6;       // 32-pixel art drawn 192 pixels tall
constexpr Rgba kTile{24, 20, 40};   // the tile behind the hero
constexpr Rgba kStripes[] = {{230, 72, 255, 150}, {72, 236, 255, 150}, {255, 64, 84, 150}};
constexpr int kCorner = 40;         // radius of the tile's rounded corners

bool InsideRoundedTile(int x, int y) {
  const int cx = x < kCorner ? kCorner : (x >= kMaster - kCorner ? kMaster - kCorner - 1 : x);
  const int cy = y < kCorner ? kCorner : (y >= kMaster - kCorner ? kMaster - kCorner - 1 : y);
  const int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= kCorner * kCorner;
}

Canvas MasterIcon() {
  Canvas icon(kMaster, kMaster);
  for (int y = 0; y < kMaster; ++y)
    for (int x = 0; x < kMaster; ++x)
      if (InsideRoundedTile(x, y)) icon.Set(x, y, kTile);
  // Three torn scan lines across the tile, as the glitches tear the game's picture.
  const int rows[] = {56, 132, 196};
  const int shifts[] = {-18, 26, -10};
  for (int i = 0; i < 3; ++i)
    for (int y = rows[i]; y < rows[i] + 10; ++y)
      for (int x = 0; x < kMaster; ++x)
        if (InsideRoundedTile(x, y) && InsideRoundedTile(x - shifts[i], y)) icon.Blend(x, y, kStripes[i]);
  const Canvas hero = MakeSpriteSheet().Frame(kHeroFrame).Crop(2, 2, kSpriteArt, kSpriteArt);
  const int offset = (kMaster - kSpriteArt * kHeroScale) / 2;
  icon.DrawScaled(hero, offset, offset, kHeroScale);
  return icon;
}

// Area average of the master over each target pixel, in premultiplied alpha so clear
// pixels add no colour at the edges.
Canvas Reduce(const Canvas& src, int size) {
  Canvas out(size, size);
  const int n = src.width();
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int x0 = x * n / size, x1 = (x + 1) * n / size;
      const int y0 = y * n / size, y1 = (y + 1) * n / size;
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const Rgba c = src.Get(sx, sy);
          r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
        }
      const double count = double(x1 - x0) * double(y1 - y0);
      if (a <= 0) continue;
      out.Set(x, y, Rgba(uint8_t(r / a + 0.5), uint8_t(g / a + 0.5), uint8_t(b / a + 0.5), uint8_t(a / count + 0.5)));
    }
  }
  return out;
}

}  // namespace

Canvas MakeAppIcon(int size) {
  const Canvas master = MasterIcon();
  return size == kMaster ? master : Reduce(master, size);
}

bool WriteAppIcons(const std::string& dir, const std::string& name) {
  const Canvas master = MasterIcon();
  for (int size : kIconSizes) {
    const std::string folder = dir + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = folder + "/" + name + ".png";
    const Canvas icon = size == kMaster ? master : Reduce(master, size);
    if (!icon.WritePng(path)) {
      std::fprintf(stderr, "skarnel-datagen: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace datagen
