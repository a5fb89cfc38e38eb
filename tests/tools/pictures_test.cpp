// The generated pictures, loaded as the game loads them: sizes and frame grids that the
// loader accepts, content in every frame the game draws, nothing on the frame borders,
// sprites that stand out on the microgame backgrounds and sheet variants that stay
// recognisable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/tools/data_files.h"

namespace datatest {
namespace {

// Frames of the sprite sheet that the microgames draw.
const std::vector<int> kSpriteFramesUsed = {0, 1, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                            19, 20, 21, 22, 23, 24, 25, 26};

std::vector<int> Range(int a, int b) {
  std::vector<int> v;
  for (int i = a; i <= b; ++i) v.push_back(i);
  return v;
}

struct PictureCase {
  const char* path;
  int frameW, frameH, frames;
  std::vector<int> used;  // frames that must show something
  int clearRing;          // pixels at each frame edge that must stay clear (0: opaque picture)
  int exactW = 0, exactH = 0;  // required picture size when the layout fixes it
};

const std::vector<PictureCase>& Pictures() {
  static const std::vector<PictureCase> cases = {
      {"518/gfx0.png", 36, 36, 49, kSpriteFramesUsed, 2},
      {"518/gfx1.png", 36, 36, 49, kSpriteFramesUsed, 2},
      {"518/gfx2.png", 36, 36, 49, kSpriteFramesUsed, 2},
      {"518/gfx3.png", 36, 36, 49, kSpriteFramesUsed, 2},
      {"518/glitch0.png", 36, 36, 49, Range(0, 48), 2},
      {"518/glitch1.png", 36, 36, 49, Range(0, 48), 2},
      {"518/glitch2.png", 36, 36, 49, Range(0, 48), 2},
      {"518/glitch3.png", 36, 36, 49, Range(0, 48), 2},
      {"common/part-shapefull.png", 32, 32, 16, Range(0, 15), 1},
      {"common/parts_shape.png", 32, 32, 16, Range(0, 15), 1},
      {"common/parts_smoke.png", 32, 32, 16, Range(0, 15), 1},
      {"common/parts_cluster.png", 32, 32, 16, Range(0, 15), 1},
      {"common/parts_stars.png", 32, 32, 16, Range(0, 15), 1},
      {"common/Buttons.png", 64, 64, 16, Range(0, 15), 1},
      {"common/icons.png", 128, 128, 16, {0, 1, 3, 6, 8, 9, 10, 11, 12, 13, 14}, 1},
      {"common/circle.png", 256, 256, 4, Range(0, 3), 1},
      {"common/options.png", 68, 68, 49, {0, 1, 2, 3, 4, 5, 47, 48}, 2},
      {"common/scoreboard.png", 256, 256, 1, {0}, 1, 256, 256},
      // Read both whole and as 32 × 32 tiles whose frame j + 32k is column j, row k.
      {"common/KELPLogo.png", 32, 32, 1024, {}, 0, 1024, 1024},
      {"common/KELPLogo.png", 1024, 1024, 1, {0}, 1, 1024, 1024},
      {"518/logo.png", 1024, 512, 1, {0}, 1, 1024, 512},
      {"518/menu.png", 1024, 1024, 4, Range(0, 3), 0},
  };
  return cases;
}

TEST(DataPictures, EveryFrameFitsTheLoaderAndUsedFramesShowSomething) {
  for (const PictureCase& c : Pictures()) {
    SCOPED_TRACE(c.path);
    const Picture p = LoadPicture(kData + c.path);
    ASSERT_TRUE(p.ok()) << "cannot decode";
    if (c.exactW) {
      EXPECT_EQ(p.width, c.exactW);
      EXPECT_EQ(p.height, c.exactH);
    }
    const std::vector<Rect> frames = FrameGrid(p, c.frameW, c.frameH, c.frames);
    ASSERT_EQ(static_cast<int>(frames.size()), c.frames) << "a frame lies outside the picture";
    for (int n : c.used) EXPECT_GE(Visible(p, frames[n]), 12) << "frame " << n << " is empty";
    if (c.clearRing) {
      for (int n = 0; n < c.frames; ++n) EXPECT_EQ(OnBorder(p, frames[n], c.clearRing), 0) << "frame " << n << " touches its border";
    } else if (c.frames > 1 && c.frameW > 32) {
      for (int n : c.used) EXPECT_EQ(Visible(p, frames[n], 255), c.frameW * c.frameH) << "frame " << n << " not opaque";
    }
  }
}

// Colour distance of a sprite pixel (composited at its alpha) from the background.
int Contrast(const Picture& p, int x, int y, const int bg[3]) {
  int rgb[3];
  p.Rgb(x, y, rgb);
  const int a = p.Alpha(x, y);
  int best = 0;
  for (int k = 0; k < 3; ++k) best = std::max(best, std::abs((rgb[k] * a + bg[k] * (255 - a)) / 255 - bg[k]));
  return best;
}

// Every coloured pixel of a sprite (the near-black outline aside, which only separates
// figures from each other) must differ clearly from each background a microgame uses.
TEST(DataPictures, SpritesStandOutOnTheMicrogameBackgrounds) {
  const Picture p = LoadPicture(kData + "518/gfx0.png");
  ASSERT_TRUE(p.ok());
  const std::vector<Rect> frames = FrameGrid(p, 36, 36, 49);
  ASSERT_EQ(frames.size(), 49u);
  const int backgrounds[][3] = {{0, 0, 0}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {0, 0, 128}};
  for (int n : kSpriteFramesUsed)
    for (const auto& bg : backgrounds) {
      int visible = 0, distinct = 0;
      for (int y = frames[n].y; y < frames[n].y + 36; ++y)
        for (int x = frames[n].x; x < frames[n].x + 36; ++x) {
          int rgb[3];
          p.Rgb(x, y, rgb);
          if (p.Alpha(x, y) < 128 || std::max({rgb[0], rgb[1], rgb[2]}) < 48) continue;
          ++visible;
          distinct += Contrast(p, x, y, bg) >= 70;
        }
      EXPECT_GE(distinct * 10, visible * 8) << "frame " << n << " on (" << bg[0] << "," << bg[1] << "," << bg[2] << ")";
    }
}

TEST(DataPictures, SheetVariantsFlickerButKeepTheFigure) {
  const Picture clean = LoadPicture(kData + "518/gfx0.png");
  ASSERT_TRUE(clean.ok());
  const std::vector<Rect> frames = FrameGrid(clean, 36, 36, 49);
  for (int v = 1; v <= 3; ++v) {
    const Picture var = LoadPicture(kData + "518/gfx" + std::to_string(v) + ".png");
    ASSERT_TRUE(var.ok());
    ASSERT_EQ(var.width, clean.width);
    ASSERT_EQ(var.height, clean.height);
    for (int n : kSpriteFramesUsed) {
      int both = 0, either = 0, changed = 0, visible = 0;
      for (int y = frames[n].y; y < frames[n].y + 36; ++y)
        for (int x = frames[n].x; x < frames[n].x + 36; ++x) {
          const bool a = clean.Alpha(x, y) >= 128, b = var.Alpha(x, y) >= 128;
          both += a && b;
          either += a || b;
          if (!a) continue;
          ++visible;
          int c0[3], c1[3];
          clean.Rgb(x, y, c0);
          var.Rgb(x, y, c1);
          changed += !b || std::abs(c0[0] - c1[0]) + std::abs(c0[1] - c1[1]) + std::abs(c0[2] - c1[2]) > 30;
        }
      SCOPED_TRACE("variant " + std::to_string(v) + " frame " + std::to_string(n));
      EXPECT_GE(both * 10, either * 7) << "silhouette lost";
      EXPECT_GE(changed * 100, visible * 5) << "too close to the clean sheet to flicker";
    }
  }
}

TEST(DataPictures, GlitchSheetVariantsDifferFromEachOther) {
  std::vector<Picture> sheets;
  for (int v = 0; v < 4; ++v) sheets.push_back(LoadPicture(kData + "518/glitch" + std::to_string(v) + ".png"));
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      ASSERT_EQ(sheets[a].px.size(), sheets[b].px.size());
      size_t diff = 0;
      for (size_t i = 0; i < sheets[a].px.size(); ++i) diff += sheets[a].px[i] != sheets[b].px[i];
      EXPECT_GT(diff, sheets[a].px.size() / 10) << "glitch" << a << " and glitch" << b;
    }
}

// The options background is drawn on a 64-pixel pitch: its 64 × 64 picture must join
// its neighbours without a visible seam, so the change across the joins (last column
// to first, last row to first) is no larger than the change between neighbouring
// columns and rows inside.
TEST(DataPictures, OptionsBackgroundTileRepeatsSeamlessly) {
  const Picture p = LoadPicture(kData + "common/options.png");
  ASSERT_TRUE(p.ok());
  const std::vector<Rect> frames = FrameGrid(p, 68, 68, 49);
  ASSERT_EQ(frames.size(), 49u);
  const Rect t{frames[48].x + 2, frames[48].y + 2, 64, 64};
  auto columnDiff = [&](int a, int b) {
    int d = 0;
    for (int y = 0; y < 64; ++y) d += std::abs(p.Alpha(t.x + a, t.y + y) - p.Alpha(t.x + b, t.y + y));
    return d;
  };
  auto rowDiff = [&](int a, int b) {
    int d = 0;
    for (int x = 0; x < 64; ++x) d += std::abs(p.Alpha(t.x + x, t.y + a) - p.Alpha(t.x + x, t.y + b));
    return d;
  };
  int innerCols = 0, innerRows = 0;
  for (int i = 0; i < 63; ++i) innerCols = std::max(innerCols, columnDiff(i, i + 1)), innerRows = std::max(innerRows, rowDiff(i, i + 1));
  EXPECT_LE(columnDiff(63, 0), innerCols);
  EXPECT_LE(rowDiff(63, 0), innerRows);
  EXPECT_GT(Visible(p, t, 1), 200);
}


// The credits draw the emblems at full size between lines of text at half size: the
// engine's 48 units below one line and 48 above the next, the game's 48 below the last
// line of its corner. Each must keep clear of the rows where those lines stand.
TEST(DataPictures, CreditEmblemsLeaveRoomForTheCornerTexts) {
  const Picture p = LoadPicture(kData + "common/icons.png");
  ASSERT_TRUE(p.ok());
  const std::vector<Rect> frames = FrameGrid(p, 128, 128, 16);
  ASSERT_EQ(frames.size(), 16u);
  struct Band {
    int frame, firstRow, lastRow;  // rows of the frame the emblem may use
  };
  for (const Band b : {Band{9, 32, 95}, Band{10, 34, 127}}) {
    SCOPED_TRACE(b.frame);
    const Rect f = frames[b.frame];
    EXPECT_EQ(Visible(p, Rect{f.x, f.y, 128, b.firstRow}), 0) << "ink above row " << b.firstRow;
    EXPECT_EQ(Visible(p, Rect{f.x, f.y + b.lastRow + 1, 128, 127 - b.lastRow}), 0) << "ink below row " << b.lastRow;
    EXPECT_GT(Visible(p, Rect{f.x, f.y + b.firstRow, 128, b.lastRow + 1 - b.firstRow}, 128), 2000);
  }
}

}  // namespace
}  // namespace datatest
