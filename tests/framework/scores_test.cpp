// Filing a finished game into the score store, and the in-game score display read back
// from the draw queue: the easing score, the life icons, the columns of several
// players, and the score to beat against the local and the online table.
#include <array>

#include "framework/particles.h"
#include "framework/scores.h"
#include "tests/framework/framework_fixture.h"
#include "tests/framework/queued_text.h"

namespace {

constexpr int kFont = 99;

class ScoresTest : public KelpHeadlessTest {
 protected:
  void SetUp() override {
    KelpHeadlessTest::SetUp();
    vo_kelp_KELP_Font = kFont;
    vo_kelp_KELP_ImgD[kFont] = 128;  // what loading the font sets, file or not
    vo_kelp_KELP_ImgD[kImgLifeIcons] = 16;
    vo_kelp_KELP_GameType = 1;
  }
  static void SetTable(int type, std::array<int, 5> best, std::array<int, 5> second = {},
                       std::array<int, 5> recent = {}) {
    for (int i = 0; i < 5; ++i) {
      vo_kelp_KELP_Score[20 * type + i] = best[i];
      vo_kelp_KELP_Score[20 * type + 10 + i] = second[i];
      vo_kelp_KELP_Score[20 * type + 5 + i] = recent[i];
    }
  }
  static std::array<int, 5> Row(int type, int offset) {
    std::array<int, 5> out{};
    for (int i = 0; i < 5; ++i) out[i] = vo_kelp_KELP_Score[20 * type + offset + i];
    return out;
  }
  // One update's display with one player whose score (shown and real) is s.
  static std::vector<TextRun> Show(int s) {
    vo_kelp_plr[kPlrScore] = static_cast<float>(s);
    vo_kelp_plr[kPlrShownScore] = static_cast<float>(s);
    vo_kelp_Sprtup = 0;
    vo_kelp_ShowScores(1, 1, 0, 0, 0, 0);
    return QueuedText(vo_kelp_KELP_Draw, vo_kelp_Sprtup, kFont);
  }
};

TEST_F(ScoresTest, FilingRanksStrictlyShiftsRowsAndTruncates) {
  struct Case {
    float score, second;
    std::array<int, 5> best, seconds, recent;
    int rank;
  };
  // The table before every case: best 500 400 300 200 100 with second values 5 4 3 2 1,
  // recent 11 12 13 14 15.
  const Case cases[] = {
      {100, 9, {500, 400, 300, 200, 100}, {5, 4, 3, 2, 1}, {100, 11, 12, 13, 14}, -1},  // ties the fifth
      {600, 9, {600, 500, 400, 300, 200}, {9, 5, 4, 3, 2}, {600, 11, 12, 13, 14}, 0},
      {250.9f, 7.9f, {500, 400, 300, 250, 200}, {5, 4, 3, 7, 2}, {250, 11, 12, 13, 14}, 3},
      {100.5f, 1, {500, 400, 300, 200, 100}, {5, 4, 3, 2, 1}, {100, 11, 12, 13, 14}, 4},  // 100.5 beats 100, files 100
      {-3.7f, 0, {500, 400, 300, 200, 100}, {5, 4, 3, 2, 1}, {-3, 11, 12, 13, 14}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    SetTable(2, {500, 400, 300, 200, 100}, {5, 4, 3, 2, 1}, {11, 12, 13, 14, 15});
    EXPECT_EQ(vo_kelp_FileScore(2, c.score, c.second), c.rank);
    EXPECT_EQ(vo_kelp_KELP_LastRank, c.rank);
    EXPECT_EQ(vo_kelp_KELP_LastPlay, 2);
    EXPECT_EQ(Row(2, kScoreBest), c.best);
    EXPECT_EQ(Row(2, kScoreSecond), c.seconds);
    EXPECT_EQ(Row(2, kScoreRecent), c.recent);
    EXPECT_EQ(Row(2, 15), (std::array<int, 5>{}));
  }
  // Into an empty table any positive score is the best; other types are untouched.
  EXPECT_EQ(vo_kelp_FileScore(3, 1, 1), 0);
  EXPECT_EQ(Row(3, 0), (std::array<int, 5>{1, 0, 0, 0, 0}));
  EXPECT_EQ(Row(4, 0), (std::array<int, 5>{}));
  // A type beyond the store files nothing.
  EXPECT_EQ(vo_kelp_FileScore(500, 10, 1), -1);
  EXPECT_EQ(vo_kelp_FileScore(-1, 10, 1), -1);
  EXPECT_EQ(vo_kelp_KELP_LastRank, -1);
}

TEST(TargetRank, LowestSetEntryNotBelowTheScoreElseFirst) {
  struct Case {
    std::array<int, 5> table;
    int s, rank;
  };
  const Case cases[] = {
      {{500, 400, 300, 200, 100}, 100, 5},  // a tie is not beaten
      {{500, 400, 300, 200, 100}, 101, 4},
      {{500, 400, 300, 200, 100}, 499, 1},
      {{500, 400, 300, 200, 100}, 900, 1},
      {{500, 0, 0, 0, 0}, 10, 1},
      {{900, 800, 0, 0, 0}, 100, 2},  // empty rows are skipped
      {{0, 0, 0, 0, 0}, 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(kelp::TargetRank(c.table.data(), c.s), c.rank) << c.s;
}

TEST_F(ScoresTest, LocalTargetOnTheRightWithRankWordAndBeatenColour) {
  const float x = 400;  // one column over the 800-unit screen
  struct Case {
    std::array<int, 5> best;
    int s;
    const char* target;
    const char* word;
    bool beaten;
  };
  const Case cases[] = {
      {{500, 400, 300, 200, 100}, 100, "100", "5th", false},
      {{500, 400, 300, 200, 100}, 350, "400", "2nd", false},
      {{500, 400, 300, 200, 100}, 501, "500", "1st", true},
      {{0, 0, 0, 0, 0}, 0, "0", "1st", true},  // an empty table counts as beaten
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    SetTable(1, c.best);
    const std::vector<TextRun> runs = Show(c.s);
    // Score, then the local target and its word; no online board, nothing on the left.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, std::to_string(c.s));
    EXPECT_NEAR(runs[0].y, 16, 1);
    EXPECT_EQ(runs[1].text, c.target);
    EXPECT_NEAR(runs[1].MidX(), x + 128, 20);
    EXPECT_NEAR(runs[1].y, 24, 1);
    EXPECT_EQ(runs[1].r, c.beaten ? 100 : 255);
    EXPECT_EQ(runs[1].g, c.beaten ? 180 : 255);
    EXPECT_EQ(runs[2].text, c.word);
    EXPECT_NEAR(runs[2].y, 8, 1);
    EXPECT_EQ(runs[2].r, 255);
    EXPECT_EQ(runs[2].g, 180);
  }
}

TEST_F(ScoresTest, OnlineTargetOnTheLeftNamesItsPlayer) {
  SetTable(1, {50, 0, 0, 0, 0});
  const std::array<int, 5> online = {900, 800, 0, 0, 0};
  const char* names[] = {"Ada", "Bea", "", "", ""};
  for (int i = 0; i < 5; ++i) {
    vo_kelp_KELP_OnScore[20 + i] = online[i];
    vo_kelp_KELP_OnName[20 + i] = String(names[i]);
  }
  std::vector<TextRun> runs = Show(100);
  const TextRun* target = FindRun(runs, "800");
  ASSERT_TRUE(target);
  EXPECT_NEAR(target->MidX(), 400 - 128, 20);
  const TextRun* name = FindRun(runs, "Bea");
  ASSERT_TRUE(name);
  EXPECT_NEAR(name->y, 8, 1);
  ASSERT_TRUE(FindRun(runs, "50"));  // the local best, already beaten
  EXPECT_TRUE(FindRun(runs, "1st"));

  runs = Show(901);
  target = FindRun(runs, "900");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->r, 100);  // above the online best: the beaten colour
}

TEST_F(ScoresTest, DisplayedScoreEasesTowardTheScoreAndSnapsWithinOne) {
  vo_kelp_plr[kPlrScore] = 60;
  vo_kelp_plr[kPlrShownScore] = 0;
  vo_kelp_ShowScores(1, 1, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(vo_kelp_plr[kPlrShownScore], 10);
  vo_kelp_ShowScores(1, 1, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(vo_kelp_plr[kPlrShownScore], 10 + 50.0f / 6);
  for (int i = 0; i < 40; ++i) vo_kelp_ShowScores(1, 1, 0, 0, 0, 0);
  EXPECT_EQ(vo_kelp_plr[kPlrShownScore], 60);  // exactly, not just close
  vo_kelp_plr[kPlrScore] = 0;  // a new game: it runs back down
  vo_kelp_ShowScores(1, 1, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(vo_kelp_plr[kPlrShownScore], 50);
}

TEST_F(ScoresTest, ColumnsLivesAndScreenshotMode) {
  vo_kelp_plr[kPlrLives] = 2;
  vo_kelp_ShowScores(1, 1, 0, 0, 0, 0);
  int icons = 0;
  for (int n = 0; n < vo_kelp_Sprtup; ++n) {
    const float* r = Record(n);
    if (r[kRecSlot] == kImgLifeIcons && r[kRecFrame] == kLifeIconFrame) ++icons;
  }
  EXPECT_EQ(icons, 2);

  // Three players: three score columns, no score to beat.
  vo_kelp_Sprtup = 0;
  for (int k = 0; k < 3; ++k) vo_kelp_plr[100 * k + kPlrShownScore] = vo_kelp_plr[100 * k + kPlrScore] = 11 * (k + 1);
  vo_kelp_ShowScores(0, 1, 1, 1, 0, 0);
  const std::vector<TextRun> runs = QueuedText(vo_kelp_KELP_Draw, vo_kelp_Sprtup, kFont);
  ASSERT_EQ(runs.size(), 3u);
  const float centres[] = {133, 399, 665};  // columns of 800 / 3 = 266
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(runs[static_cast<size_t>(k)].text, std::to_string(11 * (k + 1)));
    EXPECT_NEAR(runs[static_cast<size_t>(k)].MidX(), centres[k], 12);
    EXPECT_FLOAT_EQ(runs[static_cast<size_t>(k)].size, 0.5f);
  }

  vo_kelp_Sprtup = 0;
  vo_kelp_KELP_ScreenshotMode = 1;
  vo_kelp_ShowScores(1, 1, 0, 0, 0, 0);
  EXPECT_EQ(vo_kelp_Sprtup, 0);
}

}  // namespace
