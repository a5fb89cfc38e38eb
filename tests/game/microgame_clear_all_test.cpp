// "Clear All": the generated path walked over to its goal, erased and empty cells fatal,
// the goal safe, and a held key repeating every twelve updates.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/microgame_fixture.h"
#include "tests/game/microgame_solvers.h"

namespace {

using namespace microtest;

struct PathCells {
  int path = 0, goals = 0;
  bool inside = true;
};

PathCells CountPath() {
  PathCells c;
  for (int y = 0; y <= kRows - 2; ++y) {
    for (int x = 0; x <= kCols - 2; ++x) {
      const float v = Grid(x, y);
      if (v == 0) continue;
      c.path += v == 1;
      c.goals += v == 2;
      if (x < 1 || x > kCols - 3 || y < 2 || y > kRows - 3) c.inside = false;
    }
  }
  return c;
}

TEST(ClearAll, GeneratedPathWalkedToTheEndWins) {
  for (int clock : {2000, 31337}) {
    GameDriver g;
    PlayMicrogame(g, 11, 1, clock);
    for (int d = 1; d <= 3; ++d) {
      SCOPED_TRACE(testing::Message() << "clock " << clock << " difficulty " << d);
      if (d > 1) NextStage(g);
      const PathCells cells = CountPath();
      EXPECT_EQ(cells.path, 5 * d + 6);
      EXPECT_EQ(cells.goals, 1);
      EXPECT_TRUE(cells.inside);
      ASSERT_EQ(Grid(static_cast<int>(Plr(1)), static_cast<int>(Plr(2))), 1);  // the player starts on the path
      // Over every path cell to the goal, never back onto an erased one.
      EXPECT_EQ(solvers::PlayStage(g, 400), G::kStageWon);
      EXPECT_EQ(CountPath().path, 0);
    }
  }
}

TEST(ClearAll, ErasedAndEmptyCellsAreFatalAndTheGoalIsSafe) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    float expected;
  };
  // Path (5,5) (6,5) (8,5) with the goal at (7,5) between them; the player on (5,5).
  const Case cases[] = {
      {"over the goal to the end and back", {VoKey::Right, VoKey::Right, VoKey::Right, VoKey::Left}, G::kStageWon},
      {"back onto an erased cell", {VoKey::Right, VoKey::Left}, G::kStageLost},
      {"off the path", {VoKey::Up}, G::kStageLost},
      {"resting on the goal with path left", {VoKey::Right, VoKey::Right}, G::kStagePlaying},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDriver g;
    PlayMicrogame(g, 11);
    ClearGrid();
    Grid(5, 5) = 1;
    Grid(6, 5) = 1;
    Grid(7, 5) = 2;
    Grid(8, 5) = 1;
    Plr(1) = 5;
    Plr(2) = 5;
    for (int key : c.keys) Press(g, key);
    g.Update(30);
    EXPECT_EQ(State(), c.expected);
  }
}

TEST(ClearAll, AHeldKeyRepeatsEveryTwelveUpdates) {
  GameDriver g;
  PlayMicrogame(g, 11);
  ClearGrid();
  for (int x = 2; x <= 20; ++x) Grid(x, 5) = 1;
  Plr(1) = 2;
  Plr(2) = 5;
  g.Hold(VoKey::Right);
  g.Update(25);  // moves in updates 1, 13 and 25
  EXPECT_EQ(Plr(1), 5);
  EXPECT_EQ(State(), G::kStagePlaying);
}

}  // namespace
