// A window's pixels read straight from the X server (XGetImage) in a few milliseconds,
// where a screenshot through ImageMagick takes a good part of a second: for a test that
// must see a screen change within a fraction of a second. Xlib stays in the .cpp, so
// its macros reach no test.
#pragma once

#include <string>

#include "tests/support/e2e_program.h"  // Picture

namespace e2e {

// The window (an id as xdotool prints it) into `picture`; false when it cannot be read.
bool CaptureWindow(const std::string& window, Picture& picture);

}  // namespace e2e
