// "Jump": hurdles scrolling toward the runner, a stage capped at 350 updates, one jump per
// press and none kept from a press in the air.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

// The column of hurdle t, as the runner sees it.
float HurdleX(int t) { return 15 + Plr(5) + Obj(t); }

// The nearest hurdle not yet behind the runner's column.
float NextHurdle() {
  for (int t = 0; t < 51; ++t) {
    if (HurdleX(t) >= 2) return HurdleX(t);
  }
  return 1000;
}

TEST(Jump, StageIsCappedAt350UpdatesAndAScriptedRunnerWinsIt) {
  GameDriver g;
  PlayMicrogame(g, 3);
  EXPECT_EQ(Plr(G::kSlotTimer), 349);  // the time limit is 659; the cap wins
  int updates = 1;
  while (State() == G::kStagePlaying && updates < 1000) {
    if (Plr(4) == 0 && NextHurdle() < 4.5f) {
      g.Tap(VoKey::Up);
    } else {
      g.Update();
    }
    ++updates;
  }
  EXPECT_EQ(State(), G::kStageWon);
  EXPECT_EQ(updates, 350);
  EXPECT_EQ(Plr(G::kSlotTimer), -1);  // won with points: no bonus follows
  EXPECT_EQ(Score(), 75);
}

TEST(Jump, HoldingTheControlJumpsOnceAndAPressInTheAirIsNotKept) {
  GameDriver g;
  PlayMicrogame(g, 3);
  for (int t = 0; t < 51; ++t) Obj(t) = 1000;  // no hurdles
  const float h = 0.09f * Plr(G::kSlotSpeed);

  g.Hold(VoKey::Up);
  g.Update();
  EXPECT_FLOAT_EQ(Plr(4), -2.25f + h);
  int airborne = 1;
  airborne += g.UpdateWhile([] { return Plr(4) < 0; });
  EXPECT_EQ(airborne, static_cast<int>(std::ceil(2.25f / h)));
  g.Update(40);  // still held on the ground: no second jump
  EXPECT_EQ(Plr(4), 0);

  // Released and pressed again in the air: nothing is queued for the landing.
  g.Release(VoKey::Up);
  g.Update();
  g.Hold(VoKey::Space);
  g.Update();
  EXPECT_LT(Plr(4), 0);
  g.Update(5);
  g.Release(VoKey::Space);
  g.Update();
  g.Hold(VoKey::Space);
  g.UpdateWhile([] { return Plr(4) < 0; });
  g.Update(10);
  EXPECT_EQ(Plr(4), 0);
  g.Release(VoKey::Space);
  g.Update();
  g.Hold(VoKey::Space);
  g.Update();
  EXPECT_LT(Plr(4), 0);  // a fresh press on the ground jumps
}

}  // namespace
