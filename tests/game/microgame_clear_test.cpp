// "Clear": a bomb flattens its column and both neighbours (column 0 counts as 1), the
// buildings stand on free columns, and clearing them all wins.
#include <gtest/gtest.h>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

float& Building(int column) { return vo_kelp_grid[column]; }

// Drops a bomb with the plane over `column` and lets it fall to the ground.
void BombColumn(GameDriver& g, float column) {
  Plr(1) = column - 0.25f;  // the plane moves a quarter column before the drop
  Plr(9) = 0;               // no cooldown
  g.Tap(VoKey::Down);
  g.Update(45);
}

TEST(Clear, ABombFlattensItsColumnAndBothNeighboursAndClearingAllWins) {
  GameDriver g;
  PlayMicrogame(g, 8);
  for (int j = 0; j <= kCols + 1; ++j) Building(j) = 0;
  Building(2) = 1;
  Building(4) = 3;
  Building(5) = 1;
  Building(7) = 2;

  BombColumn(g, 5);
  EXPECT_EQ(Building(4), 0);
  EXPECT_EQ(Building(5), 0);
  EXPECT_EQ(Building(7), 2);
  EXPECT_EQ(Building(2), 1);
  EXPECT_EQ(State(), G::kStagePlaying);

  BombColumn(g, 0);  // acts as column 1: flattens 0, 1 and 2
  EXPECT_EQ(Building(2), 0);
  EXPECT_EQ(State(), G::kStagePlaying);

  BombColumn(g, 8);
  EXPECT_EQ(Building(7), 0);
  EXPECT_EQ(State(), G::kStageWon);
}

TEST(Clear, BuildingsStandOnFreeColumns) {
  GameDriver g;
  PlayMicrogame(g, 8, 3);
  int buildings = 0;
  for (int j = 0; j <= kCols + 1; ++j) {
    if (Building(j) == 0) continue;
    ++buildings;
    EXPECT_GE(j, 1);
    EXPECT_LE(j, kCols - 1);
    EXPECT_GE(Building(j), 1);
    EXPECT_LE(Building(j), 4);
  }
  EXPECT_EQ(buildings, 6);
}

}  // namespace
