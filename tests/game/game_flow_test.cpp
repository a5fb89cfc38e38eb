// The game object's frame flow: set-up, the 361-update loading screen, the game modes
// and the return to the menu that files the score into the local tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "framework/particles.h"  // kPlrScore, kPlrAwards
#include "tests/game/game_driver.h"

namespace {

using G = c_MyGame;

constexpr int kFirstLimit = 659;  // the first stage's time limit, in updates
constexpr int kLogoStart = -64;   // where the title logo starts its drop, above the screen

TEST(GameFlow, CreateConfiguresTheFrameworkForThisGame) {
  GameDriver g;
  EXPECT_EQ(vo_kelp_KELP_GameNum, 518);
  EXPECT_EQ(g.host.UpdateRate(), 60);
  EXPECT_EQ(vo_kelp_HasQuit, 1);
  EXPECT_EQ(vo_kelp_KELP_AllowName, 1);
  EXPECT_EQ(vo_kelp_KELP_Loader, 1);
  EXPECT_EQ(g.Mode(), G::kModeMenu);
  EXPECT_EQ(g.MenuPos(G::kMenuPractice), 1);  // a fresh start has no practice setting
  EXPECT_EQ(g.MenuPos(G::kMenuSlide), GameDriver::kWidth - 32);
  EXPECT_EQ(vo_kelp_KELP_DrawStyle[kStyleBgAlpha], 1.0f);
  EXPECT_EQ(vo_kelp_kdis[0], 1);  // all latches locked
  EXPECT_EQ(g.game->m_instructions[14], String("Find the Gem"));
  EXPECT_EQ(g.game->m_instructions[4], String("Pass 5"));
  EXPECT_EQ(vo_kelp_KELP_Keyword.Length(), 58);
}

TEST(GameFlow, ScoreKeywordComesFromTheEnvironmentWhenSet) {
  unsetenv(kScoreKeywordVariable);
  const String builtIn = vo_mygame_ScoreKeyword();
  EXPECT_EQ(builtIn.Length(), 58);
  setenv(kScoreKeywordVariable, "", 1);
  EXPECT_EQ(vo_mygame_ScoreKeyword(), builtIn);
  setenv(kScoreKeywordVariable, "a keyword shared with another score server", 1);
  EXPECT_EQ(vo_mygame_ScoreKeyword(), String("a keyword shared with another score server"));
  GameDriver g;
  EXPECT_EQ(vo_kelp_KELP_Keyword, String("a keyword shared with another score server"));
  unsetenv(kScoreKeywordVariable);
}

TEST(GameFlow, LoadingScreenRuns361UpdatesThenTheMenuInTheSameUpdate) {
  GameDriver g;
  g.FixClock(3000);
  g.Update();
  EXPECT_EQ(vo_kelp_KELP_Set[kSetLoaded], 1);
  EXPECT_EQ(vo_kelp_KELP_Font, G::kFont);
  // The first frame (backdrop and text, 14 records) is too small to replace the picture.
  EXPECT_EQ(vo_kelp_Bufferup, 0);
  g.Update();
  EXPECT_TRUE(g.FrameShows("....Loading....")) << g.FrameText();  // step 3: 3 % 12 + 1 dots
  int tiles = 0;
  for (const auto& r : g.Frame()) tiles += r.command() == kCmdImage && r.slot() == G::kImgLoaderTiles;
  EXPECT_EQ(tiles, 1024);
  // Files are missing here (no window, no data): the screen runs its length anyway.
  const int rest = g.SkipLoading();
  EXPECT_EQ(rest + 2, 361);
  // The last update draws the text without the logo, and the menu after it.
  EXPECT_EQ(g.MenuPos(G::kMenuLogoDrop), kLogoStart + 4);
  EXPECT_TRUE(g.FrameShows(".Loading. > Start Game")) << g.FrameText();
  g.Update();
  EXPECT_FALSE(g.FrameShows("Loading"));
}

TEST(GameFlow, FallingLogoTilesComeToRestBottomRowsFirst) {
  GameDriver g;
  g.FixClock(3000);
  // Tile (j, k) rests once the step reaches 30 - 0.25 (k - 0.3 j); its resting place is
  // (400 - 239.85 + 15.99 j, 300 - 239.85 + 15.99 k).
  auto tileY = [&](int j, int k) {
    for (const auto& r : g.Frame()) {
      if (r.command() == kCmdImage && r.slot() == G::kImgLoaderTiles && r.frame() == (j + 32 * k) % 1024) return r.y();
    }
    return -1e9f;
  };
  const float top = 300 - 239.85f;
  g.Update(22);  // step 23 drawn
  EXPECT_FLOAT_EQ(tileY(0, 31), top + 15.99f * 31);       // rests from step 22.25 on
  EXPECT_FLOAT_EQ(tileY(31, 31), top + 15.99f * 31 - 5 * 1.575f * 1.575f);  // 24.575: still falling
  EXPECT_FLOAT_EQ(tileY(0, 0), top - 5 * 7 * 7);          // 30: seven steps to go
  g.Update(10);  // step 33: the last tile, (31, 0) at 32.325, has landed
  for (int j : {0, 31}) {
    for (int k : {0, 31}) EXPECT_FLOAT_EQ(tileY(j, k), top + 15.99f * static_cast<float>(k)) << j << "," << k;
  }
}

// The best five of a type are {100, 80, 60, 40, 20} with award counts {10, 8, 6, 4, 2}
// and the recent scores {1, 2, 3, 4, 5}; a game of `score` with `awards` is filed.
struct Filing {
  float score, awards;
  int rank;
  std::vector<int> best, second, recent;
};

TEST(GameFlow, ReturnToMenuFilesTheScoreIntoItsTable) {
  const Filing cases[] = {
      {60, 7, 3, {100, 80, 60, 60, 40}, {10, 8, 6, 7, 4}, {60, 1, 2, 3, 4}},  // a tie goes below
      {20, 9, -1, {100, 80, 60, 40, 20}, {10, 8, 6, 4, 2}, {20, 1, 2, 3, 4}},  // equal to the fifth
      {1000.9f, 3.9f, 0, {1000, 100, 80, 60, 40}, {3, 10, 8, 6, 4}, {1000, 1, 2, 3, 4}},
      {20.5f, 1, 4, {100, 80, 60, 40, 20}, {10, 8, 6, 4, 1}, {20, 1, 2, 3, 4}},  // truncated, never rounded up
  };
  for (const Filing& c : cases) {
    GameDriver g;
    g.SkipLoading();
    const int type = 2, base = 40;
    const int best[] = {100, 80, 60, 40, 20}, second[] = {10, 8, 6, 4, 2};
    for (int i = 0; i < 5; ++i) {
      vo_kelp_KELP_Score[base + i] = best[i];
      vo_kelp_KELP_Score[base + 10 + i] = second[i];
      vo_kelp_KELP_Score[base + 5 + i] = i + 1;
    }
    vo_kelp_KELP_GameType = type;
    g.SetPlr(kPlrScore, c.score);
    g.SetPlr(kPlrAwards, c.awards);
    vo_kelp_KELP_GameMode = G::kModeToMenu;
    g.Update();
    EXPECT_EQ(g.Mode(), G::kModeMenu);
    EXPECT_EQ(vo_kelp_KELP_LastPlay, type);
    EXPECT_EQ(vo_kelp_KELP_LastRank, c.rank) << "score " << c.score;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(vo_kelp_KELP_Score[base + i], c.best[i]) << "score " << c.score << " best " << i;
      EXPECT_EQ(vo_kelp_KELP_Score[base + 10 + i], c.second[i]) << "score " << c.score << " second " << i;
      EXPECT_EQ(vo_kelp_KELP_Score[base + 5 + i], c.recent[i]) << "score " << c.score << " recent " << i;
    }
    EXPECT_EQ(vo_kelp_KELP_Set[kSetFinishedGames], 1);
    EXPECT_EQ(vo_kelp_KELP_Score[base + 15], 0);  // never written
  }
}

TEST(GameFlow, PracticeScoresGoToTheTableOfTheChosenMicrogame) {
  GameDriver g;
  g.SkipLoading();
  vo_kelp_KELP_MenuPos[G::kMenuPractice] = 5;
  vo_kelp_KELP_GameType = 12;  // whatever it was, the menu's choice decides
  g.SetPlr(kPlrScore, 42);
  vo_kelp_KELP_GameMode = G::kModeToMenu;
  g.Update();
  EXPECT_EQ(vo_kelp_KELP_GameType, 8);
  EXPECT_EQ(vo_kelp_KELP_Score[20 * 8], 42);
  EXPECT_EQ(vo_kelp_KELP_LastRank, 0);
}

TEST(GameFlow, LostGameReturnsToTheDifficultyPageWithItsScoreFiled) {
  GameDriver g;
  g.FixClock(6000);
  g.SkipLoading();
  g.Tap(VoKey::Enter);  // "Start Game"
  g.Update();
  g.Tap(VoKey::Up);     // "Ea5y"
  g.Update();
  g.Tap(VoKey::Enter);
  ASSERT_EQ(g.Mode(), G::kModeStarting);
  g.Update();
  ASSERT_EQ(g.Mode(), G::kModePlaying);
  EXPECT_EQ(vo_kelp_KELP_GameType, 1);

  g.SetPlr(G::kSlotNextGame, 0);  // the empty microgame: it can only run out of time
  g.UpdateWhile([&] { return g.Plr(G::kSlotWipe) != G::kNoWipe; });
  g.SetPlr(kPlrScore, 33);
  const int updates = g.UpdateWhile([&] { return g.Plr(G::kSlotState) != G::kStageLost; });
  EXPECT_EQ(updates, kFirstLimit);  // the switch update already counted one down
  // Game over, then back to the menu (through mode 1, which files the score).
  g.UpdateWhile([&] { return g.Mode() != G::kModeMenu; }, 200);
  EXPECT_EQ(g.Mode(), G::kModeMenu);
  EXPECT_EQ(vo_kelp_KELP_Score[20], 33);
  EXPECT_EQ(g.MenuPos(G::kMenuPage), G::kPageDifficulty);
  EXPECT_EQ(g.MenuPos(G::kMenuLogoDrop), kLogoStart);
  g.Update();
  EXPECT_EQ(g.MenuPos(G::kMenuLogoDrop), kLogoStart + 4);  // the logo drops in again
}

TEST(GameFlow, ResumeAllowsSubmittingAgain) {
  GameDriver g;
  vo_kelp_KELP_CanSend = 0;
  g.host.SuspendGame();
  g.host.ResumeGame();
  EXPECT_EQ(vo_kelp_KELP_CanSend, 1);
}

}  // namespace
