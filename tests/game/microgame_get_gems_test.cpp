// "Get Gems": the generated field (no two items touching, the start empty), a gem taken
// and the win one update later, a hazard fatal, and a walk to every gem.
#include <gtest/gtest.h>

#include "tests/game/microgame_fixture.h"
#include "tests/game/microgame_solvers.h"

namespace {

using namespace microtest;

constexpr int kFieldW = 11, kFieldH = 7;

float Field(int x, int y) { return x >= 0 && x < kFieldW && y >= 0 && y < kFieldH ? Grid(x, y) : 0; }

TEST(GetGems, FieldHasTheCountedItemsNoneTouchingAndAnEmptyStart) {
  for (int clock : {1000, 77777, 123456}) {
    GameDriver g;
    PlayMicrogame(g, 5, 1, clock);
    for (int d = 1; d <= 3; ++d) {
      SCOPED_TRACE(testing::Message() << "clock " << clock << " difficulty " << d);
      if (d > 1) NextStage(g);
      ASSERT_EQ(Plr(G::kSlotDifficulty), d);
      int gems = 0, hazards = 0;
      for (int y = 0; y < kFieldH; ++y) {
        for (int x = 0; x < kFieldW; ++x) {
          const float v = Field(x, y);
          gems += v == 1;
          hazards += v == 2;
          if (v != 0) {
            EXPECT_EQ(Field(x + 1, y), 0) << x << "," << y;
            EXPECT_EQ(Field(x, y + 1), 0) << x << "," << y;
          }
        }
      }
      EXPECT_EQ(gems, 2 * d + 3);
      EXPECT_EQ(hazards, 3 * d);
      EXPECT_EQ(Field(5, 3), 0);
      EXPECT_EQ(Plr(G::kSlotPlayerX), 5);
      EXPECT_EQ(Plr(G::kSlotPlayerY), 3);
    }
  }
}

TEST(GetGems, StepOntoAGemTakesItAndTheWinFollowsAnUpdateLater) {
  struct Case {
    float item;  // put right of the player
    float afterPickUp, afterNext;
  };
  for (const Case& c : {Case{1, G::kStagePlaying, G::kStageWon}, Case{2, G::kStageLost, G::kStageLost}}) {
    SCOPED_TRACE(c.item);
    GameDriver g;
    PlayMicrogame(g, 5);
    for (int y = 0; y < kFieldH; ++y) {
      for (int x = 0; x < kFieldW; ++x) Grid(x, y) = 0;
    }
    Grid(6, 3) = c.item;
    if (c.item == 2) Grid(0, 0) = 1;  // a gem left elsewhere: no win by an empty field
    g.Tap(VoKey::Right);  // the move comes last in its update
    EXPECT_EQ(Plr(G::kSlotPlayerX), 6);
    EXPECT_EQ(State(), G::kStagePlaying);
    g.Update();  // the cell is looked at
    EXPECT_EQ(State(), c.afterPickUp);
    EXPECT_EQ(Grid(6, 3), c.item == 1 ? 0 : 2);
    g.Update();  // the gems are counted
    EXPECT_EQ(State(), c.afterNext);
    g.Tap(VoKey::Left);  // no moves after the outcome
    EXPECT_EQ(Plr(G::kSlotPlayerX), 6);
  }
}

TEST(GetGems, WalkingToEveryGemAroundTheHazardsWins) {
  GameDriver g;
  PlayMicrogame(g, 5, 3);
  EXPECT_EQ(solvers::PlayStage(g, 400), G::kStageWon);
}

}  // namespace
