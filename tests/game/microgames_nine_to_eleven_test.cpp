// "Shoot", "Destroy" and "Clear All" played through the real sequencer with scripted
// controls: shots that clear the formation, a segment that leaves a toadstool taking
// three more hits, and a generated path walked to its star or stepped off.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

void ClearGrid() {
  for (int y = 0; y <= kRows + 1; ++y) {
    for (int x = 0; x < 32; ++x) Grid(x, y) = 0;
  }
}

// ---- Shoot -----------------------------------------------------------------------------------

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
  EXPECT_EQ(State(), G::kStageLost);  // only the clock
  EXPECT_EQ(Plr(G::kSlotTimer), -1);
  const float offset = Plr(11);
  g.Update();
  EXPECT_NE(Plr(11), offset);  // still swaying under the game-over screen
}

// ---- Destroy ---------------------------------------------------------------------------------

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

// ---- Clear All -------------------------------------------------------------------------------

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

// The keys of a walk over every path cell from the player to the goal (depth first; the
// path may run alongside itself, so a greedy walk is not enough).
bool Solve(int x, int y, int left, std::vector<bool>& seen, std::vector<int>& keys) {
  struct Step {
    int dx, dy, key;
  };
  static const Step steps[] = {{0, -1, VoKey::Up}, {-1, 0, VoKey::Left}, {1, 0, VoKey::Right}, {0, 1, VoKey::Down}};
  for (const Step& s : steps) {
    const int nx = x + s.dx, ny = y + s.dy;
    if (nx < 0 || ny < 0 || nx >= 32) continue;
    const float v = Grid(nx, ny);
    if (v == 2 && left == 0) {
      keys.push_back(s.key);
      return true;
    }
    if (v != 1 || seen[ny * 32 + nx]) continue;
    seen[ny * 32 + nx] = true;
    keys.push_back(s.key);
    if (Solve(nx, ny, left - 1, seen, keys)) return true;
    keys.pop_back();
    seen[ny * 32 + nx] = false;
  }
  return false;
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
      const int px = static_cast<int>(Plr(1)), py = static_cast<int>(Plr(2));
      ASSERT_EQ(Grid(px, py), 1);  // the player starts on the path

      std::vector<bool> seen(32 * 32, false);
      seen[py * 32 + px] = true;
      std::vector<int> keys;
      ASSERT_TRUE(Solve(px, py, cells.path - 1, seen, keys));
      for (int key : keys) Press(g, key);
      g.Update();
      EXPECT_EQ(State(), G::kStageWon);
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
