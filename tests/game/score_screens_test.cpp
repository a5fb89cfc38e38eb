// The score screens inside the real game on the windowless host: a lost game's banner
// and the return to the menu, the save it leaves, the score boards beside the menu
// after a restart from that save, and the score to beat in the next game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/game_over.h"
#include "framework/particles.h"  // kPlrScore, kPlrAwards
#include "framework/save.h"
#include "tests/game/game_driver.h"
#include "tests/support/file_bytes.h"

namespace {

using G = c_MyGame;

using testfiles::ReadFile;
using testfiles::WriteFile;

// From the menu after loading: "Start Game", then the difficulty list's row `row`
// (the list opens on row 1), then select.
void StartGame(GameDriver& g, int row) {
  g.Tap(VoKey::Enter);
  g.Update();
  for (int r = 1; r > row; --r) {
    g.Tap(VoKey::Up);
    g.Update();
  }
  for (int r = 1; r < row; ++r) {
    g.Tap(VoKey::Down);
    g.Update();
  }
  g.Tap(VoKey::Enter);
  g.Update();
}

// Plays type 1 until its first stage runs out of time with `score` points on the board,
// then runs the game-over banner to its end.
class LostGame : public ::testing::Test {
 protected:
  void SetUp() override {
    g.FixClock(7000);
    g.SkipLoading();
    StartGame(g, 0);  // "Ea5y"
    ASSERT_EQ(g.Mode(), G::kModePlaying);
    g.SetPlr(G::kSlotNextGame, 0);  // the empty microgame: it can only run out of time
    g.UpdateWhile([&] { return g.Plr(G::kSlotWipe) != G::kNoWipe; });
    g.SetPlr(kPlrScore, 1234.75f);
    g.SetPlr(kPlrAwards, 7);
    g.UpdateWhile([&] { return vo_kelp_KELP_EndofGame == 0; });
    ASSERT_EQ(vo_kelp_KELP_EndofGame, 2);  // started and already one frame in
  }
  GameDriver g;
};

TEST_F(LostGame, BannerHoldsOverTheFrozenStageThenTheMenuFilesAndSaves) {
  // Banner frame 2: triangles only, the words far off screen.
  EXPECT_FALSE(g.FrameShows("Game")) << g.FrameText();
  g.Update(39);  // 41: both words in the middle
  EXPECT_TRUE(g.FrameShows("GameOver")) << g.FrameText();
  // Another end while it runs changes nothing.
  vo_kelp_EndGame(kEndCuddled);
  EXPECT_EQ(vo_kelp_KELP_EndReason, kEndGameOver);
  EXPECT_EQ(vo_kelp_KELP_EndofGame, 41);

  g.UpdateWhile([&] { return g.Mode() == G::kModePlaying; });
  EXPECT_EQ(vo_kelp_KELP_EndofGame, kGameOverTurn);
  g.Update();  // mode 1: filed and saved, the menu from the next update
  EXPECT_EQ(g.Mode(), G::kModeMenu);
  EXPECT_EQ(vo_kelp_KELP_Score[20], 1234);  // truncated toward zero
  EXPECT_EQ(vo_kelp_KELP_Score[30], 7);
  EXPECT_EQ(vo_kelp_KELP_LastRank, 0);

  const std::string text = ReadFile(g.host.StatePath());
  EXPECT_EQ(text.rfind("KELP_v2.0|", 0), 0u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '|'), kSaveFields);
  EXPECT_EQ(text.back(), '|');

  // The banner slides out over the menu and ends after frame 160.
  g.Update(70);
  EXPECT_EQ(vo_kelp_KELP_EndofGame, 0);
  EXPECT_EQ(g.Mode(), G::kModeMenu);
}

TEST_F(LostGame, RestartShowsTheScoreInTopFiveAndAsTheScoreToBeat) {
  g.UpdateWhile([&] { return vo_kelp_KELP_EndofGame != 0; });
  const std::string save = ReadFile(g.host.StatePath());
  ASSERT_FALSE(save.empty());

  GameDriver next(false);
  WriteFile(next.host.StatePath(), save);
  next.Start();
  next.FixClock(9000);
  EXPECT_EQ(vo_kelp_KELP_Score[20], 1234);
  next.SkipLoading();
  // The difficulty page, on "N0rma1": its own empty table. The boards come in with the
  // parting backdrop.
  next.Tap(VoKey::Enter);
  next.Update(30);
  EXPECT_TRUE(next.FrameShows("Top 5 0 0 0 0 0")) << next.FrameText();
  next.Tap(VoKey::Up);  // "Ea5y": the table of the lost game
  next.Update();
  EXPECT_TRUE(next.FrameShows("Top 5 1234 0 0 0 0")) << next.FrameText();

  // The next game of that type aims at it, from 0 and ranked "1st".
  next.Tap(VoKey::Enter);
  next.Update(3);
  ASSERT_EQ(next.Mode(), G::kModePlaying);
  EXPECT_TRUE(next.FrameShows("1234 1st")) << next.FrameText();
}

}  // namespace
