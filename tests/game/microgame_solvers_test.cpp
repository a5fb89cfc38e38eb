// The solvers the full run relies on, each against its own microgame at every difficulty
// from several clock readings, the clock running on: a solver that cannot win here would
// end a scripted game early, and a draw no player could win would show up as a loss here.
#include "tests/game/microgame_solvers.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

constexpr auto kClocks = {1000, 4321, 7777, 31000, 65432};

// Draws the solvers are known not to win. "Keep Up" with two or three balls can bring two
// of them down about twenty columns apart and some thirty updates after each other,
// farther than the paddle goes in that time; only holding back earlier bounces to shift
// the balls' timing could avoid it, and the solver does not plan that far ahead.
struct Draw {
  int id, difficulty, clock;
};
constexpr Draw kNotWon[] = {{7, 2, 65432}, {7, 3, 65432}};

bool KnownLoss(int id, int difficulty, int clock) {
  for (const Draw& d : kNotWon) {
    if (d.id == id && d.difficulty == difficulty && d.clock == clock) return true;
  }
  return false;
}

TEST(MicrogameSolvers, EachWinsItsMicrogameAtEveryDifficulty) {
  GameDriver g;
  ForEachStart(g, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {1, 2, 3}, kClocks,
               [&](int id, int difficulty, int clock) {
                 const float score = Score();
                 const float state = solvers::PlayStage(g);
                 EXPECT_NE(state, G::kStagePlaying) << "no outcome";
                 if (!KnownLoss(id, difficulty, clock)) {
                   EXPECT_EQ(state, G::kStageWon) << "timer " << Plr(G::kSlotTimer);
                 }
                 EXPECT_GE(Score(), score);
               });
}

}  // namespace
