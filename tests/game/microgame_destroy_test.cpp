// "Destroy": a shot segment leaves a toadstool that takes three more hits, and a segment
// reaching the ship's row loses.
#include <gtest/gtest.h>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

// Segment s: 9 + 4s alive, 10 + 4s column, 11 + 4s row, 12 + 4s direction.
void PlaceSegment(int s, float alive, float x, float y) {
  Plr(9 + 4 * s) = alive;
  Plr(10 + 4 * s) = x;
  Plr(11 + 4 * s) = y;
  Plr(12 + 4 * s) = 1;
}

TEST(Destroy, AShotSegmentLeavesAToadstoolThatTakesThreeMoreHits) {
  GameDriver g;
  PlayMicrogame(g, 10);
  ClearGrid();
  for (int s = 0; s <= 4; ++s) PlaceSegment(s, 0, 0, 0);
  PlaceSegment(0, 1, 7, 10);
  PlaceSegment(1, 1, 20, 3);  // keeps the stage going
  Plr(8) = -100000;           // the step timer never wraps: the centipede holds still
  Plr(G::kSlotPlayerX) = 7.5f;

  Press(g, VoKey::Space);
  g.Update(20);
  EXPECT_EQ(Plr(9), 0);  // segment 0 is gone
  EXPECT_EQ(Score(), 5);
  EXPECT_EQ(Grid(7, 10), 1);

  const float expected[] = {2, 3, 0};
  const float points[] = {6, 8, 11};
  for (int hit = 0; hit < 3; ++hit) {
    Press(g, VoKey::Space);
    g.Update(20);
    EXPECT_EQ(Grid(7, 10), expected[hit]) << hit;
    EXPECT_EQ(Score(), points[hit]) << hit;
  }
  EXPECT_EQ(State(), G::kStagePlaying);

  PlaceSegment(1, 0, 20, 3);
  g.Update();
  EXPECT_EQ(State(), G::kStageWon);
}

TEST(Destroy, ASegmentReachingTheShipLoses) {
  GameDriver g;
  PlayMicrogame(g, 10, 2);
  ClearGrid();
  for (int s = 0; s <= 6; ++s) PlaceSegment(s, 0, 0, 0);
  Plr(G::kSlotPlayerX) = 12;
  PlaceSegment(0, 1, 9, kRows - 1);  // in the ship's row, heading right
  UntilOutcome(g, 100);
  EXPECT_EQ(State(), G::kStageLost);
  EXPECT_EQ(Plr(10), 12);
}

}  // namespace
