// "Thrust": the craft hangs still until a fresh press or 45 updates, barriers hit only in
// the craft's own row, and lasting out wins 75 points.
#include <gtest/gtest.h>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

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

}  // namespace
