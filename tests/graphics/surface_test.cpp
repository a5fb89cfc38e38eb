// Surfaces and textures: premultiplication at load, no texture before any context,
// textures rebuilt from the kept bytes after the window is re-created, pixel writes,
// discarding, and picture files that are missing, truncated, corrupt or hostile.
#include "tests/graphics/gl_fixture.h"

#include <fstream>
#include <iterator>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

using Surfaces = WindowlessGraphics;

TEST_F(Surfaces, PixelsArePremultipliedOnceAtLoad) {
  const std::string rgba = pictures.SolidPng("rgba.png", 2, 2, Rgba{200, 50, 255, 128});
  gxtkSurface* s = device->LoadSurface(String(rgba.c_str()));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_depth, 4);
  EXPECT_EQ(s->m_format, kFormatRGBA);
  // 200 * 128 / 255 = 100.39, rounded down; alpha unchanged.
  EXPECT_EQ(s->m_data[0], 100);
  EXPECT_EQ(s->m_data[1], 25);
  EXPECT_EQ(s->m_data[2], 128);
  EXPECT_EQ(s->m_data[3], 128);

  const unsigned char la[] = {200, 128, 10, 255};
  const std::string laPath = pictures.file("la.png");
  stbi_write_png(laPath.c_str(), 2, 1, 2, la, 4);
  const unsigned char rgb[] = {200, 100, 50};
  const std::string rgbPath = pictures.file("rgb.png");
  stbi_write_png(rgbPath.c_str(), 1, 1, 3, rgb, 3);
  gxtkSurface* l = device->LoadSurface(String(laPath.c_str()));
  gxtkSurface* c = device->LoadSurface(String(rgbPath.c_str()));
  ASSERT_NE(l, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(l->m_format, kFormatLuminanceAlpha);
  EXPECT_EQ(std::vector<int>(l->m_data, l->m_data + 4), (std::vector<int>{100, 128, 10, 255}));
  EXPECT_EQ(c->m_format, kFormatRGB);
  EXPECT_EQ(std::vector<int>(c->m_data, c->m_data + 3), (std::vector<int>{200, 100, 50}));  // as decoded
}

TEST_F(Surfaces, BindBeforeAnyContextMakesNoTexture) {
  const int saved = glfwGraphicsSeq;
  glfwGraphicsSeq = 0;  // as before the first window
  const std::string path = pictures.SolidPng("a.png", 3, 3, Rgba{1, 2, 3, 255});
  gxtkSurface* s = device->LoadSurface(String(path.c_str()));  // binds right after loading
  ASSERT_NE(s, nullptr);
  s->Bind();
  EXPECT_EQ(s->m_seq, -1);
  EXPECT_EQ(s->m_texture, 0u);
  glfwGraphicsSeq = saved;
}

TEST_F(Surfaces, BadPictureFilesGiveNullImages) {
  const std::string good = pictures.Png("good.png", 4, 4, [](int x, int y) {
    return Rgba{static_cast<unsigned char>(x * 60), static_cast<unsigned char>(y * 60), 7, 255};
  });
  const std::string bytes = ReadFile(good);
  ASSERT_GT(bytes.size(), 40u);

  struct Case {
    std::string name;
    std::string content;
  };
  std::vector<Case> cases = {
      {"empty", ""},
      {"text", "this is not a picture\n"},
      {"signature only", bytes.substr(0, 8)},
  };
  // Every truncation of a valid file before its closing 12-byte IEND chunk.
  const size_t iend = bytes.size() - 12;
  ASSERT_EQ(bytes.substr(iend + 4, 4), "IEND");
  for (size_t n = 1; n < iend; n += (n < 40 ? 1 : 3)) cases.push_back({"cut at " + std::to_string(n), bytes.substr(0, n)});
  // A header claiming an enormous picture (width and height of the IHDR chunk).
  std::string huge = bytes;
  for (int i = 16; i < 24; ++i) huge[static_cast<size_t>(i)] = (i % 4 == 0) ? '\x7f' : '\xff';
  cases.push_back({"huge header", huge});

  for (const Case& c : cases) {
    WriteFile(pictures.file("bad.png"), c.content);
    EXPECT_EQ(vo_graphics_LoadImage(String(pictures.file("bad.png").c_str()), 1, 0), nullptr) << c.name;
  }
  EXPECT_EQ(vo_graphics_LoadImage(String(pictures.file("missing.png").c_str()), 1, 0), nullptr);
  EXPECT_EQ(vo_graphics_LoadImage2(String(pictures.file("missing.png").c_str()), 2, 2, 1, 0), nullptr);

  // A real but oversized picture is refused before its pixels are decoded.
  const std::string wide = pictures.SolidPng("wide.png", 9000, 1, Rgba{0, 0, 0, 255});
  EXPECT_EQ(vo_graphics_LoadImage(String(wide.c_str()), 1, 0), nullptr);

  // A cut inside the trailer, or damaged compressed data, either fails or decodes to a
  // picture of the stated size.
  std::vector<std::string> doubtful;
  for (size_t n = iend; n < bytes.size(); ++n) doubtful.push_back(bytes.substr(0, n));
  for (size_t at = 41; at < iend; at += 5) {
    doubtful.push_back(bytes);
    doubtful.back()[at] = static_cast<char>(bytes[at] ^ 0x5a);
  }
  for (size_t at = 0; at < doubtful.size(); ++at) {
    WriteFile(pictures.file("bad.png"), doubtful[at]);
    if (c_Image* image = vo_graphics_LoadImage(String(pictures.file("bad.png").c_str()), 1, 0)) {
      EXPECT_EQ(image->m_width, 4) << at;
      EXPECT_EQ(image->m_height, 4) << at;
    }
  }
  ASSERT_NE(vo_graphics_LoadImage(String(good.c_str()), 1, 0), nullptr);  // the fixture itself is fine
}

class Textures : public WindowGraphics {
 protected:
  // Frame `image` at (8, 8) and read back.
  std::vector<int> Draw(c_Image* image) {
    BeginFrame();
    vo_graphics_DrawImage(image, 8, 8, 0);
    EndFrame();
    ReadBack();
    return std::vector<int>(pixels.begin(), pixels.end());
  }
};

TEST_F(Textures, SurviveAWindowReCreation) {
  const std::string path = pictures.Png("tex.png", 10, 6, [](int x, int y) {
    return Rgba{static_cast<unsigned char>(25 * x), static_cast<unsigned char>(40 * y), 90, 255};
  });
  c_Image* image = vo_graphics_LoadImage(String(path.c_str()), 1, 0);
  ASSERT_NE(image, nullptr);
  const std::vector<int> before = Draw(image);
  EXPECT_EQ(At(8 + 9, 8 + 5), Rgb(225, 200, 90));
  const int oldSeq = glfwGraphicsSeq;
  EXPECT_EQ(image->m_surface->m_seq, oldSeq);

  host->SetDeviceWindow(kSize, kSize, VoGlfwGame::kFirstFlags);  // new window, new context
  ASSERT_EQ(glfwGraphicsSeq, oldSeq + 1);
  EXPECT_EQ(Draw(image), before);
  EXPECT_EQ(image->m_surface->m_seq, glfwGraphicsSeq);
}

TEST_F(Textures, WrittenPixelsReachTheTextureOfRgbaSurfacesOnly) {
  gxtkSurface* surface = device->CreateSurface(4, 4);
  c_Image* image = (new c_Image())->p_Init(surface, 1, 0);
  Array<int> px(2 * 2);
  for (int i = 0; i < px.Length(); ++i) px[i] = static_cast<int>(0x80ff0000u);  // red at half alpha
  device->WritePixels2(surface, px, 1, 1, 2, 2, 0, 2);
  ASSERT_NE(surface->m_data, nullptr);
  EXPECT_EQ(surface->m_data[(1 * 4 + 1) * 4], 128);  // 255 * 128 / 255
  EXPECT_EQ(surface->m_data[0 * 4 + 3], 0);          // outside the rectangle: transparent

  Draw(image);
  EXPECT_EQ(At(9, 9), Rgb(128, 0, 0));
  EXPECT_EQ(At(10, 10), Rgb(128, 0, 0));
  EXPECT_EQ(At(8, 8), 0u);
  EXPECT_EQ(At(11, 11), 0u);

  const unsigned char rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::string path = pictures.file("rgb.png");
  stbi_write_png(path.c_str(), 2, 2, 3, rgb, 6);
  gxtkSurface* plain = device->LoadSurface(String(path.c_str()));
  ASSERT_NE(plain, nullptr);
  device->WritePixels2(plain, px, 0, 0, 2, 2, 0, 2);
  EXPECT_EQ(std::vector<int>(plain->m_data, plain->m_data + 12), std::vector<int>(rgb, rgb + 12));
}

TEST_F(Textures, DiscardReleasesBytesAndTexture) {
  const std::string path = pictures.SolidPng("d.png", 4, 4, Rgba{9, 9, 9, 255});
  gxtkSurface* surface = device->LoadSurface(String(path.c_str()));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->m_seq, glfwGraphicsSeq);
  surface->Discard();
  EXPECT_EQ(surface->m_data, nullptr);
  EXPECT_EQ(surface->m_seq, -1);
  surface->Discard();  // twice is harmless
}

}  // namespace
