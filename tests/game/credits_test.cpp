// The credits in the real game, opened from the menu's "Credits" row: the game's list,
// the pace of the show (360 updates an entry, 72 with a direction held), the empty last
// entry that never reaches the middle, closing on a fresh press only, and reopening
// where the show was left.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/credits.h"
#include "tests/game/menu_fixture.h"

namespace {

using G = c_MyGame;

constexpr int kCreditsRow = 3;    // "Credits" in the main list with the name row
constexpr int kEntryUpdates = 360;
constexpr int kFastEntryUpdates = 72;
constexpr int kGameEntries = 14;  // thirteen of the framework's own and an empty one

class CreditsTest : public MenuRowTest<kCreditsRow> {
 protected:
  // Opens the credits with a key press from the menu and releases it.
  void Open() {
    Press(VoKey::Enter);
    ASSERT_EQ(vo_kelp_KELP_OptCred, G::kOverlayCredits);
  }
  static int Entry() { return vo_kelp_KELP_CredTickB / kCreditLines; }
  static int Phase() { return vo_kelp_KELP_CredTickA; }
  // Updates until the entry changes; how many it took.
  int UpdatesToNextEntry() {
    const int from = Entry();
    return g.UpdateWhile([&] { return Entry() == from; }, 2 * kEntryUpdates);
  }
};

TEST_F(CreditsTest, GameListHasThirteenEntriesAndAnEmptyOne) {
  ASSERT_EQ(vo_kelp_KELP_Creds, kGameEntries * kCreditLines);
  for (int e = 0; e < kGameEntries - 1; ++e) {
    EXPECT_GT(vo_kelp_KELP_Cred[kCreditLines * e].Length(), 0) << "entry " << e << " has no heading";
  }
  for (int i = 0; i < kCreditLines; ++i) EXPECT_EQ(vo_kelp_KELP_Cred[kCreditLines * (kGameEntries - 1) + i].Length(), 0);
}

TEST_F(CreditsTest, ShowsTheFirstEntryAndTheCornersAtOnce) {
  Open();
  g.Update(30);
  EXPECT_EQ(Entry(), 0);
  EXPECT_TRUE(g.FrameShows("Game the Skarnel project made from scratch in C++20")) << g.FrameText();
  EXPECT_TRUE(g.FrameShows("A Game by Skarnel for")) << g.FrameText();
  EXPECT_TRUE(g.FrameShows("Created using")) << g.FrameText();
  EXPECT_TRUE(g.FrameShows("Plays : 0")) << g.FrameText();
}

TEST_F(CreditsTest, EachEntryLasts360UpdatesOr72WithADirectionHeld) {
  Open();  // ran two updates: phase 1 at the opening, 2 after the release
  ASSERT_EQ(Phase(), 2);
  EXPECT_EQ(UpdatesToNextEntry(), 271 - 2);
  EXPECT_EQ(Phase(), -89);
  EXPECT_EQ(UpdatesToNextEntry(), kEntryUpdates);
  EXPECT_EQ(UpdatesToNextEntry(), kEntryUpdates);
  g.Hold(VoKey::Right);
  EXPECT_EQ(UpdatesToNextEntry(), kFastEntryUpdates);
  EXPECT_EQ(UpdatesToNextEntry(), kFastEntryUpdates);
  EXPECT_EQ(vo_kelp_KELP_OptCred, G::kOverlayCredits);  // directions do not close it
  g.Release(VoKey::Right);
  EXPECT_EQ(UpdatesToNextEntry(), kEntryUpdates);
  EXPECT_EQ(Entry(), 6);
}

TEST_F(CreditsTest, LastEntryNeverReachesTheMiddle) {
  Open();
  g.Hold(VoKey::Down);
  std::set<int> shown;
  std::string middleOfLast;
  for (int n = 0; n < 3 * kGameEntries * kFastEntryUpdates; ++n) {
    g.Update();
    shown.insert(Entry());
    if (middleOfLast.empty() && Entry() == kGameEntries - 2 && Phase() >= 90) middleOfLast = g.FrameText();
  }
  EXPECT_EQ(shown.size(), static_cast<size_t>(kGameEntries - 1));
  EXPECT_EQ(*shown.rbegin(), kGameEntries - 2);
  // The last default entry at its fullest, with the list of coming headings wrapped
  // round: its own heading, the blank one, then the first ones again.
  const std::string expected = "Thanks GoogleTest and Xvfb with xdotool for their help with testing every screen"
                               " Thanks Game Development";
  EXPECT_NE(middleOfLast.find(GameDriver::WithoutSpaces(expected)), std::string::npos) << middleOfLast;
}

TEST_F(CreditsTest, ClosesOnAFreshPressOnlyAndTheClosingFrameIsDrawnInFull) {
  g.Hold(VoKey::Enter);  // opens it and stays down
  g.Update(40);
  EXPECT_EQ(vo_kelp_KELP_OptCred, G::kOverlayCredits);
  g.Release(VoKey::Enter);
  g.Update(10);
  EXPECT_EQ(vo_kelp_KELP_OptCred, G::kOverlayCredits);

  struct Closer {
    const char* what;
    bool pointer;
    int key;
  };
  const Closer closers[] = {{"button 1", false, 'Z'}, {"button 2", false, 'X'}, {"button 3", false, 'C'},
                            {"menu button", false, VoKey::Escape}, {"pointer", true, 0}};
  for (const Closer& c : closers) {
    if (vo_kelp_KELP_OptCred != G::kOverlayCredits) {
      Press(VoKey::Enter);  // reopen from the menu, whose row is still "Credits"
      g.Update(5);
    }
    ASSERT_EQ(vo_kelp_KELP_OptCred, G::kOverlayCredits) << c.what;
    if (c.pointer) {
      g.PointerDown(400, 300);
    } else {
      g.Hold(c.key);
    }
    g.Update();
    EXPECT_EQ(vo_kelp_KELP_OptCred, 0) << c.what;
    EXPECT_TRUE(g.FrameShows("Plays : 0")) << c.what << ": " << g.FrameText();
    if (c.pointer) {
      g.PointerUp(400, 300);
    } else {
      g.Release(c.key);
    }
    g.Update(2);
    EXPECT_EQ(g.MenuPos(G::kMenuPage), G::kPageMain) << c.what << " fell through to the menu";
    EXPECT_EQ(vo_kelp_KELP_OptCred, 0) << c.what;
  }
}

TEST_F(CreditsTest, ReopeningResumesAtTheSameEntryAndPhase) {
  Open();
  g.Hold(VoKey::Left);
  g.UpdateWhile([] { return Entry() != 4 || Phase() < 100; });
  g.Release(VoKey::Left);
  g.Update();
  const int entry = Entry(), phase = Phase();
  ASSERT_EQ(entry, 4);
  Press('Z');
  ASSERT_EQ(vo_kelp_KELP_OptCred, 0);
  g.Update(100);  // a while in the menu
  ASSERT_EQ(Entry(), entry);
  ASSERT_EQ(Phase(), phase + 1);  // the closing update moved it on by one

  g.Tap(VoKey::Enter);
  EXPECT_EQ(vo_kelp_KELP_OptCred, G::kOverlayCredits);
  EXPECT_EQ(Entry(), entry);
  EXPECT_EQ(Phase(), phase + 2);
  EXPECT_TRUE(g.FrameShows("Font Skarnel pixel lettering")) << g.FrameText();
}

TEST_F(CreditsTest, EmptyOrOverfullListsAreSafe) {
  vo_kelp_KELP_Creds = 0;
  Open();
  g.Update(400);
  EXPECT_EQ(vo_kelp_KELP_CredTickB, 0);
  EXPECT_TRUE(g.FrameShows("Created using")) << g.FrameText();

  // A single entry is shown every time round.
  vo_kelp_AddCredit(String("Only"), String("one"), String(), String(), String());
  g.Update(400);
  EXPECT_EQ(vo_kelp_KELP_CredTickB, 0);
  for (int e = 0; e < 300; ++e) vo_kelp_AddCredit(String("More"), String(), String(), String(), String());
  EXPECT_EQ(vo_kelp_KELP_Creds, (kCreditStrings / kCreditLines) * kCreditLines);  // 204 entries
  EXPECT_EQ(vo_kelp_KELP_Cred[0], String("Only"));
}

}  // namespace
