// "Go Home", "Survive", "Jump" and "Pass 5" played through the real sequencer with
// scripted controls: the order of the hit and the win, the unlosable last updates, the
// 350-update cap, one jump per press, and spikes that only move while right is held.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/microgame_fixture.h"

namespace {

using namespace microtest;

// Parks every falling thing of "Go Home" / "Survive" far above the screen, motionless.
void ParkThings(int count) {
  for (int k = 0; k <= count; ++k) {
    Rec(k, 2) = -100000;
    Rec(k, 4) = 0;
  }
}

TEST(GoHome, AThingLandingOnTheHomeCellKillsBeforeTheWin) {
  struct Case {
    const char* name;
    int thingRow;  // where the thing is after this update's fall
    float expected;
  };
  const Case cases[] = {
      {"thing lands on the home cell", kRows - 1, G::kStageLost},
      {"thing one row above it", kRows - 2, G::kStageWon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDriver g;
    PlayMicrogame(g, 1);
    ParkThings(8);
    Plr(G::kSlotPlayerX) = kCols - 2;  // one step from home
    Rec(0, 1) = 32.0f * (kCols - 1) + 8;
    Rec(0, 4) = 3;
    Rec(0, 2) = 32.0f * c.thingRow + 4 - 3;
    g.Hold(VoKey::Right);
    g.Update();
    EXPECT_EQ(Plr(G::kSlotPlayerX), kCols - 1);
    EXPECT_EQ(State(), c.expected);
  }
}

TEST(GoHome, WalkingHomeWinsAndTheTimeLeftBecomesTheBonus) {
  GameDriver g;
  PlayMicrogame(g, 1);
  ParkThings(8);
  g.Hold(VoKey::Right);  // one step on the first update, then one every 8
  const int taken = UntilOutcome(g);
  EXPECT_EQ(State(), G::kStageWon);
  EXPECT_EQ(taken, 8 * (kCols - 3) + 1);
  // The first bonus step is paid in the winning update itself.
  const int left = static_cast<int>(Plr(G::kSlotTimer)) + 15;
  g.UpdateWhile([] { return Plr(G::kSlotWipe) == G::kNoWipe; });
  EXPECT_EQ(Score(), 3 * (left / 15 + 1));
}

TEST(Survive, IsWonWhenTimeIsUpAndUnlosableOnceTheTimerIsBelowTwo) {
  struct Case {
    float timer;  // as the microgame reads it at the start of the update
    float expected;
  };
  for (const Case& c : {Case{1, G::kStageWon}, Case{2, G::kStageLost}, Case{100, G::kStageLost}}) {
    SCOPED_TRACE(c.timer);
    GameDriver g;
    PlayMicrogame(g, 2);
    ParkThings(10);
    // A spike right on the player's cell.
    Rec(0, 1) = 32 * Plr(G::kSlotPlayerX) + 4;
    Rec(0, 2) = 32 * Plr(G::kSlotPlayerY) + 4;
    Plr(G::kSlotTimer) = c.timer;
    g.Update();
    EXPECT_EQ(State(), c.expected);
    EXPECT_EQ(Score(), c.expected == G::kStageWon ? 75 : 0);
  }
}

TEST(Survive, DodgingToTheEndWinsSeventyFiveWithoutTimeBonus) {
  GameDriver g;
  PlayMicrogame(g, 2);
  ParkThings(10);
  const int taken = UntilOutcome(g);
  EXPECT_EQ(State(), G::kStageWon);
  EXPECT_EQ(1 + taken, 659);  // won in the update that begins with the timer at 1
  g.UpdateWhile([] { return Plr(G::kSlotWipe) == G::kNoWipe; });
  EXPECT_EQ(Score(), 75);
}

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
  struct Case {
    bool jumps;
    float expected;
  };
  for (const Case& c : {Case{true, G::kStageWon}, Case{false, G::kStageLost}}) {
    SCOPED_TRACE(c.jumps);
    GameDriver g;
    PlayMicrogame(g, 3);
    EXPECT_EQ(Plr(G::kSlotTimer), 349);  // the time limit is 659; the cap wins
    int updates = 1;
    while (State() == G::kStagePlaying && updates < 1000) {
      if (c.jumps && Plr(4) == 0 && NextHurdle() < 4.5f) {
        g.Tap(VoKey::Up);
      } else {
        g.Update();
      }
      ++updates;
    }
    EXPECT_EQ(State(), c.expected);
    if (c.jumps) {
      EXPECT_EQ(updates, 350);
      EXPECT_EQ(Plr(G::kSlotTimer), -1);  // won with points: no bonus follows
      EXPECT_EQ(Score(), 75);
    }
  }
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

TEST(Pass5, WithoutInputTheSpikesStandStillAndOnlyTheTimerEndsTheStage) {
  GameDriver g;
  PlayMicrogame(g, 4);
  const int taken = 1 + UntilOutcome(g);
  EXPECT_EQ(State(), G::kStageLost);
  EXPECT_EQ(taken, 660);  // the timer ran 658 .. 0, then below 0
  EXPECT_EQ(Plr(G::kSlotTimer), -1);
  EXPECT_EQ(Plr(5), 8);   // scroll untouched
  EXPECT_EQ(Plr(6), -1);  // nothing passed
}

TEST(Pass5, HoldingRightPassesFiveGroundSpikesAndWins) {
  GameDriver g;
  PlayMicrogame(g, 4);
  for (int i = 0; i < 5; ++i) Obj(i) = 0;
  g.Hold(VoKey::Right);
  UntilOutcome(g);
  EXPECT_EQ(State(), G::kStageWon);
  EXPECT_EQ(Plr(6), 4);
  EXPECT_LT(8 * 4 + Plr(5), 2);  // the last spike is behind the ball
}

TEST(Pass5, ASpikeMeetsTheBallOnlyInItsOwnCell) {
  const int ground = static_cast<int>(kH * 0.7f / 32);
  for (float height : {0.0f, 1.0f, 3.0f}) {
    SCOPED_TRACE(height);
    GameDriver g;
    PlayMicrogame(g, 4);
    Obj(0) = height;
    Plr(5) = 2.5f;  // spike 0 stands in the ball's column
    Plr(4) = 90;     // the ball at the top of its bounce
    int ballRow = 0;
    while (State() == G::kStagePlaying && Plr(G::kSlotTimer) > 0) {
      g.Update();
      ballRow = static_cast<int>(ground + 0.5f - std::fabs(5 * std::sin(Plr(4) * 3.14159265f / 180)));
    }
    EXPECT_EQ(State(), G::kStageLost);
    EXPECT_GT(Plr(G::kSlotTimer), 500);  // hit on the way down, not by timeout
    EXPECT_EQ(ballRow, ground - static_cast<int>(height));
  }
}

}  // namespace
