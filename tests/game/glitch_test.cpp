// The glitch effects: the sheet variant each queued sprite gets, and the overlay's
// patterns, seed schedule and generator use with an empty and with a full queue.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/random.h"
#include "tests/game/game_driver.h"

namespace {

using G = c_MyGame;

constexpr int kLastRecord = 5000;  // the draw queue's last index: 5001 records at most

struct Tile {
  int slot, frame;
  float x, y;
  bool operator==(const Tile&) const = default;
};

std::vector<Tile> QueuedImages(int from) {
  std::vector<Tile> out;
  for (int i = from; i < vo_kelp_Sprtup; ++i) {
    const float* r = &vo_kelp_KELP_Draw[i * kRecordFloats];
    if (static_cast<int>(r[kRecCommand]) == kCmdImage) {
      out.push_back({static_cast<int>(r[kRecSlot]), static_cast<int>(r[kRecFrame]), r[kRecX], r[kRecY]});
    }
  }
  return out;
}

TEST(Glitch, SpriteVariantFollowsQueuePositionAndShift) {
  GameDriver g;
  for (int shift = 0; shift < 4; ++shift) {
    g.game->m_sheetShift = shift;
    vo_kelp_Sprtup = 0;
    for (int n = 0; n < 45; ++n) g.game->p_DrawGlitch(G::kImgSprites, 10, 20, 3);
    const std::vector<Tile> q = QueuedImages(0);
    ASSERT_EQ(q.size(), 45u);
    for (int n = 0; n < 45; ++n) {
      const int variant = (n / 10 + shift) % 4;
      EXPECT_EQ(q[n].slot, G::kImgSprites + 10 * variant) << "shift " << shift << " sprite " << n;
    }
  }
}

TEST(Glitch, OnlySheetsGetVariantsAndOtherImagesPassOrDrop) {
  GameDriver g;
  g.game->m_sheetShift = 2;
  struct Case {
    int image;
    int queuedSlot;  // 0: nothing queued
  };
  for (const Case c : {Case{1, 21}, Case{9, 29}, Case{10, 10}, Case{69, 69}, Case{99, 99}, Case{0, 0},
                       Case{100, 0}, Case{-5, 0}}) {
    vo_kelp_Sprtup = 0;
    g.game->p_DrawGlitch(c.image, 0, 0, 0);
    const std::vector<Tile> q = QueuedImages(0);
    if (c.queuedSlot == 0) {
      EXPECT_TRUE(q.empty()) << "image " << c.image;
    } else {
      ASSERT_EQ(q.size(), 1u) << "image " << c.image;
      EXPECT_EQ(q[0].slot, c.queuedSlot) << "image " << c.image;
    }
  }
}

TEST(Glitch, CellSpritesSitOnTheThirtyTwoPixelGrid) {
  GameDriver g;
  g.game->m_sheetShift = 0;
  vo_kelp_Sprtup = 0;
  vo_kelp_KELP_ImgD[1] = 49;
  g.game->p_CPC(3, 17, 60);
  const std::vector<Tile> q = QueuedImages(0);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0], (Tile{1, 11, 96, 544}));  // frame 60 wraps round the 49 frames
}

// The overlay from a known state: seeds and schedule set, clock fixed.
void ResetOverlay(GameDriver& g, int ms) {
  g.FixClock(ms);
  for (int s = 0; s < 4; ++s) g.SetPlr(G::kSlotGlitchSeed + s, static_cast<float>(1000 * (s + 1)));
  g.SetPlr(G::kSlotGlitchTick, static_cast<float>(ms / 75));  // not due: no seed replaced
  g.SetPlr(G::kSlotGlitchLast, 0);
  g.game->m_sheetShift = 0;
}

TEST(Glitch, FullQueueAdvancesTheGeneratorExactlyAsAnEmptyOne) {
  GameDriver g;
  ResetOverlay(g, 9000);
  vo_kelp_Sprtup = 0;
  g.game->p_AddGlitch();
  const int seedAfterEmpty = vo_random_Seed;
  EXPECT_EQ(QueuedImages(0).size(), 404u);

  ResetOverlay(g, 9000);
  vo_kelp_Sprtup = kLastRecord + 1;
  g.game->p_AddGlitch();
  EXPECT_EQ(vo_random_Seed, seedAfterEmpty);
  EXPECT_EQ(vo_kelp_Sprtup, kLastRecord + 1);

  // A queue that fills up part way takes what fits and still ends in the same state.
  ResetOverlay(g, 9000);
  vo_kelp_Sprtup = kLastRecord - 49;
  g.game->p_AddGlitch();
  EXPECT_EQ(vo_random_Seed, seedAfterEmpty);
  EXPECT_EQ(vo_kelp_Sprtup, kLastRecord + 1);
}

TEST(Glitch, EachPatternIsFixedByItsSeedAndOneSeedChangesEveryTwoTicks) {
  GameDriver g;
  ResetOverlay(g, 9000);
  vo_kelp_Sprtup = 0;
  g.game->p_AddGlitch();
  const std::vector<Tile> first = QueuedImages(0);
  ASSERT_EQ(first.size(), 404u);

  // Later in the same tick nothing is replaced: the same tiles (variants aside, as the
  // queue positions are the same they match too).
  g.FixClock(9074);
  vo_kelp_Sprtup = 0;
  g.game->p_AddGlitch();
  EXPECT_EQ(QueuedImages(0), first);

  // Past the due tick one seed is replaced, the one after the last: seed 1. The
  // patterns of seeds 0, 2 and 3 stay where they were.
  std::vector<int> replaced;
  int before[4];
  for (int ms = 9075; ms < 9075 + 600; ms += 25) {
    for (int s = 0; s < 4; ++s) before[s] = static_cast<int>(g.Plr(G::kSlotGlitchSeed + s));
    g.FixClock(ms);
    vo_kelp_Sprtup = 0;
    g.game->p_AddGlitch();
    for (int s = 0; s < 4; ++s) {
      if (static_cast<int>(g.Plr(G::kSlotGlitchSeed + s)) != before[s]) replaced.push_back(s);
    }
    if (ms == 9075) {
      const std::vector<Tile> now = QueuedImages(0);
      ASSERT_EQ(now.size(), first.size());
      for (int t = 0; t < 404; ++t) {
        if (t / 101 == 1) continue;
        EXPECT_EQ(now[t].x, first[t].x) << "tile " << t;
        EXPECT_EQ(now[t].y, first[t].y) << "tile " << t;
        EXPECT_EQ(now[t].frame, first[t].frame) << "tile " << t;
      }
    }
  }
  // 600 ms: four replacements, one per 150 ms, the seeds in turn.
  EXPECT_EQ(replaced, (std::vector<int>{1, 2, 3, 0}));
}

TEST(Glitch, ClockJumpingBackRestartsTheSchedule) {
  GameDriver g;
  ResetOverlay(g, 90000);
  g.SetPlr(G::kSlotGlitchTick, 90000 / 75 + 1);
  g.FixClock(1000);  // far behind the due tick
  g.game->p_AddGlitch();
  EXPECT_EQ(g.Plr(G::kSlotGlitchLast), 1);
  EXPECT_EQ(g.Plr(G::kSlotGlitchTick), 1000 / 75 + 1);
}

}  // namespace
