// "Flap Across", "Thrust" and "Find the Gem" played through the real sequencer with
// scripted controls: the slow key repeat that ignores short taps, a flight from pad to
// pad, the craft's wait before it falls, barriers that hit only in their own row, and a
// trail of arrows that always leads to the gem.
#include <gtest/gtest.h>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

void ClearGrid() {
  for (int y = 0; y <= kRows + 1; ++y) {
    for (int x = 0; x < 32; ++x) Grid(x, y) = 0;
  }
}

// ---- Flap Across: slot 1 column, 2 row, 4 vertical velocity ---------------------------------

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

// ---- Thrust: slot 2 row, 4 velocity, 5 flight state ------------------------------------------

void ClearBarriers() {
  for (int i = 0; i <= kRows; ++i) {
    Obj(i) = -1000;
    Obj(50 + i) = 1000;
  }
}

TEST(Thrust, TheCraftHangsStillUntilAFreshPressOrFortyFiveUpdates) {
  struct Case {
    const char* name;
    bool heldBefore;  // thrust held from before the stage
    bool pressAfter;  // released, then pressed again in the second update
    int stillFor;     // updates after the first in which the row does not change
    bool rises;
  };
  const Case cases[] = {
      {"held from before the stage", true, false, 44, true},
      {"no input", false, false, 44, false},
      {"a fresh press", false, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDriver g;
    if (c.heldBefore) g.Hold(VoKey::Up);
    PlayMicrogame(g, 13);
    ClearBarriers();
    const float start = kH / 64;
    EXPECT_EQ(Plr(2), start);
    if (c.pressAfter) g.Hold(VoKey::Space);
    for (int i = 0; i < c.stillFor; ++i) {
      g.Update();
      ASSERT_EQ(Plr(2), start) << i;
    }
    g.Update();
    EXPECT_EQ(Plr(2) < start, c.rises);
    EXPECT_EQ(Plr(2) > start, !c.rises);
  }
}

TEST(Thrust, ABarrierHitsOnlyInTheCraftsOwnRowAndLastingOutWins) {
  for (int rowOffset : {1, -1, 0}) {
    SCOPED_TRACE(rowOffset);
    GameDriver g;
    PlayMicrogame(g, 13);
    ClearBarriers();
    const int row = static_cast<int>(Plr(2)) + rowOffset;
    Obj(row) = Plr(1);         // a left barrier on the craft's column
    Obj(50 + row) = Plr(1);    // and a right one
    g.Update();
    EXPECT_EQ(State(), rowOffset == 0 ? G::kStageLost : G::kStagePlaying);
    if (rowOffset == 0) continue;
    // Hover by tapping thrust whenever the craft sinks below its start row.
    const float start = kH / 64;
    ClearBarriers();
    bool held = false;
    while (State() == G::kStagePlaying) {
      const bool want = Plr(2) > start;
      if (want != held) {
        want ? g.Hold(VoKey::Up) : g.Release(VoKey::Up);
        held = want;
      }
      g.Update();
    }
    EXPECT_EQ(State(), G::kStageWon);
    EXPECT_EQ(Score(), 75);
  }
}

// ---- Find the Gem: slots 1, 2 player, 11, 12 gem; field columns 8..17, rows 2..16 ----------

TEST(FindTheGem, EveryArrowPointsTowardTheGemSoFollowingThemWins) {
  for (int clock : {4000, 9999, 65432, 271828}) {
    SCOPED_TRACE(clock);
    GameDriver g;
    PlayMicrogame(g, 14, 1, clock);
    const int gx = static_cast<int>(Plr(11)), gy = static_cast<int>(Plr(12));
    EXPECT_GE(gx, 8);
    EXPECT_LE(gx, 17);
    EXPECT_GE(gy, 2);
    EXPECT_LE(gy, kRows - 2);
    int covered = 0;
    for (int y = 0; y <= kRows; ++y) {
      for (int x = 0; x < 32; ++x) covered += Grid(x, y) == 1;
    }
    EXPECT_EQ(covered, 10 * 15 - 1);  // all but the start tile

    for (int steps = 0; State() == G::kStagePlaying && steps < 60; ++steps) {
      const int x = static_cast<int>(Plr(1)), y = static_cast<int>(Plr(2));
      const int v = static_cast<int>(Grid(x, y));
      switch (v) {
        case 2: EXPECT_LT(gy, y); Press(g, VoKey::Up); break;
        case 3: EXPECT_GT(gx, x); Press(g, VoKey::Right); break;
        case 4: EXPECT_GT(gy, y); Press(g, VoKey::Down); break;
        case 5: EXPECT_LT(gx, x); Press(g, VoKey::Left); break;
        case 6: g.Update(); break;
        default: FAIL() << "tile " << v << " under the player at " << x << "," << y;
      }
    }
    EXPECT_EQ(State(), G::kStageWon);
    EXPECT_EQ(Grid(gx, gy), 6);
  }
}

}  // namespace
