// A whole game through real microgames, stage after stage, on the windowless host with
// the clock running: at each stage the instruction shown names the microgame that runs,
// the time limit and the speed factor follow the sequencer's rules (their numbers
// written out below), the game gets harder, the score never falls, and nothing a
// microgame left in its scratch slots survives into the next one. Every stage is played
// by its microgame's solver through the controls alone, and the run goes on only while
// they win.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "framework/particles.h"  // kPlrScore
#include "tests/game/game_driver.h"
#include "tests/game/microgame_solvers.h"

namespace {

using G = c_MyGame;

// The sequencer's rules: the first microgame gets 659 updates, each stage 5 per level of
// difficulty fewer, never fewer than 360; the speed factor starts at 1.0 and the switch
// into every stage adds 0.01.
constexpr int kFirstLimit = 659;
constexpr int kFloor = 360;
constexpr float kSpeedStep = 0.01f;

const char* const kInstructions[] = {"",        "Go Home", "Survive",   "Jump",        "Pass 5",
                                     "Get Gems", "Catch",  "Keep Up",   "Clear",       "Shoot",
                                     "Destroy", "Clear All", "Flap Across", "Thrust", "Find the Gem"};

// The wipe on the 800 x 600 screen: horizontal stripes (kind 1) move 800 / 24 = 33
// pixels an update up to 800 + 256, vertical ones (kind 2) 600 / 24 = 25 up to 600 + 256.
bool SwitchIsNext(float wipe, float kind) {
  if (wipe == G::kNoWipe) return false;
  const float step = kind == 2 ? 25 : 33;
  const float limit = kind == 2 ? 856 : 1056;
  return wipe + step >= limit;
}

constexpr float kLeftover = 4242.5f;  // what a "previous microgame" leaves behind

// Fills every scratch place a microgame may use: player slots 0..49 and 100..400, the
// object records and the first rows of the grid.
void LeaveScratch() {
  for (int s = 0; s < 50; ++s) vo_kelp_plr[s] = kLeftover;
  for (int s = 100; s <= 400; ++s) vo_kelp_plr[s] = kLeftover;
  for (int i = 0; i < 5100; ++i) vo_kelp_obj[i] = kLeftover;
  for (int i = 0; i < 32 * 40; ++i) vo_kelp_grid[i] = kLeftover;
}

int LeftoversFound() {
  int found = 0;
  for (int s = 0; s < 50; ++s) found += vo_kelp_plr[s] == kLeftover;
  for (int s = 100; s <= 400; ++s) found += vo_kelp_plr[s] == kLeftover;
  for (int i = 0; i < 5100; ++i) found += vo_kelp_obj[i] == kLeftover;
  for (int i = 0; i < 32 * 40; ++i) found += vo_kelp_grid[i] == kLeftover;
  return found;
}

// Plays `stages` stages of a game of `type`; `met` collects the microgames that ran.
void PlayTheGame(int type, int stages, int clockMs, std::set<int>& met) {
  GameDriver g;
  g.FixClock(clockMs);
  g.SkipLoading();
  vo_kelp_KELP_GameType = type;
  vo_kelp_KELP_GameMode = G::kModeStarting;
  g.Update();
  ASSERT_EQ(g.Mode(), G::kModePlaying);
  g.FreeClock();

  float score = g.Plr(kPlrScore);
  int lastLimit = kFirstLimit + 1;
  float lastSpeed = 1.0f;
  for (int n = 1; n <= stages; ++n) {
    SCOPED_TRACE("stage " + std::to_string(n));
    // The introduction, up to and including the update of the switch.
    bool switched = false;
    for (int u = 0; u < 2000 && !switched; ++u) {
      const bool next = SwitchIsNext(g.Plr(G::kSlotWipe), g.Plr(G::kSlotWipeKind));
      if (next) LeaveScratch();
      g.Update();
      ASSERT_GE(g.Plr(kPlrScore), score) << "the score fell";
      score = g.Plr(kPlrScore);
      switched = next;
      if (next) {
        ASSERT_EQ(g.Plr(G::kSlotWipe), G::kNoWipe) << "the switch came at another position";
      }
    }
    ASSERT_TRUE(switched) << "no stage began";
    const int id = static_cast<int>(g.Plr(G::kSlotGame));
    met.insert(id);
    ASSERT_GE(id, 1);
    ASSERT_LE(id, 14);
    SCOPED_TRACE(std::string("microgame ") + kInstructions[id]);

    // The stage as it began: the switch update ran the set-up and one timer step.
    const int limit = std::max(kFirstLimit - 5 * type * (n - 1), kFloor);
    const int timer = static_cast<int>(g.Plr(G::kSlotTimer));
    if (id == 3) {
      EXPECT_LE(timer, limit - 1) << "Jump caps its own timer";
    } else {
      EXPECT_EQ(timer, limit - 1);
    }
    EXPECT_EQ(g.Plr(G::kSlotNextLimit), std::max(limit - 5 * type, kFloor));
    EXPECT_NEAR(g.Plr(G::kSlotSpeed), 1.0f + kSpeedStep * static_cast<float>(n), 1e-4f);
    EXPECT_EQ(g.Plr(G::kSlotDifficulty), type);
    EXPECT_TRUE(g.FrameShows(kInstructions[id])) << g.FrameText();
    EXPECT_EQ(g.game->m_instruction, String(kInstructions[id]));
    EXPECT_EQ(LeftoversFound(), 0) << "scratch values of the previous stage survived the switch";
    // Harder than the stage before: less time (until the floor), more speed.
    EXPECT_LE(limit, lastLimit);
    EXPECT_GT(g.Plr(G::kSlotSpeed), lastSpeed);
    lastLimit = limit;
    lastSpeed = g.Plr(G::kSlotSpeed);

    // Played to the end: only a win lets the run go on.
    ASSERT_EQ(solvers::PlayStage(g), G::kStageWon) << "the solver did not win; timer " << g.Plr(G::kSlotTimer);
    ASSERT_GE(g.Plr(kPlrScore), score);
    score = g.Plr(kPlrScore);
  }
}

// Thirty-three stages: the limit falls by 10 a stage to the floor, reached at the 31st
// stage (659 - 10 * 30 = 359, raised to 360), and stays there.
// Each start of the clock deals other microgames and other fields.
TEST(FullRun, ANormalGameFollowsTheRulesStageByStageDownToTheFloor) {
  std::set<int> met;
  for (int clock : {1000, 3000, 6000}) {
    SCOPED_TRACE("clock " + std::to_string(clock));
    PlayTheGame(2, 33, clock, met);
  }
  EXPECT_EQ(met.size(), 14u) << "every microgame was played and won";
}

TEST(FullRun, EasyAndHardGamesForAFewStages) {
  for (int type : {1, 3}) {
    SCOPED_TRACE("type " + std::to_string(type));
    std::set<int> met;
    PlayTheGame(type, 6, 2500 + 1000 * type, met);
  }
}

}  // namespace
