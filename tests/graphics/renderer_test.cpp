// The renderer in a real window, checked by reading pixels back: where rectangles and
// points land, premultiplied colour under both blend modes, the scissor rectangle with
// its y flip, read-back layout, and images drawn plain, rotated and scaled.
#include "tests/graphics/gl_fixture.h"

#include <GL/gl.h>

namespace {

using Renderer = WindowGraphics;

TEST_F(Renderer, RectangleCoversExactlyItsPixelsInPremultipliedColour) {
  BeginFrame();
  vo_graphics_SetColor(200, 100, 50);
  vo_graphics_SetAlpha(0.5f);
  vo_graphics_DrawRect(10, 20, 30, 40);
  EndFrame();
  ReadBack();
  const uint32_t inside = Rgb(100, 50, 25);  // colour times alpha, over black
  for (auto [x, y] : {std::pair{10, 20}, {39, 20}, {10, 59}, {39, 59}, {25, 40}}) {
    EXPECT_TRUE(Near(At(x, y), inside)) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{9, 20}, {40, 20}, {10, 19}, {10, 60}, {0, 0}}) {
    EXPECT_EQ(At(x, y), 0u) << x << "," << y;
  }
}

TEST_F(Renderer, BlendModesCombinePremultipliedColour) {
  struct Case {
    const char* name;
    int bg;
    int blend;
    float alpha;
    uint32_t expected;
  };
  // Colour (200, 100, 50) drawn over a grey background.
  const Case cases[] = {
      {"normal, opaque", 50, kBlendAlpha, 1.0f, Rgb(200, 100, 50)},
      {"normal, half", 255, kBlendAlpha, 0.5f, Rgb(227, 177, 152)},  // 100 + 127.5, ...
      {"additive, opaque", 50, kBlendAdditive, 1.0f, Rgb(250, 150, 100)},
      {"additive, half", 50, kBlendAdditive, 0.5f, Rgb(150, 100, 75)},
  };
  for (const Case& c : cases) {
    BeginFrame(static_cast<float>(c.bg), static_cast<float>(c.bg), static_cast<float>(c.bg));
    vo_graphics_SetBlend(c.blend);
    vo_graphics_SetColor(200, 100, 50);
    vo_graphics_SetAlpha(c.alpha);
    vo_graphics_DrawRect(0, 0, kSize, kSize);
    EndFrame();
    ReadBack();
    EXPECT_TRUE(Near(At(30, 30), c.expected)) << c.name;
  }
}

TEST_F(Renderer, ScissorRectangleIsCountedFromTheTop) {
  BeginFrame();
  vo_graphics_SetScissor(10, 5, 20, 10);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  vo_graphics_DrawRect(0, 0, kSize, kSize);
  EndFrame();
  ReadBack();
  const uint32_t white = Rgb(255, 255, 255);
  for (auto [x, y] : {std::pair{10, 5}, {29, 5}, {10, 14}, {29, 14}}) EXPECT_EQ(At(x, y), white) << x << "," << y;
  for (auto [x, y] : {std::pair{9, 5}, {30, 5}, {10, 4}, {10, 15}, {10, 50}}) EXPECT_EQ(At(x, y), 0u) << x << "," << y;

  // The whole window switches the test off again.
  BeginFrame();
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  vo_graphics_SetScissor(0, 0, kSize, kSize);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EndFrame();
}

TEST_F(Renderer, PointLandsOnItsPixel) {
  BeginFrame();
  vo_graphics_SetColor(0, 255, 0);
  device->DrawPoint(10, 20);
  EndFrame();
  ReadBack();
  EXPECT_EQ(At(10, 20), Rgb(0, 255, 0));
  for (auto [x, y] : {std::pair{9, 20}, {11, 20}, {10, 19}, {10, 21}}) EXPECT_EQ(At(x, y), 0u) << x << "," << y;
}

TEST_F(Renderer, ReadPixelsHonoursOffsetAndPitch) {
  BeginFrame();
  vo_graphics_SetColor(255, 0, 0);
  vo_graphics_DrawRect(4, 6, 1, 1);
  vo_graphics_SetColor(0, 0, 255);
  vo_graphics_DrawRect(5, 7, 1, 1);
  EndFrame();
  Array<int> out(3 + 2 * 5);
  device->ReadPixels(out, 4, 6, 2, 2, 3, 5);
  EXPECT_EQ(static_cast<uint32_t>(out[3]), 0xffff0000u);      // (4, 6): row 0
  EXPECT_EQ(static_cast<uint32_t>(out[3 + 5 + 1]), 0xff0000ffu);  // (5, 7): row 1
  EXPECT_EQ(static_cast<uint32_t>(out[3 + 1]), 0xff000000u);
  EXPECT_EQ(out[0], 0);  // before the offset: untouched
  // A rectangle that does not fit the array is not read at all.
  Array<int> small(3);
  small[0] = 7;
  device->ReadPixels(small, 0, 0, 2, 2, 0, 2);
  EXPECT_EQ(small[0], 7);
}

// A picture whose every pixel differs, so any misplaced texel shows.
class ImageDrawing : public WindowGraphics {
 protected:
  void SetUp() override {
    WindowGraphics::SetUp();
    const std::string path = pictures.Png("grad.png", 12, 8, [](int x, int y) {
      return Rgba{static_cast<unsigned char>(20 * x + 10), static_cast<unsigned char>(30 * y + 5), 200, 255};
    });
    image = vo_graphics_LoadImage(String(path.c_str()), 1, kImageMidHandle);
    ASSERT_NE(image, nullptr);
  }
  std::vector<int> Frame(bool rotated) {
    BeginFrame();
    if (rotated) {
      vo_graphics_DrawImage2(image, 30, 25, 0, 1, 1, 0);
    } else {
      vo_graphics_DrawImage(image, 30, 25, 0);
    }
    EndFrame();
    ReadBack();
    return std::vector<int>(pixels.begin(), pixels.end());
  }
  c_Image* image = nullptr;
};

TEST_F(ImageDrawing, PlainAndUnrotatedImagesDrawTheSamePixels) {
  const std::vector<int> plain = Frame(false);
  ReadBack();
  // The handle (6, 4) lands on (30, 25): texel (0, 0) is at (24, 21).
  EXPECT_EQ(At(24, 21), Rgb(10, 5, 200));
  EXPECT_EQ(At(35, 28), Rgb(230, 215, 200));
  EXPECT_EQ(At(23, 21), 0u);
  EXPECT_EQ(Frame(true), plain);
}

TEST_F(ImageDrawing, PositiveRotationTurnsCounterClockwiseOnScreen) {
  // A bar 16 wide and 2 high with its handle at its left end.
  const std::string path = pictures.SolidPng("bar.png", 16, 2, Rgba{255, 0, 0, 255});
  c_Image* bar = vo_graphics_LoadImage(String(path.c_str()), 1, 0);
  ASSERT_NE(bar, nullptr);
  bar->p_SetHandle(0, 1);
  BeginFrame();
  vo_graphics_DrawImage2(bar, 32, 32, 90, 1, 1, 0);
  EndFrame();
  ReadBack();
  // Turned a quarter counter-clockwise the bar points up from the handle.
  const uint32_t red = Rgb(255, 0, 0);
  EXPECT_EQ(At(32, 22), red);
  EXPECT_EQ(At(31, 20), red);
  EXPECT_EQ(At(32, 42), 0u);  // not down
  EXPECT_EQ(At(42, 32), 0u);  // not right any more

  // Scaling by 2 about the handle doubles the length.
  BeginFrame();
  vo_graphics_DrawImage2(bar, 32, 32, 90, 2, 1, 0);
  EndFrame();
  ReadBack();
  EXPECT_EQ(At(32, 4), red);
  EXPECT_EQ(At(32, 34), 0u);
}

}  // namespace
