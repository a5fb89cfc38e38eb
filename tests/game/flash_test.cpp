// The guard against flashing: the meter checked on made-up frames whose flashes are
// known, then the real game in a real window, every rendered frame read back from the
// window's back buffer, over more than thirty seconds of play: the loading screen, the
// menus, a game whose stages are played by the solvers (wipes, stages, glitches) until
// one is lost, the game over and the menu again. Neither rule may fail anywhere.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/globals.h"
#include "game/my_game.h"
#include "host/glfw_game.h"
#include "host/key_codes.h"
#include "tests/game/flash_meter.h"
#include "tests/game/microgame_solvers.h"
#include "audio/sound.h"  // vo_audio_device
#include "tests/support/audio_device.h"
#include "tests/support/window_fixture.h"  // GlfwWindowSuite (X11 last)

namespace {

using G = c_MyGame;

// ---- the meter on made-up frames -------------------------------------------------------

constexpr int kRate = 60;
constexpr int kSmallWidth = 64;   // 8 x 6 cells
constexpr int kSmallHeight = 48;

struct Rgb {
  unsigned char r, g, b;
};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kRedsGrey{127, 127, 127};   // about the luminance of kRed (0.212 against 0.213)
constexpr Rgb kPaleGrey{237, 237, 237};   // luminance 0.85: above the dark limit
constexpr Rgb kDimGrey{80, 80, 80};       // luminance 0.08: less than a step from black

// A grey of linear luminance `l`.
Rgb Grey(double l) {
  int best = 0;
  for (int i = 0; i < 256; ++i) {
    if (std::abs(FlashMeter::Linear()[i] - l) < std::abs(FlashMeter::Linear()[best] - l)) best = i;
  }
  const auto v = static_cast<unsigned char>(best);
  return {v, v, v};
}

// Frame `f`'s colour of cell column `col` (0 .. 7).
using Scene = std::function<Rgb(int f, int col)>;

// `a` and `b` swapped every `period` frames in the cell columns below `cols`, `a` elsewhere.
Scene Toggle(Rgb a, Rgb b, int period, int cols = 8) {
  return [=](int f, int col) { return col < cols && (f / period) % 2 == 1 ? b : a; };
}

FlashMeter Measure(const Scene& scene, int frames = 3 * kRate) {
  FlashMeter meter(kSmallWidth, kSmallHeight, kRate);
  std::vector<unsigned char> pixels(kSmallWidth * kSmallHeight * 4);
  for (int f = 0; f < frames; ++f) {
    Rgb cols[kSmallWidth / FlashMeter::kCell];
    for (int col = 0; col < kSmallWidth / FlashMeter::kCell; ++col) cols[col] = scene(f, col);
    for (int y = 0; y < kSmallHeight; ++y) {
      for (int x = 0; x < kSmallWidth; ++x) {
        const Rgb c = cols[x / FlashMeter::kCell];
        unsigned char* p = &pixels[(y * kSmallWidth + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
      }
    }
    meter.AddFrame(pixels.data(), kSmallWidth * 4);
  }
  return meter;
}

TEST(FlashMeter, CountsFlashesByRuleAreaAndRate) {
  struct Case {
    const char* name;
    Scene scene;
    double generalFlashes;  // the worst second's figure
    bool generalFails, redFails;
  };
  // A ramp of 0.05 of luminance a frame, up for six frames and down for six: no frame
  // pair changes by a step, but every turn is a transition (ten a second).
  const Scene ramp = [](int f, int) {
    const int phase = f % 12;
    return Grey(0.05 * (phase < 6 ? phase : 12 - phase));
  };
  const Case cases[] = {
      {"black and white, 10 changes a second", Toggle(kBlack, kWhite, 6), 5, true, false},
      {"black and white, 5 changes a second", Toggle(kBlack, kWhite, 12), 2.5, false, false},
      {"a quarter of the frame, 30 changes a second", Toggle(kBlack, kWhite, 2, 2), 15, true, false},
      {"an eighth of the frame, 30 changes a second", Toggle(kBlack, kWhite, 2, 1), 0, false, false},
      {"bright states only", Toggle(kPaleGrey, kWhite, 2), 0, false, false},
      {"less than a step", Toggle(kBlack, kDimGrey, 2), 0, false, false},
      {"slow ramps turning often", ramp, 5, true, false},
      {"saturated red against grey of its luminance", Toggle(kRedsGrey, kRed, 4), 0, false, true},
      {"saturated red against black", Toggle(kBlack, kRed, 4), 7.5, true, true},
      {"one cut to white", [](int f, int) { return f < 30 ? kBlack : kWhite; }, 0.5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FlashMeter m = Measure(c.scene);
    EXPECT_DOUBLE_EQ(m.General().flashes, c.generalFlashes);
    EXPECT_EQ(m.General().Fails(), c.generalFails);
    EXPECT_EQ(m.Red().Fails(), c.redFails);
  }
}

TEST(FlashMeter, TheWorstSecondIsWhereTheFlashingIs) {
  // Calm for two seconds, then a second of flashing, then calm again.
  const FlashMeter m = Measure([](int f, int) { return f >= 120 && f < 180 && (f / 4) % 2 ? kWhite : kBlack; },
                               5 * kRate);
  EXPECT_TRUE(m.General().Fails());
  EXPECT_GE(m.General().firstFrame, 120 - kRate);
  EXPECT_LE(m.General().firstFrame, 180);
  EXPECT_DOUBLE_EQ(m.General().area, 1.0);
}

// ---- the real game --------------------------------------------------------------------

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kMinFrames = 30 * kRate;  // thirty seconds of play at least
constexpr int kWonStages = 2;           // then the solvers stop and a stage is lost
constexpr int kLimit = 20000;           // updates: a stuck game ends the recording

// The windowed host with a clock that moves one update period per update, so the game
// runs exactly as it would at 60 updates a second however slowly the frames are drawn.
class SteadyClockHost : public VoGlfwGame {
 public:
  double GetTime() override { return now; }
  double now = 1.0;
};

class FlashGuard : public GlfwWindowSuite {
 protected:
  void SetUp() override {
    setenv("ALSOFT_DRIVERS", "null", 1);
    // The game saves its state in the working directory: a scratch one, not the build's.
    std::string dir = (std::filesystem::temp_directory_path() / "skarnel-flash-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    scratch_ = dir;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_);
    host_ = new SteadyClockHost();
    host_->SetSwapInterval(0);
    host_->SetDeviceWindow(kWidth, kHeight, VoGlfwGame::kFirstFlags);
    vo_mygame_InitModules();
    (new c_MyGame())->m_new();
    host_->StartGame();
  }
  void TearDown() override {
    CloseAudioDevice(vo_audio_device);
    delete host_;
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(scratch_);
  }

  // One update, its frame rendered and read back into the meter, then presented.
  void Step() {
    host_->now += 1.0 / kRate;
    host_->UpdateGame();
    host_->RenderGame();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    meter.AddFrame(pixels_.data(), kWidth * 4);
    glfwSwapBuffers(host_->Window());
    glfwPollEvents();
    if (vo_kelp_plr[G::kSlotWipe] != G::kNoWipe && vo_kelp_KELP_GameMode == G::kModePlaying) sawWipe = true;
    if (vo_kelp_KELP_GameMode == G::kModeToMenu) sawGameOver = true;
  }
  void Tap(int key) {
    host_->KeyEvent(c_VoGameEvent::KeyDown, key);
    Step();
    host_->KeyEvent(c_VoGameEvent::KeyUp, key);
    Step();
  }

  static void Print(const char* rule, const FlashMeter::Worst& w) {
    std::printf("%s flash, worst second from %.2f s: %.1f flashes over %.0f %% of the screen; "
                "more than %.0f flashes over %.0f %%\n",
                rule, w.firstFrame / static_cast<double>(kRate), w.flashes, 100 * w.area, FlashMeter::kFlashLimit,
                100 * w.overLimit);
  }

  SteadyClockHost* host_ = nullptr;
  FlashMeter meter{kWidth, kHeight, kRate};
  bool sawWipe = false, sawGameOver = false;

 private:
  std::vector<unsigned char> pixels_ = std::vector<unsigned char>(kWidth * kHeight * 4);
  std::filesystem::path scratch_, old_;
};

TEST_F(FlashGuard, ThirtySecondsOfPlayStayUnderTheFlashLimits) {
  for (int n = 0; vo_kelp_KELP_Loader != 0 && n < kLimit; ++n) Step();
  ASSERT_EQ(vo_kelp_KELP_Loader, 0) << "the loading screen never ended";
  for (int n = 0; n < kRate; ++n) Step();
  Tap(VoKey::Enter);  // "Start Game": the difficulty page, on its second row
  for (int n = 0; n < kRate / 2; ++n) Step();
  Tap(VoKey::Enter);  // "N0rma1"
  for (int n = 0; vo_kelp_KELP_GameMode == G::kModeStarting && n < kRate; ++n) Step();
  ASSERT_EQ(vo_kelp_KELP_GameMode, G::kModePlaying) << "no game started from the menu";

  int won = 0;
  for (int n = 0; vo_kelp_KELP_GameMode == G::kModePlaying && n < kLimit; ++n) {
    const bool playing = vo_kelp_plr[G::kSlotWipe] == G::kNoWipe && vo_kelp_plr[G::kSlotState] == G::kStagePlaying &&
                         vo_kelp_plr[G::kSlotSetup] == G::kSetupDone;
    if (playing && won < kWonStages) {
      if (solvers::PlayStage(*host_, [this] { Step(); }) == G::kStageWon) ++won;
    } else {
      Step();  // the introductions, the wipes, the stage left to be lost, the game over
    }
  }
  ASSERT_NE(vo_kelp_KELP_GameMode, G::kModePlaying) << "the game never ended";
  for (int n = 0; (n < kRate || meter.Frames() < kMinFrames) && n < kLimit; ++n) Step();

  EXPECT_GE(won, 1) << "no stage was won";
  EXPECT_TRUE(sawWipe);
  EXPECT_TRUE(sawGameOver);
  EXPECT_GE(meter.Frames(), kMinFrames);
  EXPECT_GT(meter.BrightestMean(), 0.05) << "the frames read back were empty";
  std::printf("%d frames (%.1f s of play), %d stages won\n", meter.Frames(),
              meter.Frames() / static_cast<double>(kRate), won);
  Print("general", meter.General());
  Print("red", meter.Red());
  EXPECT_FALSE(meter.General().Fails());
  EXPECT_FALSE(meter.Red().Fails());
}

}  // namespace
