// "Pass 5": spikes that move only while right is held, passed one by one, and a spike that
// meets the bouncing ball only in its own cell.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

TEST(Pass5, WithoutInputTheSpikesStandStill) {
  GameDriver g;
  PlayMicrogame(g, 4);
  UntilOutcome(g);
  EXPECT_EQ(Plr(5), 8);   // scroll untouched
  EXPECT_EQ(Plr(6), -1);  // nothing passed
}

TEST(Pass5, HoldingRightPassesFiveGroundSpikesAndWins) {
  GameDriver g;
  PlayMicrogame(g, 4);
  for (int i = 0; i < 5; ++i) Obj(i) = 0;
  g.Hold(VoKey::Right);
  UntilOutcome(g);
  EXPECT_EQ(State(), G::kStageWon);
  EXPECT_EQ(Plr(6), 4);
  EXPECT_LT(8 * 4 + Plr(5), 2);  // the last spike is behind the ball
}

TEST(Pass5, ASpikeMeetsTheBallOnlyInItsOwnCell) {
  const int ground = static_cast<int>(kH * 0.7f / 32);
  for (float height : {0.0f, 1.0f, 3.0f}) {
    SCOPED_TRACE(height);
    GameDriver g;
    PlayMicrogame(g, 4);
    Obj(0) = height;
    Plr(5) = 2.5f;  // spike 0 stands in the ball's column
    Plr(4) = 90;     // the ball at the top of its bounce
    int ballRow = 0;
    while (State() == G::kStagePlaying && Plr(G::kSlotTimer) > 0) {
      g.Update();
      ballRow = static_cast<int>(ground + 0.5f - std::fabs(5 * std::sin(Plr(4) * 3.14159265f / 180)));
    }
    EXPECT_EQ(State(), G::kStageLost);
    EXPECT_GT(Plr(G::kSlotTimer), 500);  // hit on the way down, not by timeout
    EXPECT_EQ(ballRow, ground - static_cast<int>(height));
  }
}

}  // namespace
