// "Get Gems", "Catch", "Keep Up" and "Clear" played through the real sequencer with
// scripted controls: the generated gem field, the win one update after the last gem,
// catching every bomb, the paddle bounce, and bombs that flatten three columns.
#include <gtest/gtest.h>

#include <array>
#include <queue>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

// ---- Get Gems: an 11 x 7 field in grid cells (x, y) -------------------------------------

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

// The first step of a shortest walk from (x, y) to the nearest gem around the hazards,
// as a key code; 0 when no gem can be reached.
int StepTowardGem(int sx, int sy) {
  struct Step {
    int dx, dy, key;
  };
  const Step steps[] = {{0, -1, VoKey::Up}, {1, 0, VoKey::Right}, {0, 1, VoKey::Down}, {-1, 0, VoKey::Left}};
  std::array<int, kFieldW * kFieldH> first{};
  first.fill(-1);
  std::queue<int> open;
  open.push(sy * kFieldW + sx);
  first[sy * kFieldW + sx] = 0;
  while (!open.empty()) {
    const int c = open.front();
    open.pop();
    const int x = c % kFieldW, y = c / kFieldW;
    if (Field(x, y) == 1 && c != sy * kFieldW + sx) return first[c];
    for (const Step& s : steps) {
      const int nx = x + s.dx, ny = y + s.dy;
      if (nx < 0 || nx >= kFieldW || ny < 0 || ny >= kFieldH || Field(nx, ny) == 2) continue;
      const int n = ny * kFieldW + nx;
      if (first[n] != -1) continue;
      first[n] = c == sy * kFieldW + sx ? s.key : first[c];
      open.push(n);
    }
  }
  return 0;
}

TEST(GetGems, WalkingToEveryGemAroundTheGhostsWins) {
  GameDriver g;
  PlayMicrogame(g, 5, 3);
  for (int moves = 0; State() == G::kStagePlaying && moves < 200; ++moves) {
    const int key = StepTowardGem(static_cast<int>(Plr(1)), static_cast<int>(Plr(2)));
    if (key == 0) {
      g.Update();
    } else {
      Press(g, key);
    }
  }
  EXPECT_EQ(State(), G::kStageWon);
}

// ---- Catch ---------------------------------------------------------------------------------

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

// ---- Keep Up ---------------------------------------------------------------------------------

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

// ---- Clear -----------------------------------------------------------------------------------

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

TEST(Clear, BuildingsStandOnFreeColumnsAndOnlyTheClockLoses) {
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
  UntilOutcome(g);
  EXPECT_EQ(State(), G::kStageLost);
  EXPECT_EQ(Plr(G::kSlotTimer), -1);
}

}  // namespace
