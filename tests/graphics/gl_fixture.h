// Shared set-up of the graphics tests: PNG fixtures written into a private temporary
// directory, a windowless device (for loading and layout), and a real 64x64 window of
// the windowed host with the device and drawing context, frames bracketed like the
// application layer does, and pixels read back through the device.
#pragma once

#include <gtest/gtest.h>

#include <stb_image_write.h>  // stbi_write_png: the fixtures

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/context.h"
#include "graphics/device.h"
#include "graphics/image.h"
#include "host/glfw_game.h"

struct Rgba {
  unsigned char r, g, b, a;
};

// A directory of pictures written by the test, removed afterwards.
class PictureDir {
 public:
  PictureDir() {
    char pattern[] = "/tmp/skarnel-gfx-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~PictureDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  PictureDir(const PictureDir&) = delete;
  PictureDir& operator=(const PictureDir&) = delete;

  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // A w x h RGBA PNG whose pixels come from fill(x, y); returns its path.
  template <class Fill>
  std::string Png(const std::string& name, int w, int h, Fill fill) const {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Rgba c = fill(x, y);
        unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
    }
    const std::string path = file(name);
    stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4);
    return path;
  }
  std::string SolidPng(const std::string& name, int w, int h, Rgba c) const {
    return Png(name, w, h, [c](int, int) { return c; });
  }

 private:
  std::string path_;
};

// A device and context without any window: enough to load pictures and lay out frames
// (no texture is made while no context exists).
class WindowlessGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    vo_graphics_Init();
    device = new gxtkGraphics();
    vo_graphics_SetGraphicsDevice(device);
  }
  void TearDown() override {
    vo_graphics_device = nullptr;
    vo_graphics_context = nullptr;
  }

  VoGlfwGame host;  // the host that decodes pictures; no window is opened
  gxtkGraphics* device = nullptr;
  PictureDir pictures;
};

// A real window under the host, 64 x 64 pixels.
class WindowGraphics : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  static void SetUpTestSuite() {
    glfwSetErrorCallback(VoGlfwGame::OnGlfwError);
    ASSERT_TRUE(glfwInit()) << "an X display is needed (scripts/with-display.sh)";
  }
  static void TearDownTestSuite() { glfwTerminate(); }

  void SetUp() override {
    host = new VoGlfwGame();
    host->SetDeviceWindow(kSize, kSize, VoGlfwGame::kFirstFlags);
    vo_graphics_Init();
    device = new gxtkGraphics();
    vo_graphics_SetGraphicsDevice(device);
  }
  void TearDown() override {
    vo_graphics_device = nullptr;
    vo_graphics_renderDevice = nullptr;
    vo_graphics_context = nullptr;
    delete host;
  }

  // A frame as the application layer brackets it, cleared to a colour first.
  void BeginFrame(float r = 0, float g = 0, float b = 0) {
    device->BeginRender();
    vo_graphics_BeginRender();
    device->Cls(r, g, b);
  }
  void EndFrame() {
    vo_graphics_EndRender();
    device->EndRender();
  }

  // The whole window read back through the device, as 0xAARRGGBB.
  void ReadBack() {
    pixels = Array<int>(kSize * kSize);
    device->ReadPixels(pixels, 0, 0, kSize, kSize, 0, kSize);
  }
  uint32_t At(int x, int y) const { return static_cast<uint32_t>(pixels[y * kSize + x]) & 0xffffffu; }
  static uint32_t Rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
  }
  // Each channel within `tolerance` of the expected one.
  static ::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 1) {
    for (int shift = 0; shift <= 16; shift += 8) {
      const int a = static_cast<int>((got >> shift) & 0xff), b = static_cast<int>((want >> shift) & 0xff);
      if (std::abs(a - b) > tolerance) {
        return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
      }
    }
    return ::testing::AssertionSuccess();
  }

  VoGlfwGame* host = nullptr;
  gxtkGraphics* device = nullptr;
  Array<int> pixels;
  PictureDir pictures;
};
