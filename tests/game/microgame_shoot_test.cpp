// "Shoot": every invader must be shot, the win coming the update after the last, and the
// formation sways between the edges, also after the outcome.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

TEST(Shoot, EveryInvaderMustBeShotAndTheWinComesTheUpdateAfter) {
  struct Case {
    int invaders;  // the first sits above the ship, any second one far to the side
    float expected;
  };
  for (const Case& c : {Case{1, G::kStageWon}, Case{2, G::kStagePlaying}}) {
    SCOPED_TRACE(c.invaders);
    GameDriver g;
    PlayMicrogame(g, 9);
    ClearGrid();
    Plr(11) = 2;  // formation offset
    Plr(13) = 0;  // held still
    Grid(5, 3) = 1;
    if (c.invaders == 2) Grid(15, 2) = 1;
    Plr(G::kSlotPlayerX) = 7.5f;  // under column 5 + 2
    g.Tap(VoKey::Space);
    const int flew = g.UpdateWhile([] { return Grid(5, 3) != 0; }, 200);
    EXPECT_LT(flew, 60);
    EXPECT_EQ(State(), G::kStagePlaying);  // the invader is counted in the update it is hit
    g.Update();
    EXPECT_EQ(State(), c.expected);
  }
}

TEST(Shoot, TheFormationSwaysBetweenTheEdges) {
  GameDriver g;
  PlayMicrogame(g, 9, 3);
  int invaders = 0;
  for (int y = 0; y <= kRows; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (Grid(x, y) == 0) continue;
      ++invaders;
      EXPECT_LE(x, kCols - 4);
      EXPECT_GE(y, 2);
      EXPECT_LE(y, 5);
    }
  }
  EXPECT_EQ(invaders, 10);
  float low = 1000, high = -1000;
  g.UpdateWhile([&] {
    low = std::min(low, Plr(11));
    high = std::max(high, Plr(11));
    return State() == G::kStagePlaying;
  });
  EXPECT_LT(low, 2);
  EXPECT_GT(high, 2);
  const float offset = Plr(11);
  g.Update();
  EXPECT_NE(Plr(11), offset);  // still swaying under the game-over screen
}

}  // namespace
