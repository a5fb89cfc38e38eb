// The game-over sequence frame by frame on the windowless host with the real audio
// device (OpenAL Soft's null backend): the slide of triangles and words, the banner
// words, the music stop, the jingle, the return to the menu and the end of the run.
#include "framework/game_over.h"
#include "framework/sound.h"
#include "tests/audio/wav_fixture.h"
#include "tests/framework/queued_text.h"
#include "tests/framework/world_fixture.h"

namespace {

constexpr int kFont = 99;

class GameOverTest : public KelpWorldTest {
 protected:
  void SetUp() override {
    KelpWorldTest::SetUp();
    vo_kelp_KELP_GameNum = 518;
    vo_kelp_KELP_Font = kFont;
    vo_kelp_KELP_ImgD[kFont] = 128;
    app->screen = [] {
      if (vo_kelp_KELP_EndofGame > 0) vo_kelp_GameOver();
    };
  }
  // The banner words of the last update.
  static std::vector<TextRun> Words() { return QueuedText(vo_kelp_KELP_Buffer, RecordCount(), kFont); }
  static int Triangles() {
    int n = 0;
    for (int i = 0; i < RecordCount(); ++i) n += static_cast<int>(Record(i)[kRecCommand]) == kCmdTriangle;
    return n;
  }
};

TEST(GameOverSlide, WordsHoldFrom41To120AndTrianglesCloseFrom36To125) {
  struct Row {
    int n, h, a;
  };
  const Row rows[] = {
      {2, -1248, -2176}, {35, -192, -64}, {36, -160, 0},  {40, -32, 0},   {41, 0, 0},
      {90, 0, 0},        {120, 0, 0},     {121, -32, 0},  {125, -160, 0}, {126, -192, -64},
      {159, -1248, -2176}, {160, -1280, -2240},
  };
  for (const Row& r : rows) {
    int h = 1, a = 1;
    kelp::GameOverSlide(r.n, h, a);
    EXPECT_EQ(h, r.h) << "frame " << r.n;
    EXPECT_EQ(a, r.a) << "frame " << r.n;
  }
}

TEST(BannerWords, ByReasonWithGameOverForAnyOther) {
  struct Row {
    int reason;
    const char* first;
    const char* second;
  };
  const Row rows[] = {{0, "Game", "Over"},       {1, "Level", "Complete"}, {2, "Quit", "Game"},
                      {3, "You Got", "Cuddled"}, {4, "Out Of", "Time"},    {5, "!Well", "Done!"},
                      {6, "Game", "Over"},       {-1, "Game", "Over"}};
  for (const Row& r : rows) {
    String first, second;
    kelp::BannerWords(r.reason, first, second);
    EXPECT_EQ(first, String(r.first)) << r.reason;
    EXPECT_EQ(second, String(r.second)) << r.reason;
  }
}

TEST_F(GameOverTest, WordsSlideInHoldAndLeaveOverOneHundredAndSixtyFrames) {
  vo_kelp_EndGame(kEndCuddled);
  std::vector<float> firstY(162, -1e9f);  // y of "YouGot" by frame, when queued
  for (int n = 2; n <= 161; ++n) {
    Step();
    ASSERT_EQ(vo_kelp_KELP_EndofGame, n <= 160 ? n : 0) << n;
    EXPECT_EQ(Triangles(), 2) << n;
    for (const TextRun& run : Words()) {
      if (run.text == "YouGot") firstY[static_cast<size_t>(n)] = run.y;
    }
  }
  const float rest = firstY[41];
  EXPECT_NEAR(rest, 300 - 36, 1);  // 36 above the middle of the 600-unit screen
  for (int n = 41; n <= 120; ++n) EXPECT_EQ(firstY[static_cast<size_t>(n)], rest) << n;
  EXPECT_GT(firstY[40], rest);  // still coming up from below
  EXPECT_GT(firstY[121], rest);
  // Far off screen at the ends: no glyph queued at all.
  EXPECT_EQ(firstY[2], -1e9f);
  EXPECT_EQ(firstY[159], -1e9f);
  EXPECT_EQ(vo_kelp_KELP_EndReason, 0);
}

TEST_F(GameOverTest, MusicStopsJinglePlaysAndTheGameReturnsToItsMenu) {
  wavfix::WavShape shape;
  shape.data = wavfix::Ramp(2 * 22050 * 2);
  host->WriteData("common/096.wav", wavfix::Build(shape));
  vo_kelp_LoadSFX(kGameOverJingleSfx, -1);
  vo_kelp_PlayTune(String("Glitch"), 1);
  ASSERT_EQ(vo_kelp_KELP_MusicPlaying, kMusicOn);
  vo_kelp_KELP_GameMode = 10;
  vo_kelp_KELP_LChan = 7;

  vo_kelp_EndGame(kEndGameOver);
  Step(58);  // frames 2..59
  EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicOn);
  Step();  // 60
  EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicNone);
  Step(9);  // 61..69
  EXPECT_EQ(vo_kelp_KELP_LChan, 7);
  Step();  // 70: the jingle on the next channel, at rate 1
  EXPECT_EQ(vo_kelp_KELP_LChan, 8);
  Step(19);  // 71..89
  EXPECT_EQ(vo_kelp_KELP_GameMode, 10);
  Step();  // 90
  EXPECT_EQ(vo_kelp_KELP_GameMode, kGameOverToMenuMode);
  EXPECT_EQ(vo_kelp_KELP_LChan, 8);  // once only
}

TEST_F(GameOverTest, EndGameDuringARunningSequenceChangesNothing) {
  vo_kelp_EndGame(kEndQuit);
  Step(10);
  ASSERT_EQ(vo_kelp_KELP_EndofGame, 11);
  vo_kelp_EndGame(kEndCuddled);
  EXPECT_EQ(vo_kelp_KELP_EndofGame, 11);
  EXPECT_EQ(vo_kelp_KELP_EndReason, kEndQuit);
  Step(30);  // the words are in: still the first reason's
  EXPECT_TRUE(FindRun(Words(), "Quit"));
  EXPECT_TRUE(FindRun(Words(), "Game"));
  Step(120);
  ASSERT_EQ(vo_kelp_KELP_EndofGame, 0);
  vo_kelp_EndGame(kEndCuddled);  // over: a new one may start
  EXPECT_EQ(vo_kelp_KELP_EndofGame, 1);
  EXPECT_EQ(vo_kelp_KELP_EndReason, kEndCuddled);
}

}  // namespace
