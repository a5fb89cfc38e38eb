// "Catch": following the bombs catches all five, standing aside lets one reach the ground,
// and a bomb is caught only between the player's row and the ground.
#include <gtest/gtest.h>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

constexpr int kGround = (kH - 32) / 32;  // e

// The column of the lowest falling bomb, or -1.
int LowestBombColumn() {
  int best = -1;
  float row = -1000;
  for (int k = 0; k < 101; ++k) {
    if (Rec(k, 0) == 1 && Rec(k, 2) > row) {
      row = Rec(k, 2);
      best = static_cast<int>(Rec(k, 1));
    }
  }
  return best;
}

TEST(Catch, FollowingTheBombsCatchesAllFiveAndStandingAsideLoses) {
  struct Case {
    bool follow;
    float expected;
    int caught;
  };
  for (const Case& c : {Case{true, G::kStageWon, 5}, Case{false, G::kStageLost, 0}}) {
    SCOPED_TRACE(c.follow);
    GameDriver g;
    PlayMicrogame(g, 6, 3);
    if (!c.follow) Plr(G::kSlotPlayerX) = -3;  // off the screen, out of every bomb's way
    int updates = 0;
    while (State() == G::kStagePlaying && updates < 1000) {
      const int target = c.follow ? LowestBombColumn() : -1;
      const float col = Plr(G::kSlotPlayerX);
      if (target >= 0 && col < target) {
        Press(g, VoKey::Right);
        updates += 2;
      } else if (target >= 0 && col > target) {
        Press(g, VoKey::Left);
        updates += 2;
      } else {
        g.Update();
        ++updates;
      }
    }
    EXPECT_EQ(State(), c.expected);
    EXPECT_EQ(Plr(4), c.caught);
    EXPECT_GT(Plr(G::kSlotTimer), 0);  // decided by the bombs, not the clock
    if (!c.follow) {
      int bursts = 0;
      for (int k = 0; k < 101; ++k) bursts += Rec(k, 0) == 2;
      EXPECT_EQ(bursts, 1);
    }
  }
}

TEST(Catch, ABombIsCaughtOnlyWhileBetweenThePlayersRowAndTheGround) {
  struct Case {
    float row;
    bool caught;
  };
  const float e = kGround;
  for (const Case& c : {Case{e - 1.05f, false}, Case{e - 1, true}, Case{e - 0.05f, true}, Case{e + 0.05f, false}}) {
    SCOPED_TRACE(c.row);
    GameDriver g;
    PlayMicrogame(g, 6);
    Plr(13) = 1000;  // no more drops
    Rec(0, 0) = 1;
    Rec(0, 1) = Plr(G::kSlotPlayerX);
    Rec(0, 2) = c.row;
    Rec(0, 4) = 0;   // hanging still
    g.Update();
    EXPECT_EQ(Plr(4), c.caught ? 1 : 0);
    EXPECT_EQ(State(), c.row > e ? G::kStageLost : G::kStagePlaying);
  }
}

}  // namespace
