// The microgame sequencer, driven update by update on the windowless host: the shuffle
// bag per game type, practice difficulty, time limits and their floor, the speed step,
// the time bonus, the wipe colours, the seconds display and the key-repeat counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "framework/particles.h"  // kPlrScore
#include "tests/game/game_driver.h"

namespace {

using G = c_MyGame;

// The sequencer's rules, written out: the first stage's time limit and the floor the
// limit never goes below, in updates.
constexpr int kFirstLimit = 659;
constexpr int kLimitFloor = 360;

// Starts a game of this type from the menu, as choosing it there does.
void StartGame(GameDriver& g, int type) {
  g.SkipLoading();
  vo_kelp_KELP_GameType = type;
  vo_kelp_KELP_GameMode = G::kModeStarting;
  g.Update();
  ASSERT_EQ(g.Mode(), G::kModePlaying);
}

// Runs updates until a wipe has reached its limit and the next stage has begun (the
// switch and that stage's first update). A switch is the one step that takes an id from
// the bag. Returns the updates taken, -1 when none came.
int UntilSwitch(GameDriver& g, int limit = 2000) {
  for (int n = 1; n <= limit; ++n) {
    const int bagPos = g.game->m_bagPos;
    g.Update();
    if (g.game->m_bagPos != bagPos) return n;
  }
  return -1;
}

// Ends the current stage at once, whatever the microgame would do, so that the next
// introduction starts in the next update.
void EndStage(GameDriver& g) {
  g.SetPlr(G::kSlotState, G::kStageWon);
  g.SetPlr(G::kSlotTimer, -1);
}

// Makes the coming stage run the empty microgame, which never ends a stage itself, so
// the stage's timer is the sequencer's alone.
void NextStageEmpty(GameDriver& g) { g.SetPlr(G::kSlotNextGame, 0); }

TEST(Sequencer, FullGameDrawsEveryIdOncePerBlockOfFourteen) {
  for (int type = 1; type <= 3; ++type) {
    GameDriver g;
    g.FreeClock();  // a moving clock, so every bag is shuffled differently
    StartGame(g, type);
    std::vector<int> ids;
    for (int stage = 0; stage < 3 * G::kMicrogames; ++stage) {
      ASSERT_GT(UntilSwitch(g), 0) << "type " << type << " stage " << stage;
      ids.push_back(static_cast<int>(g.Plr(G::kSlotGame)));
      EndStage(g);
    }
    for (int block = 0; block < 3; ++block) {
      std::vector<int> b(ids.begin() + block * 14, ids.begin() + block * 14 + 14);
      std::sort(b.begin(), b.end());
      for (int i = 0; i < 14; ++i) EXPECT_EQ(b[i], i + 1) << "type " << type << " block " << block;
    }
  }
}

TEST(Sequencer, PracticeRepeatsOneIdAndCyclesDifficulty) {
  for (int id : {1, 7, 14}) {
    GameDriver g;
    g.FreeClock();
    StartGame(g, id + G::kPracticeOffset);
    for (int stage = 0; stage < 7; ++stage) {
      ASSERT_GT(UntilSwitch(g), 0);
      EXPECT_EQ(g.Plr(G::kSlotGame), id);
      EXPECT_EQ(g.Plr(G::kSlotDifficulty), stage % 3 + 1) << "id " << id << " stage " << stage;
      EndStage(g);
    }
  }
}

// The limit each stage starts with, read as the timer after the stage's first update
// (the switch update already counts one down) plus one.
std::vector<int> StageLimits(int type, int stages) {
  GameDriver g;
  g.FixClock(4000);
  StartGame(g, type);
  std::vector<int> limits;
  for (int n = 0; n < stages; ++n) {
    NextStageEmpty(g);
    if (UntilSwitch(g) < 0) break;
    limits.push_back(static_cast<int>(g.Plr(G::kSlotTimer)) + 1);
    g.game->p_Win(1);  // points end the stage without draining the timer
  }
  return limits;
}

TEST(Sequencer, TimeLimitShrinksPerStageDownToItsFloor) {
  struct Case {
    int type;
    int step;
  };
  for (const Case c : {Case{1, 5}, Case{2, 10}, Case{3, 15}, Case{4, 15}, Case{16, 15}}) {
    const int stages = (kFirstLimit - kLimitFloor) / c.step + 3;  // two past the floor
    const std::vector<int> limits = StageLimits(c.type, stages);
    ASSERT_EQ(static_cast<int>(limits.size()), stages) << "type " << c.type;
    for (int n = 1; n <= stages; ++n) {
      const int expected = std::max(kFirstLimit - c.step * (n - 1), kLimitFloor);
      EXPECT_EQ(limits[n - 1], expected) << "type " << c.type << " stage " << n;
    }
  }
}

TEST(Sequencer, FindTheGemPracticeHasNoFloorAndItsSixteenthStageIsLostAtOnce) {
  GameDriver g;
  g.FixClock(4000);
  StartGame(g, G::kTypeFindTheGem);
  for (int n = 1; n <= 16; ++n) {
    NextStageEmpty(g);
    ASSERT_GT(UntilSwitch(g), 0) << "stage " << n;
    const int limit = kFirstLimit - 45 * (n - 1);
    EXPECT_EQ(static_cast<int>(g.Plr(G::kSlotTimer)) + 1, limit) << "stage " << n;
    if (n < 16) {
      EXPECT_EQ(g.Plr(G::kSlotState), G::kStagePlaying) << "stage " << n;
      g.game->p_Win(1);
    }
  }
  // 659 - 45 * 15 = -16: lost in the update in which the stage begins.
  EXPECT_EQ(g.Plr(G::kSlotState), G::kStageLost);
}

TEST(Sequencer, FirstMicrogameAlreadyRunsOneSpeedStepUp) {
  struct Case {
    int type;
    float speed;
  };
  for (const Case c : {Case{1, 1.01f}, Case{3, 1.01f}, Case{5, 1.01f}, Case{G::kTypeKeepUp, 1.06f}}) {
    GameDriver g;
    g.FixClock(4000);
    StartGame(g, c.type);
    EXPECT_FLOAT_EQ(g.Plr(G::kSlotSpeed), 1.0f) << "during the first introduction";
    ASSERT_GT(UntilSwitch(g), 0);
    EXPECT_FLOAT_EQ(g.Plr(G::kSlotSpeed), c.speed) << "type " << c.type;
  }
}

// A stage of the empty microgame, playing, with the timer at `timer`, won by p_Win
// with `points`; returns the score gained until the next introduction starts.
float ScoreOfWin(int timer, int points, int* updatesToWipe = nullptr) {
  GameDriver g;
  g.FixClock(4000);
  StartGame(g, 1);
  NextStageEmpty(g);
  EXPECT_GT(UntilSwitch(g), 0);
  EXPECT_EQ(g.Plr(G::kSlotState), G::kStagePlaying);
  const float before = g.Plr(kPlrScore);
  g.SetPlr(G::kSlotTimer, static_cast<float>(timer));
  g.game->p_Win(points);
  const int n = g.UpdateWhile([&] { return g.Plr(G::kSlotWipe) == G::kNoWipe; }, 1000);
  if (updatesToWipe) *updatesToWipe = n;
  return g.Plr(kPlrScore) - before;
}

TEST(Sequencer, TimeLeftAfterAWinTurnsIntoThreePointsPerFifteenUpdates) {
  struct Case {
    int timer;
    float bonus;
  };
  for (const Case c : {Case{0, 3}, Case{14, 3}, Case{15, 6}, Case{29, 6}, Case{30, 9}, Case{599, 120}}) {
    EXPECT_EQ(ScoreOfWin(c.timer, 0), c.bonus) << "timer " << c.timer;
  }
}

TEST(Sequencer, AWinWithPointsEndsTheStageInTheNextUpdateWithoutBonus) {
  int updates = 0;
  EXPECT_EQ(ScoreOfWin(500, 75, &updates), 75);
  EXPECT_EQ(updates, 1);
}

TEST(Sequencer, StageLostWhenItsTimerRunsOut) {
  GameDriver g;
  g.FixClock(4000);
  StartGame(g, 2);
  NextStageEmpty(g);
  ASSERT_GT(UntilSwitch(g), 0);
  g.SetPlr(G::kSlotTimer, 2);
  g.Update(2);  // 2 -> 1 -> 0: still playing
  EXPECT_EQ(g.Plr(G::kSlotState), G::kStagePlaying);
  g.Update();   // 0 -> -1: out of time
  EXPECT_EQ(g.Plr(G::kSlotState), G::kStageLost);
  EXPECT_EQ(vo_kelp_KELP_MusicPlaying, 0);
}

TEST(Sequencer, NextBackgroundIsADarkColourOtherThanTheCurrentOne) {
  const float kCandidates[][3] = {{0, 0, 0}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {0, 0, 128}};
  GameDriver g;
  StartGame(g, 1);
  std::set<std::vector<float>> seen;
  for (int ms = 0; ms < 3000; ms += 7) {
    for (const auto& current : kCandidates) {
      g.FixClock(ms);
      for (int c = 0; c < 3; ++c) g.SetPlr(G::kSlotColour + c, current[c]);
      g.game->p_NewGamePlz();
      const std::vector<float> next{g.Plr(G::kSlotNextColour), g.Plr(G::kSlotNextColour + 1),
                                    g.Plr(G::kSlotNextColour + 2)};
      ASSERT_NE(next, std::vector<float>(current, current + 3)) << "ms " << ms;
      ASSERT_LT(next[0] + next[1] + next[2], 100) << "ms " << ms;
      seen.insert(next);
    }
  }
  EXPECT_EQ(seen.size(), 4u);  // black and the three dark primaries all occur
}

TEST(Sequencer, SwitchShowsTheNewBackgroundAtOnce) {
  GameDriver g;
  g.FixClock(4000);
  StartGame(g, 1);
  ASSERT_GT(UntilSwitch(g), 0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(vo_kelp_KELP_DrawStyle[kStyleBgRed + c], g.Plr(G::kSlotColour + c));
  g.Update();  // the target follows at the start of the next update
  for (int c = 0; c < 3; ++c) EXPECT_EQ(vo_kelp_KELP_DrawStyle[kStyleBgTargetRed + c], g.Plr(G::kSlotColour + c));
}

// The glyphs of the seconds display (drawn at height 48) in the last frame.
std::string ClockText(const GameDriver& g) {
  std::string s;
  for (const auto& r : g.Frame()) {
    if (r.command() == kCmdImage && r.slot() == G::kFont && r.y() == 48) s += static_cast<char>(r.frame() + 32);
  }
  return s;
}

TEST(Sequencer, SecondsDisplayNeverShowsANegativeNumber) {
  GameDriver g;
  g.FixClock(4000);
  StartGame(g, 1);
  NextStageEmpty(g);
  ASSERT_GT(UntilSwitch(g), 0);
  g.SetPlr(G::kSlotTimer, 150);
  g.Update();
  EXPECT_EQ(ClockText(g), "2");  // 149 updates: two whole seconds
  g.SetPlr(G::kSlotTimer, 59);
  g.Update();
  EXPECT_EQ(ClockText(g), "0");
  g.SetPlr(G::kSlotTimer, 0);
  g.Update();  // lost, with the timer at -1
  ASSERT_EQ(g.Plr(G::kSlotState), G::kStageLost);
  EXPECT_EQ(ClockText(g), "0");
  g.game->p_Win(1);  // too late: nothing changes
  g.SetPlr(G::kSlotTimer, -61);
  g.Update();
  EXPECT_EQ(ClockText(g), "0");
}

TEST(Sequencer, KeyRepeatCountersFireOnThePressAndEveryPeriod) {
  GameDriver g;
  g.FixClock(4000);
  StartGame(g, 1);
  // Counter after each update while right is held, then after release.
  std::vector<int> seen;
  g.Hold(VoKey::Right);
  for (int i = 0; i < 18; ++i) {
    g.Update();
    seen.push_back(vo_kelp_kdis[kCtlRight]);
  }
  g.Release(VoKey::Right);
  g.Update();
  seen.push_back(vo_kelp_kdis[kCtlRight]);
  const std::vector<int> expected{8, 7, 6, 5, 4, 3, 2, 1, 8, 7, 6, 5, 4, 3, 2, 1, 8, 7, 0};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(vo_kelp_kdis[kCtlLeft], 0);
}

TEST(Sequencer, StartingAGameResetsTheWorkingRecord) {
  GameDriver g;
  g.FixClock(4000);
  g.SkipLoading();
  g.SetPlr(kPlrScore, 1234);
  g.SetPlr(G::kSlotSpeed, 3);
  vo_kelp_grid[777] = 5;
  vo_kelp_KELP_GameType = 2;
  vo_kelp_KELP_GameMode = G::kModeStarting;
  g.Update();
  EXPECT_EQ(g.Mode(), G::kModePlaying);
  EXPECT_EQ(g.Plr(kPlrScore), 0);
  EXPECT_EQ(g.Plr(G::kSlotSpeed), 1.0f);
  EXPECT_EQ(g.Plr(G::kSlotTimer), kFirstLimit);
  EXPECT_EQ(g.Plr(G::kSlotNextLimit), kFirstLimit);
  EXPECT_EQ(g.Plr(G::kSlotWipe), -128);
  EXPECT_EQ(vo_kelp_grid[777], 0);
  EXPECT_EQ(g.Plr(G::kSlotColour + 2), 128);
  EXPECT_EQ(g.game->m_bagPos, 1);
  EXPECT_EQ(vo_kelp_KELP_LastTune, String("Glitch"));
}

}  // namespace
