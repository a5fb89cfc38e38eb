// A game standing at its main menu, for the tests of the menu and the screens it opens:
// loaded with the clock held still, and presses that are followed by an update with
// everything released, so that the next press is seen as new.
#pragma once

#include <gtest/gtest.h>

#include "tests/game/game_driver.h"

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g.FixClock(7000);
    ASSERT_EQ(g.SkipLoading(), 361);
    ASSERT_EQ(g.MenuPos(c_MyGame::kMenuPage), c_MyGame::kPageMain);
  }
  void Press(int key) {
    g.Tap(key);
    g.Update();
  }
  void PressAt(float x, float y) {
    g.Click(x, y);
    g.Update();
  }
  GameDriver g;
};

// The same with row `kRow` of the main list selected by pressing down.
template <int kRow>
class MenuRowTest : public MainMenuTest {
 protected:
  void SetUp() override {
    MainMenuTest::SetUp();
    if (HasFatalFailure()) return;
    for (int i = 0; i < kRow; ++i) Press(VoKey::Down);
    ASSERT_EQ(g.MenuPos(c_MyGame::kMenuMainRow), kRow);
  }
};
