// The real program end to end for the score path: skarnel under an X display, played
// through xdotool as a player would: the loading screen, the menu, the difficulty page,
// a practice game of "Go Home" walked to a win and then lost, the game-over banner seen
// in a screenshot, the return to the menu, the state file it leaves in its working
// directory, and F4 ending the program with status 0. Every wait is for what the
// screen or the state file shows, with bounds sized for a slow machine. The
// program is then started again on that file and reaches its menu; the same file,
// loaded by the game object on the windowless host, shows the score in "Top 5", read
// back as text from the frame's draw records (a screenshot cannot read digits).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "framework/save.h"
#include "tests/game/game_driver.h"
#include "tests/support/e2e_program.h"
#include "tests/support/e2e_screens.h"

namespace {

namespace fs = std::filesystem;
using e2e::Clock;
using e2e::Distance;
using e2e::Pause;
using e2e::Picture;
using e2e::ReadFile;
using e2e::Rgb;

// A screenshot: its dominant colour and the share of its pixels in the colours of the
// game-over triangles.
struct Shot {
  Rgb dominant{0, 0, 0};
  double banner = 0;
};
Shot Analyse(const Picture& picture) { return Shot{e2e::Dominant(picture), e2e::BannerShare(picture)}; }

using e2e::kLoadingBackdrop;
using e2e::kMenuBlue;
bool IsStage(Rgb c) { return e2e::IsStageColour(c); }
bool IsBanner(const Shot& s) { return s.banner > e2e::kClosedBannerShare; }

class ScoreProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work = fs::temp_directory_path() / ("skarnel-score-e2e-" + std::to_string(getpid()));
    program = std::make_unique<e2e::Program>(work, fs::path(SKARNEL_ARTEFACTS) / "score_e2e");
  }
  void TearDown() override {
    program.reset();
    std::error_code ec;
    fs::remove_all(work, ec);
  }

  // Starts the program in the working directory and waits for its window.
  void Launch() { program->Launch(20); }
  void Quit() { program->Quit(); }
  void Hold(const std::string& key) { program->Hold(key); }
  void Release(const std::string& key) { program->Release(key); }
  void Key(const std::string& key) { program->Key(key, 0.15); }

  // Screenshots until `done` accepts one; false after `seconds`. The limits are generous:
  // on a loaded machine a sanitizer build runs the game far below 60 updates a second,
  // and every stage and banner lasts a number of updates.
  template <class Pred>
  bool WaitForShot(const std::string& name, double seconds, Pred done, double every) {
    return program->WaitFor(name, seconds, [&](const Picture& p) {
      const Shot s = Analyse(p);
      largestBannerShare = std::max(largestBannerShare, s.banner);
      return done(s);
    }, every);
  }
  // The same on the dominant colour.
  template <class Pred>
  bool WaitFor(const std::string& name, double seconds, Pred done) {
    return WaitForShot(name, seconds, [&](const Shot& s) { return done(s.dominant); }, 0.2);
  }
  // The loading screen's backdrop, then the menu that follows it.
  void WaitForMenu(const std::string& name) {
    auto loading = [](Rgb c) { return Distance(c, kLoadingBackdrop) < 24; };
    ASSERT_TRUE(WaitFor(name + "_loading", 20, loading));
    ASSERT_TRUE(WaitFor(name, 60, [&](Rgb c) { return !loading(c); }));
  }
  // A key pressed again until the screen it leads to shows. Each wait is long enough for
  // the slowest transition, so a press that was seen is never followed by another.
  void PressUntil(const std::string& key, const std::string& name, std::function<bool(Rgb)> shown) {
    for (int press = 0; press < 4; ++press) {
      Key(key);
      if (WaitFor(name, 15, shown)) return;
    }
    FAIL() << key << " never led to " << name;
  }
  // The state file once it holds a whole save (the game writes it after the banner).
  std::string WaitForSave(const fs::path& state) {
    const auto end = Clock::now() + std::chrono::seconds(30);
    std::string text;
    while (Clock::now() < end) {
      text = ReadFile(state);
      if (text.rfind("KELP_v2.0|", 0) == 0 && std::count(text.begin(), text.end(), '|') == kSaveFields) break;
      Pause(0.2);
    }
    return text;
  }

  fs::path work;
  std::unique_ptr<e2e::Program> program;
  double largestBannerShare = 0;  // of all screenshots so far, for failure messages
};

TEST_F(ScoreProgramTest, LostGameLeavesItsScoreInTheStateFileAndTheRestartedMenu) {
  Launch();
  WaitForMenu("menu");
  // "Start Game": the difficulty page, its backdrop parting to show the blue.
  PressUntil("Return", "difficulty_page", [](Rgb c) { return Distance(c, kMenuBlue) < 24; });
  if (HasFatalFailure()) return;
  // "GOTO 10 ' Go Home", the fourth row; the list opens on the second
  ASSERT_TRUE(e2e::SelectMenuRow(program->Window(), program->ShotPath("difficulty_walk"), 3));

  // A practice game of Go Home: walk right to the home cell for a win and its time
  // bonus, then stand still in the next stage until its time runs out. A thing falling
  // on the player on the way loses at once; the next attempt then starts from the menu.
  const fs::path state = work / ".lumostate";
  int best = 0;
  for (int attempt = 0; attempt < 6 && best == 0; ++attempt) {
    Rgb stage{};
    PressUntil("Return", "stage", [&](Rgb c) { return IsStage(stage = c); });
    if (HasFatalFailure()) return;
    // Right held until the next stage's colour wipes in (a win) or the banner shows (a
    // fall), watching for both all along.
    Hold("Right");
    bool fell = false;
    const bool walked = WaitForShot("walk", 60, [&](const Shot& s) {
      fell = IsBanner(s);
      return fell || (IsStage(s.dominant) && Distance(s.dominant, stage) > 20);
    }, 0);
    Release("Right");
    ASSERT_TRUE(walked) << "neither a win nor a loss";
    // Otherwise the next stage runs out of its 659 updates; the triangles then stay
    // closed for 90 updates (1.5 s at full speed): screenshots back to back.
    ASSERT_TRUE(fell || WaitForShot("banner", 180, IsBanner, 0))
        << "no game-over banner; at most " << largestBannerShare << " of a screenshot in its colours";
    ASSERT_TRUE(WaitFor("menu_after_game", 30, [](Rgb c) { return Distance(c, kMenuBlue) < 24; }));

    const std::string text = WaitForSave(state);
    ASSERT_EQ(text.rfind("KELP_v2.0|", 0), 0u) << text.substr(0, 40);
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), kSaveFields);
    ASSERT_EQ(text.back(), '|');
    // Practice of microgame 1 is game type 4: its best score is store entry 80, two
    // checked blocks in.
    size_t at = 0;
    for (int k = 0; k < kFieldScores + 80 + 2; ++k) at = text.find('|', at) + 1;
    best = std::stoi(text.substr(at, text.find('|', at) - at));
  }
  ASSERT_GT(best, 0) << "no game was won before the loss";
  Quit();

  // The program starts again on its save and reaches the menu.
  const std::string saved = ReadFile(state);
  Launch();
  WaitForMenu("menu_restarted");
  Quit();
  EXPECT_EQ(ReadFile(state), saved);  // nothing is saved on the way out

  // The game object on the windowless host, started on that file: the difficulty page's
  // practice row shows the score in "Top 5".
  GameDriver g(false);
  fs::copy_file(state, g.host.StatePath());
  g.Start();
  g.FixClock(5000);
  OpenGoHomePractice(g);
  EXPECT_TRUE(g.FrameShows("Top 5 " + std::to_string(best))) << g.FrameText();
}

}  // namespace
