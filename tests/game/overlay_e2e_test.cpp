// The options and pause screens in the real program under an X display, played with
// xdotool: the SFX volume lowered on the options screen reaches the state file and is
// shown again after a restart; a game paused with Escape stands still for twenty
// seconds (its countdown reads the same when it resumes), then goes on to its end.
// Screenshots are kept in test-artefacts/overlay_e2e/ of the build directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/e2e_program.h"
#include "tests/support/e2e_screens.h"
#include "tests/support/window_capture.h"

namespace {

using e2e::Distance;
using e2e::Dominant;
using e2e::Picture;
using e2e::Program;
using e2e::Rgb;

using e2e::IsLoading;
using e2e::IsMenuBlue;
using e2e::IsStage;

// The pause screen: the grey ring (white at alpha 0.2, up to three layers, over
// black) and the green paddle on it.
bool IsPauseScreen(const Picture& p) {
  const double grey = p.Share([](Rgb c) {
    return c.r >= 40 && c.r <= 140 && std::abs(c.r - c.g) < 6 && std::abs(c.g - c.b) < 6;
  });
  const long paddle = p.Count([](Rgb c) { return c.g > 230 && c.r > 80 && c.r < 120 && c.b > 80 && c.b < 120; });
  return grey > 0.05 && paddle > 100;
}

// The SFX slider's value as the options screen shows it, or -1 when no notch stands
// out. The value's notch is a "#", the others small dots; each notch's glyph centre is
// 12 units right of its place 400 - 88 + 22 i (the text's leading space), around the
// SFX row's centre, the third row of a list that rests 121..128 units down.
int ShownSfxNotch(const Picture& p) {
  const double s = double(p.width) / 800.0;  // virtual units are 800 across
  const auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
  long counts[11];
  for (int i = 0; i < 11; ++i) {
    const double cx = (400 - 88 + 22 * i + 12) * s;
    counts[i] = p.Count(white, int(cx - 7 * s), int((121 + 232 - 30) * s), int(cx + 7 * s) + 1, int((128 + 232 + 20) * s));
  }
  int best = 0;
  for (int i = 1; i < 11; ++i) best = counts[i] > counts[best] ? i : best;
  for (int i = 0; i < 11; ++i) {
    if (i != best && counts[i] * 2 > counts[best]) return -1;
  }
  return counts[best] >= 30 ? best : -1;
}

// The stage's countdown, white digits centred 48 units in from the right and 48 down:
// its near-white pixels in a box around them, one flag per pixel.
std::vector<bool> CountdownMask(const Picture& p) {
  const double s = double(p.width) / 800.0;  // virtual units are 800 across
  std::vector<bool> mask;
  for (int y = int(8 * s); y < int(88 * s) && y < p.height; ++y) {
    for (int x = int((800 - 104) * s); x < int(800 * s) && x < p.width; ++x) {
      const Rgb c = p.At(x, y);
      mask.push_back(c.r > 200 && c.g > 200 && c.b > 200);
    }
  }
  return mask;
}
constexpr long kFewestDigitPixels = 20;
bool ShowsDigits(const std::vector<bool>& mask) { return std::count(mask.begin(), mask.end(), true) >= kFewestDigitPixels; }
// Two countdowns read the same: digits in both, and their pixels mostly in the same
// places (the picture's glitches may move a few).
bool SameCountdown(const std::vector<bool>& a, const std::vector<bool>& b) {
  constexpr double kMostDiffering = 0.15;  // of the pixels lit in either
  if (a.size() != b.size() || !ShowsDigits(a) || !ShowsDigits(b)) return false;
  long either = 0, one = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    either += a[i] || b[i];
    one += a[i] != b[i];
  }
  return double(one) <= kMostDiffering * double(either);
}

// Settings slot n of the save text "KELP_v2.0|s0|s1|...|", or -1.
int SavedSetting(const std::string& text, int slot) {
  std::stringstream ss(text);
  std::vector<std::string> fields;
  for (std::string f; std::getline(ss, f, '|');) fields.push_back(f);
  if (fields.size() < size_t(slot) + 2 || fields[0] != "KELP_v2.0") return -1;
  return std::stoi(fields[size_t(slot) + 1]);
}

class OverlayProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work = e2e::fs::temp_directory_path() / ("skarnel-overlay-e2e-" + std::to_string(getpid()));
    artefacts = e2e::fs::path(SKARNEL_ARTEFACTS) / "overlay_e2e";
    std::error_code ec;
    e2e::fs::remove_all(work, ec);
  }
  void TearDown() override {
    std::error_code ec;
    e2e::fs::remove_all(work, ec);
  }
  void WaitForMenu(Program& program, const std::string& name) {
    ASSERT_TRUE(program.WaitFor(name + "_loading", 30, IsLoading));
    ASSERT_TRUE(program.WaitFor(name, 90, [](const Picture& p) { return !IsLoading(p); }));
    e2e::Pause(1.0);  // the menu's backdrop closing over the blue
  }
  // From the main menu: "Options" is the third row, after "Start Game" and the name.
  void OpenOptions(Program& program) {
    ASSERT_TRUE(e2e::SelectMenuRow(program.Window(), program.ShotPath("menu_walk"), 2));
    program.Key("Return");
  }
  int WaitForSfxNotch(Program& program, const std::string& name, int expected) {
    int shown = -1;
    program.WaitFor(name, 15, [&](const Picture& p) { return (shown = ShownSfxNotch(p)) == expected; }, 0.3);
    return shown;
  }

  // One pause, from just after the countdown's second has turned to the first reading
  // after the resume. A reading is the countdown's pixels once two captures in a row
  // agree on it; captures come many times a second.
  //
  // Nearly a whole second of the stage is left after the turn when Escape goes down.
  // The game runs, outside the pause, between the turn and the pause and between the
  // resume and the reading: `ran` is the wall time of those spans, from the last
  // capture that still showed the old second, which bounds it (the game never runs
  // ahead of the clock). Below kJudgeable, a countdown that moved is one that moved
  // while paused; a game that ran on while paused, even at a few frames a second,
  // shows another second when it resumes.
  struct PauseTry {
    std::vector<bool> turned, after;
    double ran = 0;  // seconds
  };
  void PauseOnce(Program& program, double pausedFor, const std::string& shot, PauseTry* t) {
    using e2e::Clock;
    Picture frame;
    std::vector<bool> seen, reading;
    Clock::time_point oldSecond{};  // the last capture of the second before the turn
    const auto turnLimit = Clock::now() + std::chrono::seconds(30);
    while (t->turned.empty() && Clock::now() < turnLimit) {
      if (!e2e::CaptureWindow(program.Window(), frame)) continue;
      const auto at = Clock::now();
      const std::vector<bool> now = CountdownMask(frame);
      if (SameCountdown(seen, now)) {
        if (reading.empty() || SameCountdown(reading, now)) {
          reading = now;
        } else {
          t->turned = now;
        }
      }
      if (!reading.empty() && SameCountdown(reading, now)) oldSecond = at;
      seen = now;
    }
    ASSERT_FALSE(t->turned.empty()) << "the countdown never turned";
    e2e::KeyDown("Escape");
    e2e::KeyUp("Escape");
    const auto pauseLimit = Clock::now() + std::chrono::seconds(10);
    bool paused = false;
    while (!paused && Clock::now() < pauseLimit) paused = e2e::CaptureWindow(program.Window(), frame) && IsPauseScreen(frame);
    ASSERT_TRUE(paused) << "Escape did not pause";
    t->ran = std::chrono::duration<double>(Clock::now() - oldSecond).count();

    // Go Home's stage lasts about eleven seconds; paused, nothing ends it.
    const auto end = Clock::now() + std::chrono::duration<double>(pausedFor);
    while (Clock::now() < end) {
      ASSERT_FALSE(e2e::fs::exists(program.StatePath())) << "the game ended while paused";
      e2e::Pause(0.5);
    }
    if (!shot.empty()) {
      Picture still;
      ASSERT_TRUE(program.Screenshot(shot, still));
      EXPECT_TRUE(IsPauseScreen(still));
    }

    const auto resumedAt = Clock::now();
    e2e::KeyDown("Escape");
    e2e::KeyUp("Escape");
    const auto resumeLimit = resumedAt + std::chrono::seconds(10);
    bool resumed = false;
    while (!resumed && Clock::now() < resumeLimit) {
      resumed = e2e::CaptureWindow(program.Window(), frame) && !IsPauseScreen(frame) && IsStage(frame);
    }
    ASSERT_TRUE(resumed) << "Escape did not resume";
    seen = CountdownMask(frame);
    auto firstOfTwo = Clock::now();
    while (t->after.empty() && Clock::now() < resumeLimit) {
      if (!e2e::CaptureWindow(program.Window(), frame)) continue;
      const std::vector<bool> now = CountdownMask(frame);
      if (SameCountdown(seen, now)) {
        t->after = now;
      } else {
        firstOfTwo = Clock::now();
      }
      seen = now;
    }
    ASSERT_FALSE(t->after.empty()) << "no countdown after the resume";
    t->ran += std::chrono::duration<double>(firstOfTwo - resumedAt).count();
    std::printf("[ pause    ] the game may have run %.2f s outside the pause\n", t->ran);
  }
  static constexpr double kJudgeable = 0.8;  // seconds of the stage: 48 of the 60 updates

  e2e::fs::path work, artefacts;
};

TEST_F(OverlayProgramTest, OptionsLowerTheSfxVolumeWhichIsSavedAndShownAfterARestart) {
  {
    Program program(work, artefacts);
    program.Launch();
    WaitForMenu(program, "options_menu");
    OpenOptions(program);
    ASSERT_EQ(WaitForSfxNotch(program, "options_open", 7), 7) << "the options screen with SFX at its default 7";
    program.Key("Down");  // "Fullscreen [F11]"
    program.Key("Down");  // "SFX"
    // Three quick taps, each down and up between two updates.
    for (int i = 0; i < 3; ++i) program.Tap("Left");
    ASSERT_EQ(WaitForSfxNotch(program, "options_sfx_lowered", 4), 4);
    ASSERT_FALSE(e2e::fs::exists(program.StatePath())) << "saved before the screen was left";
    program.Key("Escape");  // the back key leaves and saves
    // Until the file holds a whole save: it may be read between its creation and its end.
    const auto end = e2e::Clock::now() + std::chrono::seconds(30);
    int saved = -1;
    while ((saved = SavedSetting(program.StateText(), 1)) < 0 && e2e::Clock::now() < end) e2e::Pause(0.1);
    EXPECT_EQ(saved, 4);
    program.WaitFor("options_left", 10, [](const Picture& p) { return ShownSfxNotch(p) < 0; });
    program.Quit();
  }
  {
    Program program(work, artefacts);
    program.Launch();
    WaitForMenu(program, "restart_menu");
    OpenOptions(program);
    EXPECT_EQ(WaitForSfxNotch(program, "restart_options", 4), 4);
    program.Quit();
  }
}

TEST_F(OverlayProgramTest, GamePausedAtOnceStandsStillThenResumesToItsEnd) {
  Program program(work, artefacts);
  program.Launch();
  WaitForMenu(program, "pause_menu");
  program.Key("Return");  // "Start Game": the difficulty page
  ASSERT_TRUE(program.WaitFor("pause_difficulty", 10, IsMenuBlue));
  // "GOTO 10 ' Go Home", the fourth row; the list opens on the second
  ASSERT_TRUE(e2e::SelectMenuRow(program.Window(), program.ShotPath("difficulty_walk"), 3));
  program.Key("Return");
  ASSERT_TRUE(program.WaitFor("pause_stage", 10, IsStage)) << "no microgame began";

  // Twenty seconds paused, then, when the machine was too slow to tell whether the
  // countdown moved, shorter pauses: the stage has time left for a few.
  PauseTry last;
  PauseOnce(program, 20.0, "paused_twenty_seconds", &last);
  if (HasFatalFailure()) return;
  for (int again = 0; again < 3 && !SameCountdown(last.turned, last.after) && last.ran >= kJudgeable; ++again) {
    std::printf("[ pause    ] too long to tell: paused again\n");
    last = PauseTry{};
    PauseOnce(program, 3.0, "", &last);
    if (HasFatalFailure()) return;
  }
  if (!SameCountdown(last.turned, last.after)) {
    ADD_FAILURE() << (last.ran < kJudgeable ? "the countdown moved while the game was paused"
                                            : "the machine was too slow, every time, to tell whether the countdown moved")
                  << " (the game may have run " << last.ran << " s outside the pause)";
  }
  // Standing still, the player loses the stage; the return to the menu files the score.
  const auto limit = e2e::Clock::now() + std::chrono::seconds(180);
  while (!e2e::fs::exists(program.StatePath()) && e2e::Clock::now() < limit) e2e::Pause(0.25);
  ASSERT_TRUE(e2e::fs::exists(program.StatePath())) << "the resumed game never ended";
  Picture ended;
  program.Screenshot("game_ended", ended);
  program.Quit();
}

}  // namespace
