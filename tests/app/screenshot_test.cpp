// A whole program under the X display: app_probe's window, read back from the X server,
// is filled with the framework's background, and F4 ends the program with code 0.
// The programs run as children; the X tools (xdotool, ImageMagick's import) do the
// looking and the typing.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/app_probe.h"
#include "tests/support/child_process.h"
#include "tests/support/held_keys.h"

namespace {

using testsupport::RunTool;
using testsupport::kXToolSeconds;
using testsupport::RunToolWithin;
using testsupport::VisibleWindowOf;

TEST(Screenshot, TheProbesWindowShowsTheBackgroundAndF4EndsIt) {
  testsupport::ChildProcess probe;
  ASSERT_TRUE(probe.Start({APP_PROBE_PATH}));
  const std::string window = VisibleWindowOf(probe.pid(), kXToolSeconds);
  ASSERT_FALSE(window.empty()) << "the window never appeared";

  // One colour over the whole window (%k counts the distinct colours), and it is the
  // background. The first frames may still be on their way, so the picture is read
  // again until it settles.
  const std::string wanted = "1 (" + std::to_string(kProbeRed) + "," + std::to_string(kProbeGreen) + "," +
                             std::to_string(kProbeBlue) + ")";
  std::string seen;
  for (int attempt = 0; attempt < 100; ++attempt) {
    seen.clear();
    const int shot =
        RunToolWithin(kXToolSeconds, {"import", "-window", window, "-format", "%k %[pixel:p{320,240}]", "info:"}, &seen);
    // import writes the colour as srgb(r,g,b) or rgb(r,g,b) depending on its version.
    const size_t open = seen.find('(');
    if (shot == 0 && open != std::string::npos && seen.substr(0, 2) + seen.substr(open) == wanted) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const size_t open = seen.find('(');
  ASSERT_NE(open, std::string::npos) << seen;
  EXPECT_EQ(seen.substr(0, 2) + seen.substr(open), wanted) << seen;

  // F4 goes through XTEST to the focused window, as a key of the keyboard would. Sent to
  // the window (xdotool key --window), the release would go to a window that is gone
  // once the press has ended the probe, and F4 would stay down on the display.
  ASSERT_EQ(RunToolWithin(kXToolSeconds, {"xdotool", "windowfocus", "--sync", window}), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "F4"}), 0);
  EXPECT_EQ(probe.Wait(20), 0);
}

// A program that ends while its window is being watched (here: killed, as by a crash)
// must not take the display with it: the screenshot fails, and the display answers
// the next test.
TEST(Screenshot, AWindowThatIsGoneFailsItsScreenshotAndLeavesTheDisplayFree) {
  testsupport::ChildProcess probe;
  ASSERT_TRUE(probe.Start({APP_PROBE_PATH}));
  const std::string window = VisibleWindowOf(probe.pid(), kXToolSeconds);
  ASSERT_FALSE(window.empty()) << "the window never appeared";
  probe.Stop(SIGKILL);

  EXPECT_NE(RunToolWithin(2, {"import", "-window", window, "info:"}), 0);
  EXPECT_EQ(RunToolWithin(10, {"xdpyinfo"}), 0) << "the display is held by a grab";
}

// The check every program on the display makes after its tests: a key pressed through
// XTEST is held until it is released, and is named while it is.
TEST(HeldKeys, AKeyPressedAndNotReleasedIsNamedUntilItIsReleased) {
  ASSERT_TRUE(testsupport::HeldKeys().empty());
  ASSERT_EQ(RunTool({"xdotool", "keydown", "F8"}), 0);
  EXPECT_EQ(testsupport::HeldKeys(), std::vector<std::string>{"F8"});
  testsupport::ReleaseKeys({"F8"});
  EXPECT_TRUE(testsupport::HeldKeys().empty());
}

}  // namespace
