// Test support for the application layer: an application object whose events run what
// the test gives them, and a fixture with the real windowed host on an X display, the
// devices made by the delegate and the audio device on OpenAL Soft's null backend.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/app.h"
#include "graphics/context.h"
#include "host/glfw_game.h"
#include "tests/support/window_fixture.h"  // GlfwWindowSuite, XWindowEvents (X11 last)

class TestApp : public c_App {
 public:
  std::function<void()> onCreate, onUpdate, onRender;
  int creates = 0, updates = 0, renders = 0;

  int p_OnCreate() override {
    ++creates;
    if (onCreate) onCreate();
    return 0;
  }
  int p_OnUpdate() override {
    ++updates;
    if (onUpdate) onUpdate();
    return 0;
  }
  int p_OnRender() override {
    ++renders;
    if (onRender) onRender();
    return 0;
  }
};

// One windowed host per test, with the application layer's globals fresh and a new
// TestApp registered (so the delegate is installed); Open() opens the first window and
// sends the start event, as Run does before its first pass.
class AppWindowTest : public GlfwWindowSuite {
 protected:
  static void SetUpTestSuite() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    GlfwWindowSuite::SetUpTestSuite();
  }

  void SetUp() override {
    host = new VoGlfwGame();
    vo_app_Init();
    vo_graphics_Init();
    app = new TestApp();
    app->m_new();
  }
  void TearDown() override { delete host; }

  void Open(int width = VoGlfwGame::kFirstWidth, int height = VoGlfwGame::kFirstHeight) {
    host->SetDeviceWindow(width, height, VoGlfwGame::kFirstFlags);
    host->StartGame();
    glfwPollEvents();
  }

  VoGlfwGame* host = nullptr;
  TestApp* app = nullptr;  // reachable from vo_app__app
};
