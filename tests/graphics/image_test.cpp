// Image frame layout from generated pictures (strips, grids, border flags, centre
// handle, the full-frame flag) as one table, the two layout errors that end the
// program, and the context's font selection.
#include "tests/graphics/gl_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <utility>

namespace {

using Images = WindowlessGraphics;

// Loads generated pictures without a window and checks the frames, size, handle and flags left on
// each image, then the errors that end the process and the choice of font. The layout cases share
// one table and one loop, which picks the strip or the grid loader by the case's grid field. Cases
// that must end the process run in a child through RuntimeErrorChild, so the test program itself
// carries on.
TEST_F(Images, FrameLayoutFollowsLoaderAndFlags) {
  struct Case {
    const char* name;
    int picW, picH;
    bool grid;  // LoadImage2 with frameW x frameH, else a strip LoadImage
    int frameW, frameH, count, flags;
    std::vector<std::pair<int, int>> frames;  // leading frames expected
    int width, height;
    float handleX, handleY;
    int resultFlags;
  };
  // A strip's frame width is the picture width divided by the count: 960 / 96 = 10. A horizontal
  // border then takes one pixel from each side, so frame i starts at 10 * i + 1 and is 8 wide.
  // Grids fill row by row. The centre handle is half the size left after the border: 40 / 2 - 2 =
  // 18 gives 9. The full-frame flag appears only where a single frame covers the whole picture.
  const Case cases[] = {
      {"strip of 96, horizontal border", 960, 30, false, 0, 0, 96, kImageXPadding,
       {{1, 0}, {11, 0}, {21, 0}, {31, 0}}, 8, 30, 0, 0, kImageXPadding},
      {"one frame, whole picture", 64, 64, false, 0, 0, 1, 0, {{0, 0}}, 64, 64, 0, 0, kImageFullFrame},
      {"one frame with a border is not full", 64, 64, false, 0, 0, 1, kImageXPadding, {{1, 0}}, 62, 64, 0, 0,
       kImageXPadding},
      {"grid 32x32 on 64x128", 64, 128, true, 32, 32, 6, 0,
       {{0, 0}, {32, 0}, {0, 32}, {32, 32}, {0, 64}, {32, 64}}, 32, 32, 0, 0, 0},
      {"grid, vertical border", 64, 128, true, 32, 32, 2, kImageYPadding, {{0, 1}, {32, 1}}, 32, 30, 0, 0,
       kImageYPadding},
      {"centre handle after the flag is removed", 31, 20, true, 31, 20, 1, kImageMidHandle, {{0, 0}}, 31, 20,
       15.5f, 10, kImageFullFrame},
      {"centre handle uses the bordered size", 40, 20, false, 0, 0, 2, kImageMidHandle | kImageXPadding,
       {{1, 0}, {21, 0}}, 18, 20, 9, 10, kImageXPadding},
      {"no frames", 32, 32, true, 32, 32, 0, 0, {}, 32, 32, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same file, so the expectations rely on every load reading the
    // picture again.
    const std::string path = pictures.SolidPng("p.png", c.picW, c.picH, Rgba{1, 2, 3, 255});
    const String name(path.c_str());
    c_Image* image = c.grid ? vo_graphics_LoadImage2(name, c.frameW, c.frameH, c.count, c.flags)
                            : vo_graphics_LoadImage(name, c.count, c.flags);
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->m_frames.Length(), c.count) << c.name;
    // Only the listed leading frames are compared; the strip lists 4 of its 96.
    for (size_t i = 0; i < c.frames.size(); ++i) {
      EXPECT_EQ(image->m_frames[static_cast<int>(i)]->m_x, c.frames[i].first) << c.name << " frame " << i;
      EXPECT_EQ(image->m_frames[static_cast<int>(i)]->m_y, c.frames[i].second) << c.name << " frame " << i;
    }
    EXPECT_EQ(image->m_width, c.width) << c.name;
    EXPECT_EQ(image->m_height, c.height) << c.name;
    EXPECT_EQ(image->m_handleX, c.handleX) << c.name;
    EXPECT_EQ(image->m_handleY, c.handleY) << c.name;
    EXPECT_EQ(image->m_flags, c.resultFlags) << c.name;
  }
  // The strip's last glyph sits at 10 * 95 + 1.
  const std::string strip = pictures.SolidPng("s.png", 960, 30, Rgba{1, 2, 3, 255});
  EXPECT_EQ(vo_graphics_LoadImage(String(strip.c_str()), 96, kImageXPadding)->m_frames[95]->m_x, 951);
}

// A runtime error prints its message on standard output and ends the process with -1;
// the debugger stop must find standard input at its end.
void RuntimeErrorChild(const std::function<void()>& f) {
  // At end of file a read returns at once, so the debugger stop cannot wait for input.
  std::freopen("/dev/null", "r", stdin);
  // EXPECT_EXIT matches its pattern against standard error only, so standard output is pointed
  // there.
  dup2(2, 1);
  f();
}

TEST_F(Images, FramesOutsideTheSurfaceEndTheProgram) {
  const std::string path = pictures.SolidPng("g.png", 64, 128, Rgba{1, 2, 3, 255});
  const String name(path.c_str());
  // Eight 32x32 frames fit a 64x128 picture; the ninth does not.
  ASSERT_NE(vo_graphics_LoadImage2(name, 32, 32, 8, 0), nullptr);
  // Two columns by four rows are used up, so the ninth frame would start at y = 128, below the
  // picture. The exit status keeps the low eight bits, which turns -1 into 255.
  EXPECT_EXIT(RuntimeErrorChild([&] { vo_graphics_LoadImage2(name, 32, 32, 9, 0); }),
              ::testing::ExitedWithCode(255), "Lumo Runtime Error : Image frame outside surface");
  // Here even the first frame fails, being 65 wide on a picture of 64.
  EXPECT_EXIT(RuntimeErrorChild([&] { vo_graphics_LoadImage2(name, 65, 10, 1, 0); }),
              ::testing::ExitedWithCode(255), "Image frame outside surface");
}

TEST_F(Images, InitialisingTwiceEndsTheProgram) {
  const std::string path = pictures.SolidPng("i.png", 8, 8, Rgba{1, 2, 3, 255});
  c_Image* image = vo_graphics_LoadImage(String(path.c_str()), 1, 0);
  ASSERT_NE(image, nullptr);
  // Loading has already initialised the image, so a second p_Init is refused even with the image's
  // own surface.
  EXPECT_EXIT(RuntimeErrorChild([&] { image->p_Init(image->m_surface, 2, 0); }), ::testing::ExitedWithCode(255),
              "Lumo Runtime Error : Image already initialized");
}

TEST_F(Images, SetFontSelectsTheBuiltInFontForNull) {
  const std::string path = pictures.SolidPng("f.png", 80, 10, Rgba{255, 255, 255, 255});
  c_Image* mine = vo_graphics_LoadImage(String(path.c_str()), 8, 0);
  ASSERT_NE(mine, nullptr);
  vo_graphics_SetFont(mine, 65);
  EXPECT_EQ(vo_graphics_context->m_font.get(), mine);
  EXPECT_EQ(vo_graphics_context->m_firstChar, 65);

  // Null means the built-in font, whatever first character is passed.
  vo_graphics_SetFont(nullptr, 65);
  // The 65 passed along with null is ignored in favour of 32, whether or not the font file exists.
  EXPECT_EQ(vo_graphics_context->m_firstChar, 32);
  EXPECT_EQ(vo_graphics_context->m_font.get(), vo_graphics_context->m_defaultFont.get());
  // The font file is looked for in the data directory beside the running program, and the checks
  // below depend on whether it is there.
  const bool installed =
      std::filesystem::exists(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "data" / kBuiltinFontPath);
  if (installed) {
    c_Image* font = vo_graphics_context->m_font;
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->m_frames.Length(), kBuiltinFontGlyphs);
    EXPECT_TRUE(font->m_flags & kImageXPadding);
    vo_graphics_SetFont(nullptr, 32);
    EXPECT_EQ(vo_graphics_context->m_font.get(), font);  // loaded once
  } else {
    // Without the file the font becomes null; the image selected earlier does not stay in use.
    EXPECT_EQ(vo_graphics_context->m_font.get(), nullptr);
  }
}

}  // namespace
