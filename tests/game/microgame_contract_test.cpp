// The contract every microgame keeps with the sequencer, as one table over all fourteen
// ids, each played at its three difficulties from many clock readings with the clock
// running on, so the random draws vary from update to update as in the game: a player
// who does nothing loses (on time where nothing else can end the stage), a win declared
// before the countdown ends is paid the time bonus and nothing else, and a win or a loss
// is final for the stage whatever the player does afterwards.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

// What becomes of a player who never touches a control.
enum class Idle {
  kLostOnTime,     // nothing can hit the player: the stage runs out of time
  kLostByAHit,     // something reaches the player before the time is up
  kLostEitherWay,  // hit on some fields, out of time on others
  kWonUnlessHit,   // a "last it out" microgame: won when the time is up, unless hit first
};

struct Contract {
  int id;
  const char* name;
  Idle idle;
};

constexpr Contract kContracts[] = {
    {1, "Go Home", Idle::kLostEitherWay},  // things fall on the player standing at the start
    {2, "Survive", Idle::kWonUnlessHit},
    {3, "Jump", Idle::kLostByAHit},    // the first hurdle runs into a runner who never jumps
    {4, "Pass 5", Idle::kLostOnTime},  // the spikes move only while right is held
    {5, "Get Gems", Idle::kLostOnTime},
    {6, "Catch", Idle::kLostByAHit},      // a bomb reaches the ground
    {7, "Keep Up", Idle::kWonUnlessHit},  // now and then the balls fall on the paddle
    {8, "Clear", Idle::kLostOnTime},
    {9, "Shoot", Idle::kLostOnTime},
    {10, "Destroy", Idle::kLostOnTime},
    {11, "Clear All", Idle::kLostOnTime},
    {12, "Flap Across", Idle::kLostOnTime},
    {13, "Thrust", Idle::kLostByAHit},  // the craft drops after its hang time
    {14, "Find the Gem", Idle::kLostOnTime},
};

constexpr auto kIds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr auto kClocks = {1000, 2345, 4321, 5000, 7777, 12000, 31000, 65432};

const Contract& ContractOf(int id) {
  EXPECT_EQ(kContracts[id - 1].id, id);
  return kContracts[id - 1];
}

TEST(MicrogameContract, AnIdlePlayerLoses) {
  GameDriver g;
  ForEachStart(g, kIds, {1, 2, 3}, kClocks, [&](int id, int, int) {
    const Contract& c = ContractOf(id);
    const int start = static_cast<int>(Plr(G::kSlotTimer));
    const float score = Score();
    const int ran = UntilOutcome(g);
    const bool onTime = State() == G::kStageLost && Plr(G::kSlotTimer) == -1 && ran == start + 1;
    const bool hit = State() == G::kStageLost && Plr(G::kSlotTimer) >= 0;
    switch (c.idle) {
      case Idle::kLostOnTime:
        EXPECT_TRUE(onTime) << "state " << State() << " after " << ran;
        break;
      case Idle::kLostByAHit:
        EXPECT_TRUE(hit) << "state " << State() << " after " << ran;
        break;
      case Idle::kLostEitherWay:
        EXPECT_TRUE(onTime || hit) << "state " << State() << " after " << ran;
        break;
      case Idle::kWonUnlessHit:
        EXPECT_TRUE(hit || (State() == G::kStageWon && ran == start)) << "state " << State() << " after " << ran;
        break;
    }
    if (State() == G::kStageLost) {
      EXPECT_EQ(Score(), score) << "a loss scores nothing";
    }
  });
}

// A win declared a few updates in: the stage's own scene freezes, and the time left is
// paid out 3 points per 15 updates (a partial step counts) before the next stage begins.
TEST(MicrogameContract, AWinBeforeTheCountdownEndsIsPaidTheTimeLeftAndStaysAWin) {
  GameDriver g;
  ForEachStart(g, kIds, {1, 2, 3}, kClocks, [&](int, int, int clock) {
    g.Update(3 + clock % 17);
    ASSERT_EQ(State(), G::kStagePlaying) << "lost before the win could be declared";
    const int left = static_cast<int>(Plr(G::kSlotTimer));
    const float score = Score();
    g.game->p_Win();
    // The player keeps pressing everything: nothing may turn the win round.
    g.Hold(VoKey::Right);
    g.Hold(VoKey::Up);
    g.Hold(VoKey::Space);
    int updates = 0;
    while (Plr(G::kSlotWipe) == G::kNoWipe && updates < 1000) {
      g.Update();
      ++updates;
      ASSERT_EQ(State(), G::kStageWon) << "update " << updates << " after the win";
    }
    g.Release(VoKey::Right);
    g.Release(VoKey::Up);
    g.Release(VoKey::Space);
    ASSERT_LT(updates, 1000) << "the next stage was never introduced";
    EXPECT_EQ(Score() - score, 3.0f * static_cast<float>(left / 15 + 1));
    EXPECT_EQ(updates, left / 15 + 1) << "one bonus step per update";
  });
}

// A loss ends the game: the scene freezes, the player can no longer score or win, and
// the game-over sequence runs until it hands back to the menu.
TEST(MicrogameContract, ALossIsFinalWhateverThePlayerDoes) {
  GameDriver g;
  ForEachStart(g, kIds, {1}, kClocks, [&](int, int, int clock) {
    g.Update(2 + clock % 11);
    ASSERT_EQ(State(), G::kStagePlaying);
    g.game->p_Kill();
    const float score = Score();
    // Until the game-over sequence hands back to the menu.
    int n = 0;
    for (; g.Mode() == G::kModePlaying && n < 1000; ++n) {
      const int key = n % 3 == 0 ? VoKey::Right : n % 3 == 1 ? VoKey::Space : VoKey::Left;
      g.Hold(key);
      g.Update();
      g.Release(key);
      if (g.Mode() != G::kModePlaying) break;
      ASSERT_EQ(State(), G::kStageLost) << "update " << n << " after the loss";
      ASSERT_EQ(Score(), score) << "update " << n << " after the loss";
      ASSERT_NE(vo_kelp_KELP_EndofGame, 0) << "no game-over sequence";
      ASSERT_EQ(Plr(G::kSlotWipe), G::kNoWipe) << "a lost stage is never followed by another";
    }
    EXPECT_GT(n, 30) << "the game-over sequence is shown";
    EXPECT_LT(n, 1000) << "the game never returned to the menu";
  });
}

}  // namespace
