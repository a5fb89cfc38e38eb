// "Find the Gem": every uncovered tile points toward the gem, so following the arrows wins.
#include <gtest/gtest.h>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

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
    // The gem's ranges above span 10 columns (8 to 17) and 15 rows (2 to kRows - 2 = 16), so 149
    // of 150 tiles must still be covered.
    EXPECT_EQ(covered, 10 * 15 - 1);  // all but the start tile

    // Opposite corners of the field are 9 + 14 = 23 tiles apart, so 60 rounds are ample and stop
    // arrows that circle from hanging the test.
    for (int steps = 0; State() == G::kStagePlaying && steps < 60; ++steps) {
      const int x = static_cast<int>(Plr(1)), y = static_cast<int>(Plr(2));
      const int v = static_cast<int>(Grid(x, y));
      switch (v) {
        case 2: EXPECT_LT(gy, y); Press(g, VoKey::Up); break;
        case 3: EXPECT_GT(gx, x); Press(g, VoKey::Right); break;
        case 4: EXPECT_GT(gy, y); Press(g, VoKey::Down); break;
        case 5: EXPECT_LT(gx, x); Press(g, VoKey::Left); break;
        // On the gem's own tile no key is pressed; the update lets the stage register the win.
        case 6: g.Update(); break;
        // A still covered tile (1) also lands here, and FAIL returns from the whole test, skipping
        // the remaining clocks.
        default: FAIL() << "tile " << v << " under the player at " << x << "," << y;
      }
    }
    EXPECT_EQ(State(), G::kStageWon);
    EXPECT_EQ(Grid(gx, gy), 6);
  }
}

}  // namespace
