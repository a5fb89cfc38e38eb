// Reads a window's pixels with XGetImage over one connection of the test program.
#include "tests/support/window_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace e2e {

namespace {

// A failed request (the window gone, say) must fail the capture, not end the program
// as Xlib's own handler does.
bool g_failed = false;
int RecordError(Display*, XErrorEvent*) {
  g_failed = true;
  return 0;
}

// The number of bits `mask` is shifted up from bit 0.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++shift;
  return shift;
}

}  // namespace

bool CaptureWindow(const std::string& window, Picture& picture) {
  static Display* const display = XOpenDisplay(nullptr);
  if (!display) return false;
  XSetErrorHandler(RecordError);
  g_failed = false;
  const Window id = std::strtoul(window.c_str(), nullptr, 10);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, id, &a) || g_failed || a.width <= 0 || a.height <= 0) return false;
  XImage* image = XGetImage(display, id, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  XSync(display, False);
  if (!image || g_failed) {
    if (image) XDestroyImage(image);
    return false;
  }
  const int rs = ShiftOf(image->red_mask), gs = ShiftOf(image->green_mask), bs = ShiftOf(image->blue_mask);
  picture.width = a.width;
  picture.height = a.height;
  picture.rgb.resize(static_cast<size_t>(a.width) * static_cast<size_t>(a.height) * 3);
  size_t at = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      picture.rgb[at++] = static_cast<unsigned char>((p & image->red_mask) >> rs);
      picture.rgb[at++] = static_cast<unsigned char>((p & image->green_mask) >> gs);
      picture.rgb[at++] = static_cast<unsigned char>((p & image->blue_mask) >> bs);
    }
  }
  XDestroyImage(image);
  return true;
}

}  // namespace e2e
