// "Flap Across": the slow key repeat that ignores short taps, a flight from pad to pad,
// the ceiling fatal, and obstacles that never touch and kill in the way.
#include <gtest/gtest.h>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

TEST(FlapAcross, AKeyActsOnItsFifthUpdateSoAShortTapDoesNothing) {
  struct Case {
    int key;
    int held;
    float column;
    bool flapped;
  };
  const Case cases[] = {
      {VoKey::Right, 4, 1, false},
      {VoKey::Right, 5, 2, false},
      {VoKey::Space, 4, 1, false},
      {VoKey::Up, 5, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " held " << c.held);
    GameDriver g;
    PlayMicrogame(g, 12);
    ClearGrid();
    g.Hold(c.key);
    g.Update(c.held);
    EXPECT_EQ(Plr(1), c.column);
    EXPECT_EQ(Plr(4) < 0, c.flapped);
    g.Release(c.key);
  }
}

TEST(FlapAcross, FlyingLowToTheFarPadWinsAndClimbingIntoTheCeilingLoses) {
  struct Case {
    const char* name;
    bool hover;  // flap only while low, heading right; otherwise keep flapping in place
    float expected;
  };
  for (const Case& c : {Case{"pad to pad", true, G::kStageWon}, Case{"into the ceiling", false, G::kStageLost}}) {
    SCOPED_TRACE(c.name);
    GameDriver g;
    PlayMicrogame(g, 12, 2);
    ClearGrid();
    if (c.hover) g.Hold(VoKey::Right);
    bool up = false;
    int updates = 0;
    while (State() == G::kStagePlaying && updates++ < 640) {
      const bool want = !c.hover || (Plr(1) < kCols - 1 && Plr(2) > 12);
      if (want != up) {
        if (want) {
          g.Hold(VoKey::Up);
        } else {
          g.Release(VoKey::Up);
        }
        up = want;
      }
      g.Update();
    }
    EXPECT_EQ(State(), c.expected);
    EXPECT_GT(Plr(G::kSlotTimer), 0);
    if (c.hover) {
      EXPECT_EQ(Plr(2), kRows - 2);  // resting on the pad
    }
  }
}

TEST(FlapAcross, BlocksNeverTouchAndOneInTheWayKills) {
  GameDriver g;
  PlayMicrogame(g, 12, 3);
  int blocks = 0;
  for (int y = 0; y <= kRows + 1; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (Grid(x, y) != 1) continue;
      ++blocks;
      EXPECT_GE(x, 2);
      EXPECT_LE(x, kCols - 2);
      EXPECT_GE(y, 1);
      EXPECT_LE(y, kRows);
      EXPECT_NE(Grid(x + 1, y), 1);
      EXPECT_NE(Grid(x, y + 1), 1);
    }
  }
  EXPECT_GE(blocks, 1);
  EXPECT_LE(blocks, 10);

  ClearGrid();
  Grid(1, kRows - 2) = 1;  // a block on the resting flyer's own cell
  g.Update();
  EXPECT_EQ(State(), G::kStageLost);
}

}  // namespace
