// The main menu driven as a player would: keys and pointer presses between updates,
// the latch that makes every action need a fresh press, the practice selection, the
// difficulty page with its practice row, and "Quit".
#include <gtest/gtest.h>

#include "tests/game/menu_fixture.h"

namespace {

using G = c_MyGame;

constexpr int kLogoStart = -64;  // where the title logo starts its drop, above the screen

// Row positions at 800 x 600: the main list with the name row starts at H - 200 with
// a pitch of 40; the difficulty list of four rows starts at H - 192 with a pitch of 48.
constexpr float kListX = 200 + 12;
float MainRowY(int row) { return 400.0f + 40.0f * static_cast<float>(row); }
float DifficultyRowY(int row) { return 408.0f + 48.0f * static_cast<float>(row); }

using MenuTest = MainMenuTest;

TEST_F(MenuTest, PressOnAnUnselectedRowOnlySelectsIt) {
  ASSERT_EQ(g.MenuPos(G::kMenuMainRow), 0);
  PressAt(kListX, MainRowY(2));  // "Options"
  EXPECT_EQ(g.MenuPos(G::kMenuMainRow), 2);
  EXPECT_EQ(vo_kelp_KELP_OptCred, 0);

  PressAt(kListX, MainRowY(0));  // "Start Game", not selected: selected only
  EXPECT_EQ(g.MenuPos(G::kMenuMainRow), 0);
  EXPECT_EQ(g.MenuPos(G::kMenuPage), G::kPageMain);

  PressAt(kListX, MainRowY(0));  // the selected row: activated
  EXPECT_EQ(g.MenuPos(G::kMenuPage), G::kPageDifficulty);
}

TEST_F(MenuTest, PressOnTheDifficultyListSelectsThenStarts) {
  Press(VoKey::Enter);
  ASSERT_EQ(g.MenuPos(G::kMenuPage), G::kPageDifficulty);
  ASSERT_EQ(g.MenuPos(G::kMenuDifficultyRow), 1);
  PressAt(kListX, DifficultyRowY(3));
  EXPECT_EQ(g.MenuPos(G::kMenuDifficultyRow), 3);
  EXPECT_EQ(g.Mode(), G::kModeMenu);
  g.Click(kListX, DifficultyRowY(3));
  EXPECT_EQ(g.Mode(), G::kModeStarting);
  EXPECT_EQ(vo_kelp_KELP_GameType, 1 + G::kPracticeOffset);  // practice of microgame 1
  EXPECT_EQ(vo_kelp_KeyPadMouse, kMethodPointer);
}

TEST_F(MenuTest, HoldingSelectActivatesOnce) {
  g.Hold(VoKey::Enter);
  g.Update(30);
  // "Start Game" turned the page; the held key did not also pick a difficulty.
  EXPECT_EQ(g.MenuPos(G::kMenuPage), G::kPageDifficulty);
  EXPECT_EQ(g.Mode(), G::kModeMenu);
  g.Release(VoKey::Enter);
  g.Update();
  g.Tap(VoKey::Enter);
  EXPECT_EQ(g.Mode(), G::kModeStarting);
  EXPECT_EQ(vo_kelp_KELP_GameType, 2);  // the list opens on "N0rma1"
  EXPECT_EQ(vo_kelp_KeyPadMouse, kMethodKeyboard);
}

TEST_F(MenuTest, KeysMoveTheSelectionOncePerPressWithinTheList) {
  g.Hold(VoKey::Down);
  g.Update(20);
  EXPECT_EQ(g.MenuPos(G::kMenuMainRow), 1);
  g.Release(VoKey::Down);
  g.Update();
  for (int i = 0; i < 6; ++i) Press(VoKey::Down);
  EXPECT_EQ(g.MenuPos(G::kMenuMainRow), 4);  // "Quit" is the last row
  Press(VoKey::Up);
  EXPECT_EQ(g.MenuPos(G::kMenuMainRow), 3);
}

TEST_F(MenuTest, DifficultySelectionWrapsAndTheBackKeyReturns) {
  Press(VoKey::Enter);
  Press(VoKey::Up);
  Press(VoKey::Up);
  EXPECT_EQ(g.MenuPos(G::kMenuDifficultyRow), 3);  // 1 -> 0 -> wrapped to the practice row
  Press(VoKey::Down);
  EXPECT_EQ(g.MenuPos(G::kMenuDifficultyRow), 0);
  Press(VoKey::Escape);
  EXPECT_EQ(g.MenuPos(G::kMenuPage), G::kPageMain);
}

TEST_F(MenuTest, PracticeSelectionWrapsOncePerPress) {
  struct Step {
    int key;
    int practice;  // after the press
  };
  const Step steps[] = {{VoKey::Left, 14}, {VoKey::Right, 1}, {VoKey::Right, 2}, {VoKey::Left, 1},
                        {VoKey::Left, 14}, {VoKey::Left, 13}};
  for (const Step& s : steps) {
    Press(s.key);
    EXPECT_EQ(g.MenuPos(G::kMenuPractice), s.practice);
    EXPECT_EQ(vo_kelp_KELP_Set[kSetPractice], s.practice);
  }
  g.Hold(VoKey::Right);
  g.Update(25);
  g.Release(VoKey::Right);
  g.Update();
  EXPECT_EQ(g.MenuPos(G::kMenuPractice), 14);
}

TEST_F(MenuTest, PracticeSettingHoldsTheUnwrappedValueForOneUpdate) {
  g.Tap(VoKey::Left);  // 1 -> 0, wrapped to 14 after the setting was written
  EXPECT_EQ(vo_kelp_KELP_Set[kSetPractice], 0);
  EXPECT_EQ(g.MenuPos(G::kMenuPractice), 14);
  g.Update();
  EXPECT_EQ(vo_kelp_KELP_Set[kSetPractice], 14);
}

TEST_F(MenuTest, PracticeRowNamesTheChosenMicrogame) {
  Press(VoKey::Enter);
  EXPECT_TRUE(g.FrameShows("GOTO 10 ' Go Home")) << g.FrameText();
  Press(VoKey::Left);
  EXPECT_TRUE(g.FrameShows("GOTO 140 ' Find the Gem")) << g.FrameText();
  EXPECT_EQ(g.game->PracticeRowText(), String("GOTO 140 ' Find the Gem"));
  EXPECT_TRUE(g.FrameShows("Ea5y > N0rma1 Har&&&&*$")) << g.FrameText();
}

TEST_F(MenuTest, MainListShowsItsRowsWithTheSelectionMark) {
  g.Update();
  EXPECT_TRUE(g.FrameShows("> Start Game Name -")) << g.FrameText();  // the player's name follows
  EXPECT_TRUE(g.FrameShows("Options Credits Quit")) << g.FrameText();
}

TEST_F(MenuTest, BackdropClosesOnTheMainPageAndPartsOnTheDifficultyPage) {
  // Set-up leaves it at W - 32; the update that ends loading already closes it by 32.
  EXPECT_EQ(g.MenuPos(G::kMenuSlide), GameDriver::kWidth - 64);
  g.Update(30);
  EXPECT_EQ(g.MenuPos(G::kMenuSlide), 0);
  Press(VoKey::Enter);
  g.Update(40);
  EXPECT_EQ(g.MenuPos(G::kMenuSlide), GameDriver::kWidth);
  // The update that turns back to the main list parts by 32 and closes by 32.
  Press(VoKey::Escape);
  EXPECT_EQ(g.MenuPos(G::kMenuSlide), GameDriver::kWidth - 32);
  g.Update(2);
  EXPECT_EQ(g.MenuPos(G::kMenuSlide), GameDriver::kWidth - 32 * 3);
}

TEST_F(MenuTest, LogoDropsFourUnitsPerUpdateUntilItRests) {
  const int start = g.MenuPos(G::kMenuLogoDrop);
  EXPECT_EQ(start, kLogoStart + 4);  // the menu ran in the update that ended loading
  g.Update(10);
  EXPECT_EQ(g.MenuPos(G::kMenuLogoDrop), start + 40);
  g.Update(100);
  EXPECT_EQ(g.MenuPos(G::kMenuLogoDrop), 140);
}

TEST_F(MenuTest, QuitEndsTheProgramWithCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        for (int i = 0; i < 4; ++i) Press(VoKey::Down);
        Press(VoKey::Enter);
        std::exit(3);  // not reached when "Quit" works
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
