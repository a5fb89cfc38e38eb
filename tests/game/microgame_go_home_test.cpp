// "Go Home": walking the bottom row to the home cell while things fall; a thing landing
// on the home cell kills before the win is counted.
#include <gtest/gtest.h>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

TEST(GoHome, AThingLandingOnTheHomeCellKillsBeforeTheWin) {
  struct Case {
    const char* name;
    int thingRow;  // where the thing is after this update's fall
    float expected;
  };
  const Case cases[] = {
      {"thing lands on the home cell", kRows - 1, G::kStageLost},
      {"thing one row above it", kRows - 2, G::kStageWon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDriver g;
    PlayMicrogame(g, 1);
    ParkThings(8);
    Plr(G::kSlotPlayerX) = kCols - 2;  // one step from home
    Rec(0, 1) = 32.0f * (kCols - 1) + 8;
    Rec(0, 4) = 3;
    Rec(0, 2) = 32.0f * c.thingRow + 4 - 3;
    g.Hold(VoKey::Right);
    g.Update();
    EXPECT_EQ(Plr(G::kSlotPlayerX), kCols - 1);
    EXPECT_EQ(State(), c.expected);
  }
}

TEST(GoHome, HoldingRightWalksHomeOneStepEveryEightUpdates) {
  GameDriver g;
  PlayMicrogame(g, 1);
  ParkThings(8);
  g.Hold(VoKey::Right);  // one step on the first update, then one every 8
  const int taken = UntilOutcome(g);
  EXPECT_EQ(State(), G::kStageWon);
  EXPECT_EQ(taken, 8 * (kCols - 3) + 1);
}

}  // namespace
