// The monkey soak: the real game on the windowless host, played for thousands of stages
// by seeded random input — keys held and let go, pointer presses anywhere, the menus,
// pauses, the options, the name entry and the credits — with a few nudges so that
// every difficulty and every practice type is played. It checks that the game never
// stops with a runtime error, never stays stuck (a game advances a stage or ends
// within a bound, an overlay or a pause is left when asked), that the collector's live
// heap after warm-up stays flat, and that a seed plays the same run every time.
//
// SKARNEL_SOAK_STAGES sets the stages to play (`make soak` plays 20000); unset, a short
// run. The clock is the driver's: one update period per update, so no real time passes
// and the run goes as fast as the updates do.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/globals.h"
#include "framework/particles.h"  // kPlrScore
#include "runtime/gc.h"
#include "tests/game/game_driver.h"
#include "tests/net/net_test_support.h"  // ClosedPort

namespace {

using G = c_MyGame;

constexpr int kShortStages = 400;
constexpr int kReplayStages = 100;   // each of the two runs that must agree
constexpr int kWarmUpStages = 200;     // the live heap is first measured after these
// Growth of the live heap allowed between the checkpoint after warm-up and the end of
// the run, both taken at a stage switch. The game keeps exactly the same bytes there
// (what it keeps for good is in place after warm-up), so this only leaves room for a
// change that holds a little more state; the 200 stages of the short run turn a leak
// of 200 bytes per stage into 40000 bytes, over the bound.
constexpr long long kLiveHeapGrowthBound = 32 * 1024;  // bytes
constexpr int kStageBound = 6000;      // updates a game may spend without a new stage or its end
constexpr int kMenuPatience = 900;     // menu updates before the monkey is steered into a game
constexpr int kOverlayPatience = 1200; // overlay or pause updates before it is asked to leave
constexpr int kLeaveBound = 6000;      // overlay or pause updates after which it counts as stuck
constexpr int kTypes = G::kLastDifficultyType + 14;  // 1..3 difficulties, 4..17 practice

int StagesToPlay() {
  const char* v = std::getenv("SKARNEL_SOAK_STAGES");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : kShortStages;
}

// xorshift32: the monkey's own numbers, apart from the game's.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed ? seed : 1) {}
  uint32_t Next() {
    s_ ^= s_ << 13, s_ ^= s_ >> 17, s_ ^= s_ << 5;
    return s_;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint32_t s_;
};

// Keys the monkey holds, by weight: mostly the directions and the two main buttons,
// sometimes the menu key (pause, back) and letters for the name entry. F4 (quit) and
// F11 (full screen) are never pressed.
struct MonkeyKey {
  int code;
  int weight;
};
constexpr MonkeyKey kKeys[] = {
    {VoKey::Left, 8}, {VoKey::Right, 8}, {VoKey::Up, 8},   {VoKey::Down, 8},  {'Z', 6},  {'X', 3},
    {VoKey::Enter, 4}, {VoKey::Space, 3}, {VoKey::Escape, 1}, {'C', 1},        {'A', 1},  {'M', 1},
    {VoKey::Backspace, 1},
};

int PickKey(Rng& rng) {
  int total = 0;
  for (const MonkeyKey& k : kKeys) total += k.weight;
  int pick = rng.Below(total);
  for (const MonkeyKey& k : kKeys) {
    if (pick < k.weight) return k.code;
    pick -= k.weight;
  }
  return kKeys[0].code;
}

struct SoakRun {
  int stages = 0;
  int games = 0;
  long long updates = 0;
  long long liveAtWarmUp = -1;  // bytes
  long long liveAtEnd = -1;
  uint64_t trace = 1469598103934665603ull;  // FNV-1a over what every update left
  uint32_t typesPlayed = 0;                 // bit t for game type t
};

long long LiveHeap() {
  gc_collect_full();
  gc_collect_full();  // what the first one found unreachable is swept by the second
  gc_destroy_garbage();
  return gc_stats().alloced_bytes;
}

void Fold(SoakRun& run, long long v) {
  for (int i = 0; i < 8; ++i) {
    run.trace ^= static_cast<uint64_t>(v >> (8 * i)) & 0xff;
    run.trace *= 1099511628211ull;
  }
}

class Monkey {
 public:
  Monkey(GameDriver& g, uint32_t seed) : g_(g), rng_(seed) {}

  // Plays until `stages` stages have been played; stops at the first failure.
  SoakRun Play(int stages) {
    g_.FreeClock();
    g_.SkipLoading();
    vo_kelp_HasQuit = 0;  // the menu's Quit would end the program
    int lastMode = g_.Mode();
    float lastSpeed = g_.Plr(G::kSlotSpeed);
    while (run_.stages < stages) {
      Input();
      g_.Update();
      ++run_.updates;
      vo_kelp_HasQuit = 0;
      const int mode = g_.Mode();
      const bool playing = mode == G::kModePlaying;
      // Every switch into a new stage raises the speed factor; a new game sets it back.
      const float speed = g_.Plr(G::kSlotSpeed);
      if (playing && lastMode != G::kModePlaying) {
        run_.typesPlayed |= 1u << vo_kelp_KELP_GameType;
        sinceStage_ = 0;
      }
      if (!playing && lastMode == G::kModePlaying) ++run_.games;
      if (playing && lastMode == G::kModePlaying && speed > lastSpeed) {
        ++run_.stages;
        sinceStage_ = 0;
        if (run_.stages == kWarmUpStages && stages > kWarmUpStages) run_.liveAtWarmUp = LiveHeap();
      }
      lastMode = mode;
      lastSpeed = speed;
      Fold(run_, mode * 64 + vo_kelp_KELP_OptCred * 8 + vo_kelp_KELP_Paused);
      Fold(run_, static_cast<long long>(g_.Plr(G::kSlotGame)) * 100000 + static_cast<long long>(g_.Plr(G::kSlotTimer)));
      Fold(run_, static_cast<long long>(g_.Plr(kPlrScore)));
      Watch(playing);
      if (::testing::Test::HasFailure()) break;
    }
    ReleaseAll();
    run_.liveAtEnd = LiveHeap();
    return run_;
  }

 private:
  // Between updates, as the window would send events: held keys run out and are let
  // go, new ones are pressed, the pointer is pressed and released somewhere.
  void Input() {
    for (auto& h : held_) {
      if (h.code != 0 && --h.left <= 0) {
        g_.Release(h.code);
        h.code = 0;
      }
    }
    if (rng_.Below(5) == 0) {
      for (auto& h : held_) {
        if (h.code != 0) continue;
        h.code = PickKey(rng_);
        h.left = 1 + rng_.Below(rng_.Below(4) == 0 ? 90 : 12);
        // A key already held by another entry stays held until both run out.
        g_.Hold(h.code);
        break;
      }
    }
    if (pointerLeft_ > 0 && --pointerLeft_ == 0) g_.PointerUp(px_, py_);
    if (pointerLeft_ == 0 && rng_.Below(40) == 0) {
      px_ = static_cast<float>(rng_.Below(GameDriver::kWidth));
      py_ = static_cast<float>(rng_.Below(GameDriver::kHeight));
      g_.PointerDown(px_, py_);
      pointerLeft_ = 1 + rng_.Below(20);
    }
  }

  void ReleaseAll() {
    for (auto& h : held_) {
      if (h.code != 0) g_.Release(h.code);
      h.code = 0;
    }
    if (pointerLeft_ > 0) g_.PointerUp(px_, py_);
    pointerLeft_ = 0;
  }

  // Taps the menu key for one update, after letting everything go.
  void TapMenuKey() {
    ReleaseAll();
    g_.Tap(VoKey::Escape);
    ++run_.updates;
  }

  // The bounds, and the nudges that keep the run moving through every game type.
  void Watch(bool playing) {
    const bool held = vo_kelp_KELP_OptCred != G::kOverlayNone || vo_kelp_KELP_Paused != 0;
    if (held) {
      ++sinceHeld_;
      if (sinceHeld_ >= kOverlayPatience && sinceHeld_ % 60 == 0) TapMenuKey();
      ASSERT_LT(sinceHeld_, kLeaveBound) << "an overlay (" << vo_kelp_KELP_OptCred << ") or pause is never left";
      return;
    }
    sinceHeld_ = 0;
    if (playing) {
      ASSERT_LT(++sinceStage_, kStageBound) << "a game neither advances nor ends; type " << vo_kelp_KELP_GameType;
      menuFor_ = 0;
      return;
    }
    if (g_.Mode() != G::kModeMenu) {
      ASSERT_LT(++sinceStage_, kStageBound) << "the way back to the menu never ends; mode " << g_.Mode();
      return;
    }
    sinceStage_ = 0;
    // The monkey finds its own way into games now and then; after a while in the menus
    // it is steered into the next game type in turn.
    if (++menuFor_ >= kMenuPatience) {
      menuFor_ = 0;
      ReleaseAll();
      vo_kelp_KELP_GameType = 1 + nextType_ % kTypes;
      ++nextType_;
      vo_kelp_KELP_GameMode = G::kModeStarting;
    }
  }

  struct Held {
    int code = 0;
    int left = 0;
  };
  GameDriver& g_;
  Rng rng_;
  SoakRun run_;
  Held held_[3];
  int pointerLeft_ = 0;
  float px_ = 0, py_ = 0;
  int sinceStage_ = 0;
  int sinceHeld_ = 0;
  int menuFor_ = 0;
  int nextType_ = 0;
};

SoakRun Soak(uint32_t seed, int stages) {
  GameDriver g;
  return Monkey(g, seed).Play(stages);
}

class SoakTest : public ::testing::Test {
 protected:
  // Whatever the name entry submits is refused at once by a port where nothing
  // listens: the exchange runs, and nothing leaves the machine.
  SoakTest() {
    setenv(kScoreServerVariable, ("127.0.0.1:" + std::to_string(nettest::ClosedPort())).c_str(), 1);
  }
  ~SoakTest() override { unsetenv(kScoreServerVariable); }
};

TEST_F(SoakTest, TheMonkeyPlaysOnWithoutAStuckStateOrAGrowingHeap) {
  const int stages = StagesToPlay();
  const SoakRun run = Soak(20261216u, stages);
  ASSERT_FALSE(HasFailure());
  std::printf("soak: %d stages, %d games, %lld updates, live heap %lld bytes after %d stages, %lld at the end\n",
              run.stages, run.games, run.updates, run.liveAtWarmUp, kWarmUpStages, run.liveAtEnd);
  EXPECT_EQ(run.stages, stages);
  for (int t = 1; t <= kTypes; ++t) EXPECT_TRUE(run.typesPlayed & (1u << t)) << "type " << t << " never played";
  ASSERT_GT(run.liveAtWarmUp, 0);
  EXPECT_LE(run.liveAtEnd - run.liveAtWarmUp, kLiveHeapGrowthBound) << "the live heap grew";
}

// Twice from a fresh game with the same seed: the same run, update for update.
TEST_F(SoakTest, TheSameSeedPlaysTheSameRun) {
  const SoakRun first = Soak(7u, kReplayStages);
  const SoakRun second = Soak(7u, kReplayStages);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(second.trace, first.trace);
  EXPECT_EQ(second.updates, first.updates);
  EXPECT_EQ(second.games, first.games);
  EXPECT_NE(Soak(8u, 10).trace, Soak(7u, 10).trace) << "the trace does not see the input";
}

}  // namespace
