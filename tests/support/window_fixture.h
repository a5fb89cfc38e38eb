// Test support for programs with a real GLFW window on an X display: GLFW started once
// per test suite, and events the X server would deliver to a window, sent straight to
// it so that neither the real focus nor the real pointer is involved.
#pragma once

#include <gtest/gtest.h>

#include "host/glfw_game.h"

// X11 last: its headers define macros (None, Bool, Status) that collide with C++ code.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

// The base of every suite that opens windows: GLFW (with the host's error log) for the
// whole suite. The display comes from scripts/with-display.sh.
class GlfwWindowSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    glfwSetErrorCallback(VoGlfwGame::OnGlfwError);
    ASSERT_TRUE(glfwInit()) << "an X display is needed (scripts/with-display.sh)";
  }
  static void TearDownTestSuite() { glfwTerminate(); }
};

// Events for one window; on return each waits in the window system's queue.
class XWindowEvents {
 public:
  explicit XWindowEvents(GLFWwindow* window) : display_(glfwGetX11Display()), window_(glfwGetX11Window(window)) {}

  void Key(KeySym sym, bool press) {
    XKeyEvent e{};
    e.type = press ? KeyPress : KeyRelease;
    e.keycode = XKeysymToKeycode(display_, sym);
    e.same_screen = True;
    Send(reinterpret_cast<XEvent*>(&e), press ? KeyPressMask : KeyReleaseMask);
  }
  void Button(unsigned button, bool press) {
    XButtonEvent e{};
    e.type = press ? ButtonPress : ButtonRelease;
    e.button = button;
    e.same_screen = True;
    Send(reinterpret_cast<XEvent*>(&e), press ? ButtonPressMask : ButtonReleaseMask);
  }
  void Motion(int x, int y) {
    XMotionEvent e{};
    e.type = MotionNotify;
    e.x = x;
    e.y = y;
    e.same_screen = True;
    Send(reinterpret_cast<XEvent*>(&e), PointerMotionMask);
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
    if (e->type != ClientMessage) {
      // Key, button and motion events share these leading fields.
      XKeyEvent& k = e->xkey;
      k.root = DefaultRootWindow(display_);
      k.subwindow = None;
      k.time = ++time_;  // the input method drops repeats of an older time
    }
    XSendEvent(display_, window_, False, mask, e);
    XSync(display_, False);
  }

  Display* display_;
  Window window_;
  static inline Time time_ = 1000;
};
