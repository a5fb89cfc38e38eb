// The name entry in the real game, opened from the menu's "Name" row and played with
// keys and pointer presses between updates: the character cycle, the auto-repeat of a
// held direction, moving between boxes, deleting, advancing with a copy of the letter,
// and finishing, which saves and asks for a score submission.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "framework/identity.h"  // kNameShown
#include "framework/name_entry.h"
#include "framework/save.h"
#include "tests/game/menu_fixture.h"
#include "tests/net/net_test_support.h"  // LoopbackServer
#include "tests/support/scoped_variable.h"

namespace {

using G = c_MyGame;

constexpr int kNameRow = 1;  // "Name - ..." in the main list
constexpr int kA = 'A' - 32;

// Box j's centre at 800 x 600, and the arrows above and below the selected box.
float BoxX(int j) { return 208.0f + 32.0f * static_cast<float>(j); }
constexpr float kBoxY = 300, kSelectedBoxY = 292;

class NameEntryTest : public MenuRowTest<kNameRow> {
 protected:
  // A finished entry sends the scores. They go to a loopback listener that accepts and
  // never answers, so the request stays in flight for as long as the test looks at it,
  // however fast a refused connection would otherwise come back.
  void SetUp() override {
    serverVariable.Set("127.0.0.1:" + std::to_string(silent.port()));
    MenuRowTest::SetUp();
    if (HasFatalFailure()) return;
    Press(VoKey::Enter);
    ASSERT_EQ(vo_kelp_KELP_OptCred, G::kOverlayName);
    ASSERT_EQ(Box(), 0);
  }
  int Box() const { return g.MenuPos(kMenuNameBox); }
  static int& Code(int box) { return vo_kelp_KELP_Username[box]; }
  static std::string Name() {
    std::string s;
    for (int j = 0; j < kNameShown; ++j) s += static_cast<char>(Code(j) + 32);
    return s;
  }

  nettest::LoopbackServer silent;
  testsupport::ScopedVariable serverVariable{kScoreServerVariable};
};

TEST_F(NameEntryTest, OpensOnTheFirstBoxOfTheSavedName) {
  EXPECT_EQ(Name(), "Name         ");
  EXPECT_TRUE(g.FrameShows("Enter Your Name")) << g.FrameText();
  EXPECT_TRUE(g.FrameShows("Finish")) << g.FrameText();
}

TEST_F(NameEntryTest, UpAndDownCycleTheCharacters) {
  struct Case {
    int from;
    int key;
    char to;
  };
  const Case cases[] = {
      {kCodeSpace, VoKey::Up, 'A'},   {kCodeSpace, VoKey::Down, '9'}, {'~' - 32, VoKey::Up, 'A'},
      {'!' - 32, VoKey::Down, '~'},   {'>' - 32, VoKey::Up, ' '},     {'@' - 32, VoKey::Down, ' '},
      {kA, VoKey::Down, '@'},         {'9' - 32, VoKey::Up, ':'},     {'Z' - 32, VoKey::Up, '['},
      {'0' - 32, VoKey::Down, '/'},
  };
  for (const Case& c : cases) {
    Code(0) = c.from;
    Press(c.key);
    EXPECT_EQ(static_cast<char>(Code(0) + 32), c.to) << "from code " << c.from;
  }
  EXPECT_EQ(vo_kelp_KELP_OptCred, G::kOverlayName);
}

TEST_F(NameEntryTest, HeldDirectionRepeatsAfterThirtyThenFifteenThenEveryTwoUpdates) {
  Code(0) = kA;
  struct Mark {
    int updates;  // since the key went down
    int changes;
  };
  const Mark marks[] = {{1, 1}, {30, 1}, {31, 2}, {45, 2}, {46, 3}, {47, 3}, {48, 4}, {60, 10}};
  g.Hold(VoKey::Up);
  int done = 0;
  for (const Mark& m : marks) {
    g.Update(m.updates - done);
    done = m.updates;
    EXPECT_EQ(Code(0) - kA, m.changes) << "after " << m.updates << " updates";
  }
  EXPECT_EQ(Name()[0], 'K');
  g.Release(VoKey::Up);
  g.Update();
  // Released, the next press changes at once again.
  Press(VoKey::Down);
  EXPECT_EQ(Name()[0], 'J');
}

TEST_F(NameEntryTest, DownWinsWhenBothDirectionsAreHeld) {
  Code(0) = kA;
  g.Hold(VoKey::Up);
  g.Hold(VoKey::Down);
  g.Update();
  EXPECT_EQ(Name()[0], '@');
}

TEST_F(NameEntryTest, LeftAndRightMoveOneBoxPerPressAndWrap) {
  Press(VoKey::Left);
  EXPECT_EQ(Box(), 12);
  Press(VoKey::Right);
  EXPECT_EQ(Box(), 0);
  g.Hold(VoKey::Right);
  g.Update(40);
  g.Release(VoKey::Right);
  g.Update();
  EXPECT_EQ(Box(), 1);
}

TEST_F(NameEntryTest, AdvanceMovesOnAndCopiesTheLetterIntoAnEmptyBox) {
  // "ABCK" with box 3 selected; box 4 is empty.
  for (int j = 0; j < 4; ++j) Code(j) = "ABCK"[j] - 32;
  for (int j = 0; j < 3; ++j) Press(VoKey::Right);
  ASSERT_EQ(Box(), 3);
  Press('Z');
  EXPECT_EQ(Box(), 4);
  EXPECT_EQ(Name(), "ABCKK        ");
  // Advancing onto a box that already has a letter keeps it.
  Press(VoKey::Left);
  Press(VoKey::Left);
  Press('Z');
  EXPECT_EQ(Box(), 3);
  EXPECT_EQ(Name(), "ABCKK        ");
  // The last box stays selected.
  for (int j = 0; j < 12; ++j) Press('Z');
  EXPECT_EQ(Box(), 12);
  EXPECT_EQ(Name(), "ABCKKKKKKKKKK");
}

TEST_F(NameEntryTest, DeleteClearsTheBoxAndStepsBackButNotBeforeTheFirst) {
  Press(VoKey::Right);
  Press('X');
  EXPECT_EQ(Box(), 0);
  EXPECT_EQ(Name(), "N me         ");
  Press('X');
  EXPECT_EQ(Box(), 0);
  EXPECT_EQ(Name(), "  me         ");
}

TEST_F(NameEntryTest, EnterFinishesWithoutAdvancingAndSavesTheName) {
  Press(VoKey::Up);  // "N" -> "O"
  Press(VoKey::Enter);
  EXPECT_EQ(vo_kelp_KELP_OptCred, 0);
  EXPECT_EQ(Box(), 0);
  EXPECT_EQ(Name(), "Oame         ");
  // The submission was asked for and went out in that same update: its request is in
  // flight, so no other may start until it ends.
  EXPECT_EQ(vo_kelp_KELP_ForceSend, 0);
  EXPECT_EQ(vo_kelp_KELP_WebQueue, 1);
  EXPECT_EQ(vo_kelp_KELP_CanSend, 0);

  std::ifstream in(g.host.StatePath());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = 0;
  for (int k = 0; k < kFieldName; ++k) at = text.find('|', at) + 1;
  EXPECT_EQ(text.substr(at, 12), "47|65|77|69|") << text.substr(0, 40);  // "O", "a", "m", "e"

  // The press that finished does not fall through to the menu, which shows the new name.
  g.Update(2);
  EXPECT_EQ(g.MenuPos(G::kMenuPage), G::kPageMain);
  EXPECT_TRUE(g.FrameShows("> Name - Oame")) << g.FrameText();
}

// A press and its release both arrive between two updates (a quick tap, or any tap
// during a stalled frame). The controls read such a key as held for that one update;
// the screen must tell Enter from button 1's other keys by the same reading.
TEST_F(NameEntryTest, AKeyTappedWithinOneUpdateActsAsAHeldOne) {
  struct Case {
    int key;
    bool finishes;
    int box;  // selected afterwards
  };
  const Case cases[] = {
      {VoKey::Enter, true, 0},
      {'V', true, 0},
      {VoKey::Escape, true, 0},
      {'Z', false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    vo_kelp_KELP_OptCred = G::kOverlayName;
    vo_kelp_KELP_MenuPos[kMenuNameBox] = 0;
    g.Update();  // nothing held: the screen's latch frees
    g.Hold(c.key);
    g.Release(c.key);
    g.Update();
    EXPECT_EQ(vo_kelp_KELP_OptCred, c.finishes ? 0 : int{G::kOverlayName});
    EXPECT_EQ(Box(), c.box);
    EXPECT_EQ(Name(), "Name         ");  // box 1 was not empty: nothing copied
  }
}

TEST_F(NameEntryTest, OpeningPressDoesNotFinishAndTheMenuButtonKeepsTheEdits) {
  // Opened again with Enter held all along: it stays open until Enter comes up.
  Press(VoKey::Escape);
  ASSERT_EQ(vo_kelp_KELP_OptCred, 0);
  g.Update();
  g.Hold(VoKey::Enter);
  g.Update(30);
  EXPECT_EQ(vo_kelp_KELP_OptCred, G::kOverlayName);
  g.Release(VoKey::Enter);
  g.Update();
  Press(VoKey::Down);  // "N" -> "M"
  Press(VoKey::Escape);
  EXPECT_EQ(vo_kelp_KELP_OptCred, 0);
  EXPECT_EQ(Name(), "Mame         ");
}

TEST_F(NameEntryTest, PointerChoosesABoxTurnsItsLetterAndFinishes) {
  PressAt(BoxX(5), kBoxY);
  EXPECT_EQ(Box(), 5);
  PressAt(BoxX(5) - 8, kSelectedBoxY - 60);  // the upper arrow
  EXPECT_EQ(Name(), "Name A       ");
  PressAt(BoxX(5) - 8, kSelectedBoxY + 60);  // the lower arrow
  EXPECT_EQ(Name(), "Name @       ");
  PressAt(BoxX(5) - 8, kSelectedBoxY + 60);
  EXPECT_EQ(Name(), "Name         ");
  PressAt(48, 38);  // the finish icon
  EXPECT_EQ(vo_kelp_KELP_OptCred, 0);
}

}  // namespace
