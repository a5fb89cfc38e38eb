// "Survive": dodging in the bottom row until the time is up, the last updates unlosable,
// the win worth 75 points and no time bonus.
#include <gtest/gtest.h>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

TEST(Survive, IsWonWhenTimeIsUpAndUnlosableOnceTheTimerIsBelowTwo) {
  struct Case {
    float timer;  // as the microgame reads it at the start of the update
    float expected;
  };
  for (const Case& c : {Case{1, G::kStageWon}, Case{2, G::kStageLost}, Case{100, G::kStageLost}}) {
    SCOPED_TRACE(c.timer);
    GameDriver g;
    PlayMicrogame(g, 2);
    ParkThings(10);
    // A spike right on the player's cell.
    Rec(0, 1) = 32 * Plr(G::kSlotPlayerX) + 4;
    Rec(0, 2) = 32 * Plr(G::kSlotPlayerY) + 4;
    Plr(G::kSlotTimer) = c.timer;
    g.Update();
    EXPECT_EQ(State(), c.expected);
    EXPECT_EQ(Score(), c.expected == G::kStageWon ? 75 : 0);
  }
}

TEST(Survive, DodgingToTheEndWinsSeventyFiveWithoutTimeBonus) {
  GameDriver g;
  PlayMicrogame(g, 2);
  ParkThings(10);
  const int taken = UntilOutcome(g);
  EXPECT_EQ(State(), G::kStageWon);
  EXPECT_EQ(1 + taken, 659);  // won in the update that begins with the timer at 1
  g.UpdateWhile([] { return Plr(G::kSlotWipe) == G::kNoWipe; });
  EXPECT_EQ(Score(), 75);
}

}  // namespace
