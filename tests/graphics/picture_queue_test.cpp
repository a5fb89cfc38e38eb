// Pictures spread over many updates: a texture uploaded in bands of rows holds exactly
// what one whole upload gives (for every pixel depth, after a window re-creation, and
// when drawn before its bands are done), and the background queue hands pictures back
// in order, premultiplied like a direct load, a missing one as null, their textures
// (made on the host's OpenGL worker) reading back whole in the game's context, the
// surfaces surviving a full collection while they wait.
#include "tests/graphics/gl_fixture.h"

#include <sched.h>

#include <vector>

#include "graphics/picture_queue.h"
#include "runtime/gc.h"

namespace {

// The level-0 texture of `surface` as bytes of its own format, rows of its own width.
std::vector<unsigned char> TextureBytes(gxtkSurface* surface) {
  surface->Bind();
  GLint texWidth = 0, texHeight = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texWidth);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texHeight);
  const size_t depth = static_cast<size_t>(surface->m_depth);
  std::vector<unsigned char> whole(static_cast<size_t>(texWidth) * texHeight * depth);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, static_cast<GLenum>(surface->m_format), GL_UNSIGNED_BYTE, whole.data());
  std::vector<unsigned char> picture;
  for (int y = 0; y < surface->m_height; ++y) {
    const unsigned char* row = &whole[static_cast<size_t>(y) * texWidth * depth];
    picture.insert(picture.end(), row, row + static_cast<size_t>(surface->m_width) * depth);
  }
  return picture;
}

// A surface holding a w x h pattern of `depth` bytes per pixel (no premultiplying).
gxtkSurface* Pattern(int w, int h, int depth) {
  const size_t n = static_cast<size_t>(w) * h * depth;
  auto* data = static_cast<unsigned char*>(std::malloc(n));
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<unsigned char>(i * 7 + i / 13);
  auto* surface = new gxtkSurface();
  surface->SetPremultipliedData(data, w, h, depth);
  return surface;
}

using Bands = WindowGraphics;

TEST_F(Bands, BandedUploadReadsBackLikeOneUpload) {
  struct Case {
    int width, height, depth;
    int bandBytes;  // per UploadStep
    int steps;      // expected calls until done
  };
  const Case cases[] = {
      {37, 23, 4, 37 * 4 * 5, 5},  // five rows a band, the last band two rows
      {13, 9, 3, 1, 9},            // rows of 39 bytes, unaligned; a band is at least one row
      {8, 8, 2, 1 << 20, 1},       // all in one band
      {5, 4, 1, 10, 2},            // two rows a band
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.depth);
    gc_root<gxtkSurface> whole = Pattern(c.width, c.height, c.depth);
    gc_root<gxtkSurface> banded = Pattern(c.width, c.height, c.depth);
    whole->Bind();
    int steps = 0;
    while (!banded->UploadStep(c.bandBytes) && steps < 1000) ++steps;
    EXPECT_EQ(steps + 1, c.steps);
    const std::vector<unsigned char> want(whole->m_data, whole->m_data + c.width * c.height * c.depth);
    EXPECT_EQ(TextureBytes(whole.get()), want);
    EXPECT_EQ(TextureBytes(banded.get()), want);
    EXPECT_EQ(banded->m_uScale, whole->m_uScale);
    EXPECT_EQ(banded->m_vScale, whole->m_vScale);
  }
}

TEST_F(Bands, DrawnEarlyOrUnderANewContextTheTextureIsWhole) {
  gc_root<gxtkSurface> surface = Pattern(16, 12, 4);
  const std::vector<unsigned char> want(surface->m_data, surface->m_data + 16 * 12 * 4);
  ASSERT_FALSE(surface->UploadStep(16 * 4 * 3));  // three of twelve rows
  EXPECT_EQ(TextureBytes(surface.get()), want);   // Bind sends the rest at once
  EXPECT_TRUE(surface->UploadStep(16 * 4 * 3));   // nothing left

  host->SetDeviceWindow(kSize, kSize, VoGlfwGame::kFirstFlags);  // new window, new context
  int steps = 1;
  while (!surface->UploadStep(16 * 4 * 3) && steps < 100) ++steps;
  EXPECT_EQ(steps, 4);  // started again from the top under the new context
  EXPECT_EQ(surface->m_seq, glfwGraphicsSeq);
  EXPECT_EQ(TextureBytes(surface.get()), want);
}

// A surface whose bytes live in its texture only: freed once the texture is whole, read
// back from the old context when the window is replaced, uploaded under the new one and
// freed again; a write into it keeps the rest of the picture. Every depth, with rows
// that are not a multiple of four bytes long.
TEST_F(Bands, PixelsKeptInTheTextureSurviveANewContextAndAWrite) {
  for (int depth : {1, 2, 3, 4}) {
    SCOPED_TRACE(depth);
    gc_root<gxtkSurface> surface = Pattern(13, 7, depth);
    std::vector<unsigned char> want(surface->m_data, surface->m_data + 13 * 7 * depth);
    surface->KeepPixelsInTexture();
    EXPECT_NE(surface->m_data, nullptr);  // no texture yet
    surface->Bind();
    EXPECT_EQ(surface->m_data, nullptr);
    EXPECT_EQ(TextureBytes(surface.get()), want);

    host->SetDeviceWindow(kSize, kSize, VoGlfwGame::kFirstFlags);  // new window, new context
    ASSERT_NE(surface->m_data, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(surface->m_data, surface->m_data + want.size()), want);
    EXPECT_EQ(TextureBytes(surface.get()), want);
    EXPECT_EQ(surface->m_data, nullptr);

    if (depth == 4) {
      const int red = static_cast<int>(0xffff0000u);
      surface->SetSubData(2, 3, 1, 1, &red, 1);
      const size_t at = (3 * 13 + 2) * 4;
      want[at] = 255, want[at + 1] = 0, want[at + 2] = 0, want[at + 3] = 255;
      EXPECT_EQ(TextureBytes(surface.get()), want);
    }
  }
}

TEST_F(Bands, QueuedPicturesComeBackInOrderWithWholeTextures) {
  auto fill = [](int x, int y) {
    return Rgba{static_cast<unsigned char>(x), static_cast<unsigned char>(y), 200, static_cast<unsigned char>(x + y)};
  };
  // 640 000 bytes: more than one band.
  const std::string big = pictures.Png("big.png", 400, 400, fill);
  const std::string small = pictures.Png("small.png", 3, 2, fill);
  vo_graphics_ClearPictures();
  vo_graphics_QueuePicture(String(big.c_str()), 7);
  vo_graphics_QueuePicture(String(pictures.file("missing.png").c_str()), 8);
  vo_graphics_QueuePicture(String(small.c_str()), 9);
  EXPECT_EQ(vo_graphics_PicturesPending(), 3);

  std::vector<int> tags;
  std::vector<gc_root<gxtkSurface>> got(3);
  // The decoding thread's pace is its own: wait for the outcome, with a generous bound.
  for (long spins = 0; vo_graphics_PicturesPending() > 0 && spins < 50'000'000; ++spins) {
    vo_graphics_PicturesStep();
    gc_collect_full();  // waiting surfaces are roots
    int tag = 0;
    gxtkSurface* surface = nullptr;
    while (vo_graphics_TakePicture(&tag, &surface)) {
      got[tags.size()] = surface;
      tags.push_back(tag);
    }
    sched_yield();
  }
  ASSERT_EQ(tags, (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(got[1].get(), nullptr);
  for (int i : {0, 2}) {
    ASSERT_NE(got[i].get(), nullptr);
    gc_root<gxtkSurface> direct = device->LoadSurface(String((i == 0 ? big : small).c_str()));
    ASSERT_NE(direct.get(), nullptr);
    const size_t n = static_cast<size_t>(direct->m_width) * direct->m_height * 4;
    ASSERT_EQ(got[i]->m_width, direct->m_width);
    ASSERT_EQ(got[i]->m_height, direct->m_height);
    const std::vector<unsigned char> want(direct->m_data, direct->m_data + n);
    EXPECT_EQ(got[i]->m_data, nullptr);            // the texture holds the only copy
    EXPECT_EQ(TextureBytes(got[i].get()), want);  // premultiplied once
  }
  EXPECT_FALSE(vo_graphics_TakePicture(nullptr, nullptr));
}

}  // namespace
