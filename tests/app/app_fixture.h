// Test support for the application layer: an application object whose events run what
// the test gives them, and a fixture with the real windowed host on an X display, the
// devices made by the delegate and the audio device on OpenAL Soft's null backend.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "graphics/context.h"
#include "app/app.h"
#include "host/glfw_game.h"

// X11 last: its headers define macros (None, Bool, Status) that collide with C++ code.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>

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

// Events the X server would deliver to the window, sent straight to it so that neither
// the real focus nor the real pointer is involved; on return they wait in the window
// system's queue.
class XWindowEvents {
 public:
  explicit XWindowEvents(GLFWwindow* window) : display_(glfwGetX11Display()), window_(glfwGetX11Window(window)) {}

  void Key(KeySym sym, bool press) {
    XKeyEvent e{};
    e.type = press ? KeyPress : KeyRelease;
    e.keycode = XKeysymToKeycode(display_, sym);
    e.same_screen = True;
    e.root = DefaultRootWindow(display_);
    e.time = ++time_;
    Send(reinterpret_cast<XEvent*>(&e), press ? KeyPressMask : KeyReleaseMask);
  }
  // What a window manager sends when the close button is clicked.
  void CloseRequest() {
    XClientMessageEvent e{};
    e.type = ClientMessage;
    e.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.format = 32;
    e.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.data.l[1] = CurrentTime;
    Send(reinterpret_cast<XEvent*>(&e), NoEventMask);
  }

 private:
  void Send(XEvent* e, long mask) {
    e->xany.display = display_;
    e->xany.window = window_;
    XSendEvent(display_, window_, False, mask, e);
    XSync(display_, False);
  }

  Display* display_;
  Window window_;
  static inline Time time_ = 1000;
};

// One windowed host per test, with the application layer's globals fresh and a new
// TestApp registered (so the delegate is installed); Open() opens the first window and
// sends the start event, as Run does before its first pass.
class AppWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    glfwSetErrorCallback(VoGlfwGame::OnGlfwError);
    ASSERT_TRUE(glfwInit()) << "an X display is needed (scripts/with-display.sh)";
  }
  static void TearDownTestSuite() { glfwTerminate(); }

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
