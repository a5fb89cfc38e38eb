// Helpers for the microgame tests: start practising one microgame on the windowless host
// with a fixed clock, reach its stage at a chosen difficulty, and run it update by update
// until it is won or lost. Everything goes through the real game object (GameDriver).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "framework/particles.h"  // kPlrScore, kPlrAwards
#include "tests/game/game_driver.h"

namespace microtest {

using G = c_MyGame;

constexpr int kW = GameDriver::kWidth;   // virtual screen 800 x 600
constexpr int kH = GameDriver::kHeight;
constexpr int kCols = kW / 32;           // 25
constexpr int kRows = kH / 32;           // 18

inline float& Plr(int slot) { return vo_kelp_plr[slot]; }
inline float& Obj(int i) { return vo_kelp_obj[i]; }
inline float& Rec(int record, int field) { return vo_kelp_obj[10 * record + field]; }
inline float& Grid(int x, int y) { return vo_kelp_grid[32 * y + x]; }
inline float State() { return Plr(G::kSlotState); }
inline float Score() { return Plr(kPlrScore); }

// Empties the grid over the whole screen and a row below it.
inline void ClearGrid() {
  for (int y = 0; y <= kRows + 1; ++y) {
    for (int x = 0; x < 32; ++x) Grid(x, y) = 0;
  }
}

// Parks the falling things 0 .. count of "Go Home" / "Survive" far above the screen,
// motionless.
inline void ParkThings(int count) {
  for (int k = 0; k <= count; ++k) {
    Rec(k, 2) = -100000;
    Rec(k, 4) = 0;
  }
}

// Runs updates until the wipe has covered the screen and the next stage has run its
// first update (switch, set-up, first timer step). Returns false if none came.
inline bool UntilStage(GameDriver& g, int limit = 2000) {
  for (int n = 0; n < limit; ++n) {
    const bool wiping = g.Plr(G::kSlotWipe) != G::kNoWipe;
    g.Update();
    if (wiping && g.Plr(G::kSlotWipe) == G::kNoWipe) return true;
  }
  return false;
}

// Practises microgame `id` (practice cycles the difficulty 1, 2, 3) and returns once the
// stage at `difficulty` has begun: its set-up has run and the test may now arrange it.
inline void PlayMicrogame(GameDriver& g, int id, int difficulty = 1, int clockMs = 5000) {
  g.FixClock(clockMs);
  g.SkipLoading();
  vo_kelp_KELP_GameType = id + G::kPracticeOffset;
  vo_kelp_KELP_GameMode = G::kModeStarting;
  g.Update();
  ASSERT_EQ(g.Mode(), G::kModePlaying);
  for (;;) {
    ASSERT_TRUE(UntilStage(g));
    ASSERT_EQ(g.Plr(G::kSlotGame), id);
    if (g.Plr(G::kSlotDifficulty) == difficulty) break;
    g.SetPlr(G::kSlotState, G::kStageWon);  // on to the next difficulty
    g.SetPlr(G::kSlotTimer, -1);
  }
  ASSERT_EQ(g.Plr(G::kSlotSetup), G::kSetupDone);
}

// Practises each microgame of `ids` at each of `difficulties` from each clock reading,
// the clock running on from there, and hands every stage, just begun, to
// `check(id, difficulty, clock)`. One driver serves them all: each practice starts
// afresh, as from the menu.
template <class Check>
void ForEachStart(GameDriver& g, std::initializer_list<int> ids, std::initializer_list<int> difficulties,
                  std::initializer_list<int> clocks, Check check) {
  for (int id : ids) {
    for (int difficulty : difficulties) {
      for (int clock : clocks) {
        SCOPED_TRACE(testing::Message() << "microgame " << id << ", difficulty " << difficulty << ", clock " << clock);
        PlayMicrogame(g, id, difficulty, clock);
        g.FreeClock();
        check(id, difficulty, clock);
      }
    }
  }
}

// Ends the running stage as a win and returns once the next one has begun (in
// practice: the same microgame at the next difficulty).
inline void NextStage(GameDriver& g) {
  g.SetPlr(G::kSlotState, G::kStageWon);
  g.SetPlr(G::kSlotTimer, -1);
  ASSERT_TRUE(UntilStage(g));
  ASSERT_EQ(g.Plr(G::kSlotSetup), G::kSetupDone);
}

// One press of a key: held for one update, then released for one, so that the next
// press is seen as new by the key-repeat counters.
inline void Press(GameDriver& g, int key) {
  g.Tap(key);
  g.Update();
}

// Updates until the stage is won or lost (at most `limit`); returns how many ran.
inline int UntilOutcome(GameDriver& g, int limit = 5000) {
  return g.UpdateWhile([] { return State() == G::kStagePlaying; }, limit);
}

}  // namespace microtest
