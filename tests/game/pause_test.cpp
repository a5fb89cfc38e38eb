// The pause inside the real game on the windowless host: the menu button and the corner
// press, the pause screen's keys and icons and its three actions, options over the
// paused game and back, no pause during the game-over sequence, and the toy in the
// ring (the paddle, bounces, the "rally:best" counter, the serve from the centre).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/game_over.h"
#include "framework/menu_widgets.h"
#include "framework/options.h"
#include "framework/pause_menu.h"
#include "framework/sound.h"
#include "tests/game/game_driver.h"

namespace {

using G = c_MyGame;

class PauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g.FixClock(7000);
    ASSERT_EQ(g.SkipLoading(), 361);
    // "Start Game", "Ea5y" (the list opens on the second row).
    Press(VoKey::Enter);
    Press(VoKey::Up);
    Press(VoKey::Enter);
    ASSERT_EQ(g.Mode(), G::kModePlaying);
    // The empty microgame: nothing moves, it can only run out of time.
    g.SetPlr(G::kSlotNextGame, 0);
    g.UpdateWhile([&] { return g.Plr(G::kSlotWipe) != G::kNoWipe; });
    ASSERT_EQ(vo_kelp_KELP_Paused, 0);
  }
  void Press(int key) {
    g.Tap(key);
    g.Update();
  }
  static bool Paused() { return vo_kelp_KELP_Paused == 1; }
  int Selected() const { return g.MenuPos(kMenuPauseButton); }
  // Updates until the icon column has slid fully in.
  void ShowColumn() {
    g.UpdateWhile([&] { return g.MenuPos(kMenuPauseColumn) < kColumnShown; }, 100);
    ASSERT_EQ(g.MenuPos(kMenuPauseColumn), kColumnShown);
  }
  static float IconY(int button) { return static_cast<float>(vo_kelp_jscrh / 2 + (button - 1) * 128); }

  GameDriver g;
};

TEST_F(PauseTest, MenuButtonPausesOncePerPressAndHoldsTheGame) {
  ASSERT_EQ(vo_kelp_KELP_MusicPlaying, kMusicOn);
  g.Hold(VoKey::Escape);
  g.Update();  // the game loop runs once more before the overlay pauses
  const float timer = g.Plr(G::kSlotTimer);
  g.Update(29);
  EXPECT_TRUE(Paused());  // flipped once, however long it is held
  EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicPaused);
  EXPECT_TRUE(g.FrameShows("Paused"));
  g.Release(VoKey::Escape);
  g.Update(60);
  EXPECT_TRUE(Paused());
  EXPECT_EQ(g.Plr(G::kSlotTimer), timer);  // the stage's time stands still

  Press(VoKey::Escape);
  EXPECT_FALSE(Paused());
  EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicOn);
  g.Update(10);
  EXPECT_LT(g.Plr(G::kSlotTimer), timer);
  EXPECT_FALSE(g.FrameShows("Paused"));

  // A tap shorter than one update pauses too, and so does the backquote key.
  g.Hold(VoKey::Escape);
  g.Release(VoKey::Escape);
  g.Update();
  EXPECT_TRUE(Paused());
  g.Update();
  Press(192);  // backquote
  EXPECT_FALSE(Paused());
}

TEST_F(PauseTest, NoPauseDuringTheGameOverSequence) {
  vo_kelp_EndGame(kEndGameOver);
  for (int i = 0; i < 5; ++i) {
    Press(VoKey::Escape);
    EXPECT_FALSE(Paused()) << i;
    EXPECT_FALSE(g.FrameShows("Paused"));
  }
  g.UpdateWhile([&] { return g.Mode() != G::kModeMenu; }, 400);
  EXPECT_EQ(g.Mode(), G::kModeMenu);
}

TEST_F(PauseTest, KeysMoveTheSelectionOneStepPerPressWithinTheColumn) {
  Press(VoKey::Escape);
  ASSERT_TRUE(Paused());
  EXPECT_EQ(Selected(), kPauseResume);  // every pause opens on "resume"
  struct Step {
    int key;
    int presses;
    int expected;
  };
  const Step steps[] = {
      {VoKey::Down, 3, kPauseOptions},  // three downs stop at options
      {VoKey::Up, 1, kPauseResume},
      {VoKey::Up, 4, kPauseQuit},       // up at quit does nothing
  };
  for (const Step& s : steps) {
    for (int i = 0; i < s.presses; ++i) Press(s.key);
    EXPECT_EQ(Selected(), s.expected) << s.key;
  }
  // Up and down held together: one step for the press.
  g.Hold(VoKey::Down);
  g.Hold(VoKey::Up);
  g.Update(20);
  g.Release(VoKey::Down);
  g.Release(VoKey::Up);
  g.Update();
  EXPECT_EQ(Selected(), kPauseResume);
  EXPECT_TRUE(Paused());
}

TEST_F(PauseTest, QuitStartsTheGameOverSequenceWithReasonTwo) {
  Press(VoKey::Escape);
  Press(VoKey::Up);
  Press(VoKey::Enter);
  EXPECT_FALSE(Paused());
  EXPECT_GE(vo_kelp_KELP_EndofGame, 1);
  EXPECT_EQ(vo_kelp_KELP_EndReason, kEndQuit);
  EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicPaused);  // left for the sequence to stop
  g.Update(60);
  EXPECT_TRUE(g.FrameShows("Quit"));
  EXPECT_TRUE(g.FrameShows("Game"));
  g.UpdateWhile([&] { return g.Mode() != G::kModeMenu; }, 400);
  EXPECT_EQ(g.Mode(), G::kModeMenu);
  EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicNone);
}

TEST_F(PauseTest, ResumeButtonGoesBackToTheGameWithItsMusic) {
  Press(VoKey::Escape);
  Press(VoKey::Space);
  EXPECT_FALSE(Paused());
  EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicOn);
  EXPECT_EQ(vo_kelp_KELP_EndofGame, 0);
}

TEST_F(PauseTest, OptionsOverThePausedGameAndBack) {
  Press(VoKey::Escape);
  Press(VoKey::Down);
  Press(VoKey::Enter);
  ASSERT_EQ(vo_kelp_KELP_OptCred, kOverlayOptionsScreen);
  EXPECT_EQ(g.MenuPos(kMenuScrollTarget), kScrollTop);
  g.Update(30);
  EXPECT_TRUE(Paused());
  EXPECT_EQ(g.Mode(), G::kModePlaying);
  EXPECT_TRUE(g.FrameShows("SFX"));
  EXPECT_FALSE(g.FrameShows("Paused"));

  // Music down by two, then out with the menu button: the same press does not resume.
  while (g.MenuPos(kMenuSelected) < 3) Press(VoKey::Down);
  Press(VoKey::Left);
  Press(VoKey::Left);
  EXPECT_EQ(vo_kelp_KELP_Set[kSetMusicVolume], 5);
  g.Hold(VoKey::Escape);
  g.Update(10);
  g.Release(VoKey::Escape);
  g.Update();
  EXPECT_EQ(vo_kelp_KELP_OptCred, 0);
  EXPECT_TRUE(Paused());
  EXPECT_TRUE(g.FrameShows("Paused"));
  EXPECT_EQ(Selected(), kPauseOptions);

  Press(VoKey::Escape);
  EXPECT_FALSE(Paused());
}

TEST_F(PauseTest, PauseIconAndCornerPressPauseAndIconsAnswerFreshPresses) {
  // The faint icon in the corner while the game runs.
  bool icon = false;
  for (const GameDriver::Record& r : g.Frame()) {
    icon = icon || (r.command() == kCmdImage && r.slot() == kImgIconSheet && r.frame() == kIconPause &&
                    r.x() == 24 && r.y() == 24);
  }
  EXPECT_TRUE(icon);

  g.Click(10, 12);
  EXPECT_TRUE(Paused());
  g.Update();
  ShowColumn();

  // The gear opens the options; the press still held when they close does not open
  // them again.
  g.PointerDown(kColumnShown, IconY(kPauseOptions));
  g.Update();
  ASSERT_EQ(vo_kelp_KELP_OptCred, kOverlayOptionsScreen);
  Press(VoKey::Escape);
  EXPECT_EQ(vo_kelp_KELP_OptCred, 0);
  g.Update(10);
  EXPECT_EQ(vo_kelp_KELP_OptCred, 0);
  g.PointerUp(kColumnShown, IconY(kPauseOptions));
  g.Update();

  // Resume by its icon; the press, held on into the corner, does not pause again.
  ShowColumn();
  g.PointerDown(kColumnShown, IconY(kPauseResume));
  g.Update();
  EXPECT_FALSE(Paused());
  g.host.MouseMove(10, 10);
  g.Update(10);
  EXPECT_FALSE(Paused());
  g.PointerUp(10, 10);
  g.Update();
  g.Click(10, 10);
  EXPECT_TRUE(Paused());
}

TEST_F(PauseTest, ColumnSlidesInAndHidesAfterTenIdleSeconds) {
  Press(VoKey::Escape);
  ASSERT_EQ(g.MenuPos(kMenuPauseColumn), kColumnHidden + 2 * 8);  // two frames in
  ShowColumn();
  g.Update(600);
  EXPECT_EQ(g.MenuPos(kMenuPauseColumn), kColumnHidden);
  Press(VoKey::Down);  // a key brings it back
  g.Update(30);
  EXPECT_EQ(g.MenuPos(kMenuPauseColumn), kColumnShown);
}

// ---- the toy ---------------------------------------------------------------------------

class ToyTest : public PauseTest {
 protected:
  static float& Toy(int slot) { return vo_kelp_paused[slot]; }
  static float HeadingOfSquare() {
    float a = static_cast<float>(std::atan2(Toy(kToyVX), -Toy(kToyVY)) * 180.0 / M_PI);
    return a < 0 ? a + 360 : a;
  }
  // The ring's centre and radius on the 800 x 600 screen, written out: 256 left of the
  // right edge, half-way down, 196 across.
  static constexpr float kRingX = 544, kRingY = 300, kRingRadius = 196;
  static float DistanceFromCentre() {
    return std::hypot(Toy(kToyX) - kRingX, Toy(kToyY) - kRingY);
  }
  int LinesInFrame() const {
    int n = 0;
    for (const GameDriver::Record& r : g.Frame()) n += r.command() == kCmdLine;
    return n;
  }
};

TEST_F(ToyTest, ServesFromTheCentreBouncesAndCountsTheRally) {
  Press(VoKey::Escape);
  ASSERT_TRUE(Paused());
  EXPECT_TRUE(g.FrameShows("0:0"));
  EXPECT_LT(DistanceFromCentre(), 10);  // served from the centre

  // A perfect player: the paddle always where the square is heading.
  int frames = 0;
  while (Toy(kToyRally) < 3 && frames < 3000) {
    Toy(kToyPaddle) = HeadingOfSquare();
    g.Update();
    ++frames;
    ASSERT_LT(DistanceFromCentre(), kRingRadius + 20) << "escaped the paddle at frame " << frames;
  }
  ASSERT_EQ(Toy(kToyRally), 3);
  EXPECT_TRUE(g.FrameShows("3:0"));
  EXPECT_EQ(LinesInFrame(), 3);  // the trail through the three hits
  const float speedAfterThree = Toy(kToySpeed);
  EXPECT_NEAR(speedAfterThree, 3 + 3 * 0.1f, 1e-4f);

  // Then a miss: the paddle turned away, the square flies out and is served again.
  int served = 0;
  for (int i = 0; i < 3000 && served == 0; ++i) {
    Toy(kToyPaddle) = std::fmod(HeadingOfSquare() + 90, 360.0f);
    g.Update();
    if (Toy(kToyRally) == 0) served = i + 1;
  }
  ASSERT_GT(served, 0);
  EXPECT_TRUE(g.FrameShows("0:3"));
  EXPECT_EQ(Toy(kToyBest), 3);
  EXPECT_EQ(Toy(kToySpeed), 3);
  // One step out from the centre, at the pace of the new serve (1 to 2.5 a frame).
  EXPECT_GE(DistanceFromCentre(), 0.99f);
  EXPECT_LE(DistanceFromCentre(), 2.51f);
  EXPECT_EQ(LinesInFrame(), 0);

  // Unpaused, the toy forgets its rally and best; the next pause starts at 0:0.
  Press(VoKey::Escape);
  ASSERT_FALSE(Paused());
  Press(VoKey::Escape);
  EXPECT_TRUE(g.FrameShows("0:0"));
}

TEST_F(ToyTest, HeldDirectionTurnsThePaddleAndSpinsIt) {
  Press(VoKey::Escape);
  g.Hold(VoKey::Right);
  g.Update(5);
  // Once the stick is at full right the paddle turns 4 degrees a frame, clockwise.
  const float start = Toy(kToyPaddle);
  EXPECT_GT(start, 0);
  g.Update(5);
  EXPECT_NEAR(Toy(kToyPaddle), start + 20, 1e-3f);
  EXPECT_GT(Toy(kToySpin), 0);
  EXPECT_LE(Toy(kToySpin), 4);
  g.Release(VoKey::Right);
  g.Hold(VoKey::Left);
  g.Update(200);
  EXPECT_GE(Toy(kToyPaddle), 0);
  EXPECT_LT(Toy(kToyPaddle), 360);
  EXPECT_LT(Toy(kToySpin), 0);
  EXPECT_GE(Toy(kToySpin), -4);
}

}  // namespace
