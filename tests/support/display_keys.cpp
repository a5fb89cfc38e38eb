// Keys held down on the display, checked around the tests of every program that needs
// one (the WINDOW programs of the skarnel_test() CMake helper). A test that leaves a
// key down fails, and the key is released, so the programs after it start from a
// keyboard at rest; a key found down at the start (left by a program that was killed
// mid-press) is released before the first test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/held_keys.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace testsupport {

std::vector<std::string> HeldKeys() {
  std::vector<std::string> held;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return held;
  char keys[32];
  XQueryKeymap(display, keys);
  for (int code = 0; code < 256; ++code) {
    if ((keys[code / 8] & (1 << (code % 8))) == 0) continue;
    const KeySym sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
    const char* name = sym != NoSymbol ? XKeysymToString(sym) : nullptr;
    held.push_back(name ? name : std::to_string(code));
  }
  XCloseDisplay(display);
  return held;
}

void ReleaseKeys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) RunToolWithin(kXToolSeconds, {"xdotool", "keyup", key});
}

}  // namespace testsupport

namespace {

std::string Names(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) text += (text.empty() ? "" : " ") + key;
  return text;
}

class DisplayKeys : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::vector<std::string> held = testsupport::HeldKeys();
    if (held.empty()) return;
    std::fprintf(stderr, "display: released the keys an earlier program left held down: %s\n", Names(held).c_str());
    testsupport::ReleaseKeys(held);
  }
  void TearDown() override {
    const std::vector<std::string> held = testsupport::HeldKeys();
    if (held.empty()) return;
    ADD_FAILURE() << "keys left held down on the display: " << Names(held)
                  << " (a key pressed and never released repeats into every later window)";
    testsupport::ReleaseKeys(held);
  }
};

// Registered before main, as GoogleTest allows for a global environment.
[[maybe_unused]] ::testing::Environment* const g_displayKeys = ::testing::AddGlobalTestEnvironment(new DisplayKeys);

}  // namespace
