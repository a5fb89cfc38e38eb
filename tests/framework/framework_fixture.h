// Test support for the framework. KelpWindowTest: a real window with the devices made by
// the application layer and an application that runs the framework's frame cycle
// (empty the queue, reset the style, the test's drawing, vo_kelp_Buffer; the render
// replays with vo_kelp_RenderWorld) around hooks the test sets; its host clock is moved
// by hand. KelpHeadlessTest: the framework on the windowless host, for code that only
// queues records. Pixels are read back from the window as 0xAARRGGBB.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/app.h"
#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/screen.h"
#include "framework/text.h"
#include "graphics/context.h"
#include "host/glfw_game.h"
#include "host/headless_game.h"
#include "tests/support/window_fixture.h"  // GlfwWindowSuite (X11 last)

// The windowed host with a clock that moves only when the test says so.
class KelpClockedHost : public VoGlfwGame {
 public:
  double clock = 1.0;
  double GetTime() override { return clock; }
  void Sleep(double seconds) override { clock += seconds; }
  // Maps "lumo://" paths under `dir` instead of beside the test program, so a test's own
  // files never land in the generated data other tests compare.
  void MapResourcesUnder(const std::string& dir) {
    m_baseDir = String::FromUtf8(dir);
    m_internalDir = String::FromUtf8(dir + "/internal");
  }
};

class KelpApp : public c_App {
 public:
  std::function<void()> beforeDraw;  // after the reset, before the test's drawing (world update)
  std::function<void()> draw;        // the update's drawing
  std::function<void()> afterRender; // inside the render, after the replay (pixels can be read)

  int p_OnUpdate() override {
    vo_kelp_Sprtup = 0;
    vo_kelp_ResetDraw();
    if (beforeDraw) beforeDraw();
    if (draw) draw();
    vo_kelp_Buffer();
    return 0;
  }
  int p_OnRender() override {
    vo_kelp_RenderWorld();
    if (afterRender) afterRender();
    return 0;
  }
};

class KelpWindowTest : public GlfwWindowSuite {
 protected:
  static void SetUpTestSuite() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    GlfwWindowSuite::SetUpTestSuite();
  }

  void SetUp() override {
    host = new KelpClockedHost();
    vo_app_Init();
    vo_graphics_Init();
    vo_kelp_Init();
    app = new KelpApp();
    app->m_new();
    host->SetDeviceWindow(VoGlfwGame::kFirstWidth, VoGlfwGame::kFirstHeight, VoGlfwGame::kFirstFlags);
    host->StartGame();
    glfwPollEvents();
  }
  void TearDown() override { delete host; }

  // One update running `fn` as its drawing, then one render.
  void Frame(const std::function<void()>& fn) {
    app->draw = fn;
    host->UpdateGame();
    host->RenderGame();
    app->draw = nullptr;
  }
  // An opaque background of the given colour, shown from the first render on.
  static void Background(int r, int g, int b) {
    vo_kelp_SetCLSCol(r, g, b, 1);
    for (int i = 0; i < 3; ++i) vo_kelp_KELP_DrawStyle[kStyleBgRed + i] = vo_kelp_KELP_DrawStyle[kStyleBgTargetRed + i];
  }
  // The pixel at window position (x, y) of the frame just drawn; call from afterRender.
  static unsigned Pixel(int x, int y) {
    Array<int> p(1);
    vo_graphics_device->ReadPixels(p, x, y, 1, 1, 0, 1);
    return static_cast<unsigned>(p[0]) & 0xffffffu;
  }

  KelpClockedHost* host = nullptr;
  KelpApp* app = nullptr;  // reachable from vo_app__app
};

class KelpHeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vo_app_Init();
    vo_kelp_Init();
    vo_kelp_ResetDraw();  // the style an update starts with
  }
  // Record n of the queue being filled.
  static const float* Record(int n) { return &vo_kelp_KELP_Draw[n * kRecordFloats]; }

  VoHeadlessGame host;  // constructed first: vo_app_Init takes it as the host
};
