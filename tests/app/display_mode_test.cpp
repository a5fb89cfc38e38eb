// Display modes: which video modes the host reports, the application's list of distinct
// sizes in first-appearance order, the desktop mode with and without one from the host,
// and the enumeration against the real monitor.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/headless_game.h"
#include "host/video_modes.h"
#include "tests/app/app_fixture.h"

namespace {

using Sizes = std::vector<std::pair<int, int>>;

Sizes SizesOf(const Array<c_DisplayMode*>& modes) {
  Sizes out;
  for (c_DisplayMode* m : modes) out.emplace_back(m->p_Width(), m->p_Height());
  return out;
}

TEST(DisplayModes, OnlySixtyHertzOrUnknownModesAndEachSizeOnce) {
  const VoVideoMode table[] = {
      {1920, 1080, 60}, {1920, 1080, 0},  // one size at 60 Hz and at an unknown rate: one mode
      {1600, 900, 75},                    // only at 75 Hz: left out
      {1280, 720, 75},  {1280, 720, 60},  // 75 Hz is dropped, 60 Hz kept
      {1024, 768, 0},   {720, 1280, 60},  // the key tells width from height
      {1920, 1080, 60},
  };
  const Array<VoDisplayMode*> host = VoFilterDisplayModes(table, static_cast<int>(std::size(table)));
  EXPECT_EQ(host.Length(), 6);
  const Sizes expected = {{1920, 1080}, {1280, 720}, {1024, 768}, {720, 1280}};
  EXPECT_EQ(SizesOf(vo_app__DistinctModes(host)), expected);
  EXPECT_EQ(VoFilterDisplayModes(table, 0).Length(), 0);
}

TEST(DisplayModes, WithoutHostModesTheListIsEmptyAndTheDesktopIsTheDevice) {
  VoHeadlessGame host(1024, 600);  // the base host reports no modes and no desktop
  vo_app_Init();
  vo_app_ValidateDeviceWindow(false);
  c_DisplayMode* desktop = vo_app_EnumDisplayModes();
  EXPECT_EQ(vo_app__displayModes.Length(), 0);
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop, vo_app_DesktopMode());
  EXPECT_EQ(desktop->p_Width(), 1024);
  EXPECT_EQ(desktop->p_Height(), 600);
}

using DisplayModesWindowTest = AppWindowTest;

TEST_F(DisplayModesWindowTest, TheMonitorsModesAreDistinctAndTheDesktopIsItsMode) {
  Open();  // the delegate's start enumerates the modes once
  const GLFWvidmode* current = glfwGetVideoMode(glfwGetPrimaryMonitor());
  ASSERT_NE(current, nullptr);
  ASSERT_NE(vo_app_DesktopMode(), nullptr);
  EXPECT_EQ(vo_app_DesktopMode()->p_Width(), current->width);
  EXPECT_EQ(vo_app_DesktopMode()->p_Height(), current->height);

  int count = 0;
  const GLFWvidmode* all = glfwGetVideoModes(glfwGetPrimaryMonitor(), &count);
  Sizes wanted;
  for (int i = 0; i < count; ++i) {
    if (all[i].refreshRate != 60 && all[i].refreshRate != 0) continue;
    const std::pair<int, int> size(all[i].width, all[i].height);
    if (std::find(wanted.begin(), wanted.end(), size) == wanted.end()) wanted.push_back(size);
  }
  EXPECT_EQ(SizesOf(vo_app__displayModes), wanted);
}

}  // namespace
