// "Keep Up": the paddle sends a ball back up and misses one beside it; one ball more at
// each difficulty; lasting out wins 75 points.
#include <gtest/gtest.h>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

TEST(KeepUp, TheBallBouncesOffThePaddleAndIsLostBesideIt) {
  struct Case {
    float offset;  // ball column relative to the paddle
    bool kept;
  };
  for (const Case& c : {Case{0, true}, Case{1.5f, true}, Case{2, false}, Case{-4, false}}) {
    SCOPED_TRACE(c.offset);
    GameDriver g;
    PlayMicrogame(g, 7);
    const float paddle = Plr(G::kSlotPlayerX);
    Plr(11) = paddle + c.offset;
    Plr(12) = kRows - 5;
    Plr(13) = 0;      // straight down
    Plr(14) = 0.35f;
    g.Update(80);
    EXPECT_EQ(State(), c.kept ? G::kStagePlaying : G::kStageLost);
    if (c.kept) {
      EXPECT_LT(Plr(14), 0);  // on its way up again
    }
  }
}

TEST(KeepUp, EachDifficultyStepAddsABallAndKeepingThemUpWinsSeventyFive) {
  GameDriver g;
  PlayMicrogame(g, 7, 3);
  // Rows b - 4, b - 8, b - 12, each already one update on its way up.
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(Plr(10 * k + 2), kRows - 4 - 4 * (k - 1), 0.2f) << k;
  EXPECT_EQ(Plr(10 * 4 + 2), 0);
  Plr(G::kSlotTimer) = 1;
  g.Update();
  EXPECT_EQ(State(), G::kStageWon);
  EXPECT_EQ(Score(), 75);
}

}  // namespace
