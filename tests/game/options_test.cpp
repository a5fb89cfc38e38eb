// The options screen inside the real game on the windowless host, opened from the main
// menu as a player would: the slider and toggle rows under keys and the pointer, the
// button-1 jump to the other end of a range, both ways out saving to the state file,
// and the list's scroll rules (opening position, the selection pulling the list, a
// drag, the cap on the target).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "framework/menu_widgets.h"
#include "framework/options.h"
#include "tests/game/game_driver.h"

namespace {

using G = c_MyGame;

// Row items on the desktop (no overscan row).
constexpr int kItemBack = 0;
constexpr int kItemFullscreen = 1;
constexpr int kItemSfx = 2;
constexpr int kItemMusic = 3;
constexpr int kItemInvertLeft = 4;
constexpr int kItemScreenshot = 6;
constexpr int kItemFrameRate = 7;

// The screen's geometry, written out rather than read from the code's own constants, so
// that a changed number fails here: the rows 116 apart, the list's opening offset 128
// (also the highest it scrolls), and the slider's notches 22 apart from 88 left of the
// screen centre.
constexpr int kPitch = 116;
constexpr int kTop = 128;
constexpr int kNotchFirst = -88;
constexpr int kNotchPitch = 22;

// The fields of the save text ("KELP_v2.0|s0|s1|...|"); settings slot n is field n + 1.
std::vector<std::string> SaveFields(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> fields;
  std::stringstream ss(text);
  for (std::string f; std::getline(ss, f, '|');) fields.push_back(f);
  return fields;
}

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g.FixClock(7000);
    ASSERT_EQ(g.SkipLoading(), 361);
    Open();
  }
  // "Options" is the third row of the main list (after "Start Game" and the name row).
  void Open() {
    Press(VoKey::Down);
    Press(VoKey::Down);
    Press(VoKey::Enter);
    ASSERT_EQ(vo_kelp_KELP_OptCred, kOverlayOptionsScreen);
  }
  void Press(int key) {
    g.Tap(key);
    g.Update();
  }
  void Select(int item) {
    while (g.MenuPos(kMenuSelected) < item) Press(VoKey::Down);
    while (g.MenuPos(kMenuSelected) > item) Press(VoKey::Up);
    ASSERT_EQ(g.MenuPos(kMenuSelected), item);
  }
  // The vertical centre row `item` was drawn at in the last update.
  float RowY(int item) const { return static_cast<float>(g.MenuPos(kMenuScrollPos) + kPitch * item); }
  static int& Setting(int slot) { return vo_kelp_KELP_Set[slot]; }

  GameDriver g;
};

TEST_F(OptionsTest, OpensOnTheListTopAndShowsEveryRow) {
  EXPECT_EQ(g.MenuPos(kMenuScrollTarget), kTop);
  g.Update(120);
  // The position eases 1/8 of the way per update and truncates, so it rests a few
  // units short of the target.
  EXPECT_LE(kTop - g.MenuPos(kMenuScrollPos), 7);
  EXPECT_GE(kTop - g.MenuPos(kMenuScrollPos), 0);
  for (const char* label : {"Back", "Fullscreen [F11]", "SFX", "Music", "Invert Y - Left Stick"}) {
    EXPECT_TRUE(g.FrameShows(label)) << label;
  }
  EXPECT_FALSE(g.FrameShows("Overscan"));  // a console row
  EXPECT_TRUE(g.FrameShows("Inverted"));   // both sticks start inverted on the desktop
  EXPECT_EQ(g.Mode(), G::kModeMenu);
  EXPECT_FALSE(g.FrameShows("Start Game"));  // the menu handler no longer runs
}

TEST_F(OptionsTest, SliderStepsOncePerPressAndStaysInItsRange) {
  Select(kItemSfx);
  ASSERT_EQ(Setting(kSetSfxVolume), 7);
  struct Step {
    int key;
    int presses;
    int expected;
  };
  const Step steps[] = {
      {VoKey::Left, 3, 4},  {VoKey::Left, 4, 0}, {VoKey::Left, 2, 0},  // clamped at 0
      {VoKey::Right, 1, 1}, {VoKey::Right, 12, 10},                  // clamped at 10
  };
  for (const Step& s : steps) {
    for (int i = 0; i < s.presses; ++i) Press(s.key);
    EXPECT_EQ(Setting(kSetSfxVolume), s.expected) << s.key << " x" << s.presses;
  }
  // Held, the key steps once until released.
  g.Hold(VoKey::Left);
  g.Update(40);
  g.Release(VoKey::Left);
  g.Update();
  EXPECT_EQ(Setting(kSetSfxVolume), 9);
  // Only the selected row listens.
  EXPECT_EQ(Setting(kSetMusicVolume), 7);
}

TEST_F(OptionsTest, ButtonOneJumpsToTheOtherEndOrFlips) {
  struct Case {
    int item;
    int setting;
    int before;
    int after;
  };
  const Case cases[] = {
      {kItemSfx, kSetSfxVolume, 0, 10},     {kItemSfx, kSetSfxVolume, 10, 0},
      {kItemMusic, kSetMusicVolume, 4, 0},  {kItemInvertLeft, kSetInvertLeftY, 1, 0},
      {kItemInvertLeft, kSetInvertLeftY, 0, 1}, {kItemScreenshot, kSetScreenshot, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Select(c.item);
    g.Update(60);  // scrolled into view: a row off the screen takes no input
    Setting(c.setting) = c.before;
    Press(VoKey::Enter);
    EXPECT_EQ(Setting(c.setting), c.after);
    EXPECT_EQ(vo_kelp_KELP_OptCred, kOverlayOptionsScreen);
  }
  EXPECT_EQ(vo_kelp_KELP_ScreenshotMode, 1);  // the live copy follows its row

  // The framerate row drives the frame-rate display the same way.
  Select(kItemFrameRate);
  g.Update(60);
  Press(VoKey::Space);
  EXPECT_EQ(vo_kelp_KELP_DebugMode, 1);
}

TEST_F(OptionsTest, FullscreenRowSwitchesTheWindowAndKeepsItsScratchSlot) {
  Select(kItemFullscreen);
  const int windows = g.host.WindowsCreated();
  Press(VoKey::Enter);
  EXPECT_EQ(vo_kelp_KELP_Fullscreen, 1);
  EXPECT_EQ(g.host.WindowsCreated(), windows + 1);
  EXPECT_EQ(Setting(99), 0);
  Press(VoKey::Right);  // a button row has no value to step
  EXPECT_EQ(Setting(99), 0);
  Press(VoKey::Enter);
  EXPECT_EQ(vo_kelp_KELP_Fullscreen, 0);
}

// Each way out is heard as one confirm sound: sound 99 starts on one channel only. The
// row's own activation already plays it, so leaving through "Back" must not start it
// again on a second channel (twice as loud). The effect is a short silent buffer; no
// other effect is loaded, so the channel count is the confirm sound's.
TEST_F(OptionsTest, EveryWayOutPlaysTheConfirmSoundOnce) {
  constexpr int kSfxConfirm = 99;
  constexpr int kFrames = 2205;
  g.host.decodeSound = [](const String&, int* length, int* channels, int* format, int* hertz) {
    *length = kFrames, *channels = 1, *format = 2, *hertz = 22050;
    return static_cast<unsigned char*>(std::calloc(kFrames, 2));
  };
  vo_kelp_KELP_SFX[kSfxConfirm] = vo_audio_LoadSound(String("confirm.wav"));
  ASSERT_TRUE(vo_kelp_KELP_SFX[kSfxConfirm]);
  Setting(kSetSfxVolume) = 7;

  enum class How { kButton, kPointer, kKey };
  const struct {
    const char* name;
    How how;
  } ways[] = {{"Back row, button 1", How::kButton}, {"Back row, pointer", How::kPointer}, {"back key", How::kKey}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    if (w.how != How::kKey) Select(kItemBack);
    const int before = vo_kelp_KELP_LChan;
    if (w.how == How::kButton) Press('Z');
    if (w.how == How::kPointer) {
      g.Click(GameDriver::kWidth / 2.0f, RowY(kItemBack));
      g.Update();
    }
    if (w.how == How::kKey) Press(VoKey::Escape);
    ASSERT_EQ(vo_kelp_KELP_OptCred, 0);
    EXPECT_EQ((vo_kelp_KELP_LChan - before + 32) % 32, 1);
    g.Update();
    Press(VoKey::Enter);  // the menu row is still "Options"
    ASSERT_EQ(vo_kelp_KELP_OptCred, kOverlayOptionsScreen);
  }
}

TEST_F(OptionsTest, BackRowAndBackKeyBothCloseAndSave) {
  struct Way {
    const char* name;
    bool backRow;     // the "Back" row with button 1, else the back key
    int key;
    int selectedAfter;
  };
  const Way ways[] = {
      {"Back row", true, VoKey::Enter, 0},
      {"escape", false, VoKey::Escape, kItemSfx},
      {"button 3", false, 'C', kItemSfx},
  };
  int volume = 7;
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    Select(kItemSfx);
    Press(VoKey::Left);
    volume -= 1;
    if (w.backRow) Select(kItemBack);
    Press(w.key);
    EXPECT_EQ(vo_kelp_KELP_OptCred, 0);
    EXPECT_EQ(g.MenuPos(kMenuSelected), w.selectedAfter);
    const std::vector<std::string> fields = SaveFields(g.host.StatePath());
    ASSERT_GT(fields.size(), 2u);
    EXPECT_EQ(fields[1 + kSetSfxVolume], std::to_string(volume));
    // Back at the menu, and the press that closed the screen did nothing there.
    g.Update();
    EXPECT_TRUE(g.FrameShows("Start Game"));
    EXPECT_EQ(g.MenuPos(G::kMenuPage), G::kPageMain);
    // The menu row is still "Options": reopen from there.
    Press(VoKey::Enter);
    ASSERT_EQ(vo_kelp_KELP_OptCred, kOverlayOptionsScreen);
  }
}

TEST_F(OptionsTest, SelectingTheLastRowPullsTheListUpUntilItIsInView) {
  g.Update(120);
  const int top = g.MenuPos(kMenuScrollPos);
  ASSERT_GT(RowY(kItemFrameRate), vo_kelp_jscrh - kRowEdge);  // below the bottom edge at first
  Select(kItemFrameRate);
  g.Update(240);
  EXPECT_LT(g.MenuPos(kMenuScrollPos), top);
  EXPECT_LT(RowY(kItemFrameRate), static_cast<float>(vo_kelp_jscrh - kRowEdge + kRowPull));
  EXPECT_TRUE(g.FrameShows("Framerate [F1]"));
  // Back to the top row: the list comes down again, but no further than its top.
  Select(kItemBack);
  g.Update(240);
  EXPECT_GT(RowY(kItemBack), static_cast<float>(kRowEdge));
  EXPECT_LE(g.MenuPos(kMenuScrollPos), kTop);
}

TEST_F(OptionsTest, PointerSelectsThenEditsAndOnlyBackAnswersAPressOnItself) {
  g.Update(120);
  const float cx = static_cast<float>(vo_kelp_jscrw / 2);
  // A press on the SFX row selects it; another on its fourth notch sets 3.
  g.Click(cx - 150, RowY(kItemSfx));
  g.Update();
  EXPECT_EQ(g.MenuPos(kMenuSelected), kItemSfx);
  EXPECT_EQ(Setting(kSetSfxVolume), 7);
  g.Click(cx + kNotchFirst + kNotchPitch * 3 - 6, RowY(kItemSfx));
  g.Update();
  EXPECT_EQ(Setting(kSetSfxVolume), 3);

  // A toggle flips once per press on its value.
  g.Click(cx - 150, RowY(kItemInvertLeft));
  g.Update();
  ASSERT_EQ(g.MenuPos(kMenuSelected), kItemInvertLeft);
  g.PointerDown(cx + 72, RowY(kItemInvertLeft));
  g.Update(10);
  g.PointerUp(cx + 72, RowY(kItemInvertLeft));
  g.Update();
  EXPECT_EQ(Setting(kSetInvertLeftY), 0);

  // "Back": the first press selects it, the next one leaves.
  g.Click(cx, RowY(kItemBack));
  g.Update();
  EXPECT_EQ(g.MenuPos(kMenuSelected), kItemBack);
  EXPECT_EQ(vo_kelp_KELP_OptCred, kOverlayOptionsScreen);
  g.Click(cx, RowY(kItemBack));
  EXPECT_EQ(vo_kelp_KELP_OptCred, 0);
}

TEST_F(OptionsTest, FastDragStopsTheSelectionPullAndTheTargetStaysCapped) {
  g.Update(120);
  // A drag from the screen's left margin, outside every row, moving down fast.
  float y = 200;
  g.PointerDown(20, y);
  g.Update();
  for (int i = 0; i < 20; ++i) {
    // Each update moves the target by the velocity the drag left in the one before.
    const int velocity = g.MenuPos(kMenuScrollVelocity);
    y += 12;
    g.host.MouseMove(20, y);
    g.Update();
    EXPECT_LE(g.MenuPos(kMenuScrollTarget), kTop + velocity) << i;
    EXPECT_GT(g.MenuPos(kMenuScrollVelocity), kDragThreshold);
  }
  EXPECT_EQ(vo_kelp_kdis[kLatchRowDragged], 1);
  EXPECT_EQ(vo_kelp_kdis[kLatchRowPointer], kPressDragging);
  // Let go, the list settles back on its top: it cannot stay dragged below it.
  g.PointerUp(20, y);
  g.Update(120);
  EXPECT_EQ(g.MenuPos(kMenuScrollVelocity), 0);
  EXPECT_EQ(g.MenuPos(kMenuScrollTarget), kTop);
  EXPECT_EQ(g.MenuPos(kMenuScrollPos), kTop);

  // Dragged up: the target follows, and with the pull off the selected "Back" row
  // stays out of view; a key move turns the pull back on.
  g.PointerDown(20, 500);
  g.Update();
  for (int i = 0; i < 30; ++i) {
    g.host.MouseMove(20, 500 - 12.0f * static_cast<float>(i + 1));
    g.Update();
  }
  g.PointerUp(20, 140);
  g.Update(60);
  EXPECT_LT(RowY(kItemBack), static_cast<float>(kRowEdge));
  Press(VoKey::Down);
  Press(VoKey::Up);
  g.Update(240);
  EXPECT_GT(RowY(kItemBack), static_cast<float>(kRowEdge));
}

}  // namespace

namespace {

// On the console the overscan row comes second and every row below moves down one;
// while it is selected, white marks frame the corners of the screen.
TEST_F(OptionsTest, ConsoleAddsTheOverscanRowWithItsCornerMarks) {
  vo_kelp_isOuya = 1;
  g.Update(120);
  EXPECT_TRUE(g.FrameShows("Overscan"));
  auto cornerMarks = [&] {
    int n = 0;
    for (const GameDriver::Record& r : g.Frame()) {
      const bool white = r.f[kStyleRed] == 255 && r.f[kStyleGreen] == 255 && r.f[kStyleBlue] == 255;
      const bool corner = (r.x() == 0 || r.x() + r.f[kRecFrame] == vo_kelp_jscrw) &&
                          (r.y() == 0 || r.y() + r.f[kRecH] == vo_kelp_jscrh);
      n += r.command() == kCmdRect && white && corner;
    }
    return n;
  };
  EXPECT_EQ(cornerMarks(), 0);
  Select(1);
  g.Update();
  EXPECT_EQ(cornerMarks(), 8);
  Setting(kSetOverscan) = 5;
  Press(VoKey::Right);
  EXPECT_EQ(Setting(kSetOverscan), 6);
  // The last row is now number 8, and down stops there.
  for (int i = 0; i < 10; ++i) Press(VoKey::Down);
  EXPECT_EQ(g.MenuPos(kMenuSelected), 8);
  g.Update(240);
  EXPECT_TRUE(g.FrameShows("Framerate [F1]"));
}

}  // namespace
