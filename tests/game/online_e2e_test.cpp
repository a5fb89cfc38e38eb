// The online score exchange end to end: the real score server (skarnel-scores) on a
// loopback port with a fresh database, and the real program under an X display, told
// where the server is by SKARNEL_SCORE_SERVER. A player with a chosen name plays a
// practice game of "Go Home" through xdotool until it is lost; the server's database
// then holds that best score for game type 4, and the "Online" board beside the menu
// shows it: in the program's screenshot its first row fills with the entry, and the
// game object on the windowless host, started on the same save against the same server,
// draws the name and the score in its frame (a screenshot cannot read text).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "framework/save.h"
#include "tests/game/game_driver.h"
#include "tests/support/child_process.h"
#include "tests/support/e2e_program.h"
#include "tests/support/e2e_screens.h"
#include "tests/support/log_text.h"
#include "tests/support/scoped_variable.h"

namespace {

namespace fs = std::filesystem;
using e2e::Clock;
using e2e::Distance;
using e2e::Dominant;
using e2e::Pause;
using e2e::Picture;
using e2e::ReadFile;
using e2e::Rgb;
using e2e::RunTool;

constexpr const char* kPlayer = "E2E Player";  // at most 13 characters

using e2e::IsBanner;
using e2e::kLoadingBackdrop;
using e2e::kMenuBlue;
bool IsStage(Rgb c) { return e2e::IsStageColour(c); }

// Text is drawn white: the share of near-white pixels in a box given in fractions of
// the picture.
double WhiteShare(const Picture& pic, double x0, double y0, double x1, double y1) {
  long n = 0, all = 0;
  for (int y = int(y0 * pic.height); y < int(y1 * pic.height); ++y) {
    for (int x = int(x0 * pic.width); x < int(x1 * pic.width); ++x) {
      const Rgb c = pic.At(x, y);
      n += c.r > 200 && c.g > 200 && c.b > 200;
      ++all;
    }
  }
  return all ? double(n) / all : 0;
}

// A started program with its standard error read through a pipe, in `dir`.
struct Child : testsupport::ChildProcess {
  bool Start(std::vector<std::string> args, const fs::path& dir) {
    testsupport::ChildOptions options;
    options.cwd = dir.string();
    options.captureErrors = true;
    return ChildProcess::Start(std::move(args), options);
  }
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class OnlineProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    artefacts = fs::path(SKARNEL_ARTEFACTS) / "online_e2e";
    fs::create_directories(artefacts);
    work = fs::temp_directory_path() / ("skarnel-online-e2e-" + std::to_string(getpid()));
    fs::create_directories(work);
  }
  void TearDown() override {
    game.Stop(SIGKILL);
    server.Stop(SIGTERM);
    std::error_code ec;
    fs::remove_all(work, ec);
  }

  // The server on a port of its own choosing; the game is told where it is.
  void StartServer() {
    ASSERT_TRUE(server.Start({SCORES_PATH, "--listen", "127.0.0.1:0", "--database", (work / "scores.db").string()}, work));
    constexpr const char* kListening = "listening on 127.0.0.1:";
    // The line is complete once its ", database" follows the port.
    ASSERT_TRUE(server.WaitFor(
        [&](const std::string& out) { return out.find(", database", out.find(kListening)) != std::string::npos; }, 20))
        << server.output;
    port = testsupport::NumberAfter(server.output, kListening);
    ASSERT_GT(port, 0) << server.output;
    serverVariable.Set("127.0.0.1:" + std::to_string(port));
  }
  // Waits until the server has answered `n` submissions.
  bool Submissions(size_t n, double seconds) {
    return server.WaitFor([&](const std::string& out) { return Count(out, "GET /Scores.php 200") >= n; }, seconds);
  }

  // The state file of a player who has chosen a name and played nothing yet, made by
  // the game itself on the windowless host.
  void ChosenNameSave() {
    GameDriver g;
    Array<int>& codes = vo_kelp_KELP_Username;
    for (int i = 0; i < codes.Length(); ++i) codes[i] = i < int(std::strlen(kPlayer)) ? kPlayer[i] - 32 : 0;
    vo_kelp_Save();
    fs::copy_file(g.host.StatePath(), work / ".lumostate", fs::copy_options::overwrite_existing);
  }

  void Launch() {
    ASSERT_TRUE(game.Start({SKARNEL_PATH}, work));
    e2e::FocusWindowOf(game.pid(), 20, window);
  }
  void Hold(const std::string& key) { e2e::KeyDown(key); }
  void Release(const std::string& key) { e2e::KeyUp(key); }
  void Key(const std::string& key) { e2e::PressKey(key, 0.15); }

  // Screenshots until `done` accepts one (the last is kept as `name`.png); false after
  // `seconds`. Generous limits: a loaded machine runs the game far below full speed.
  template <class Pred>
  bool WaitForShot(const std::string& name, double seconds, Pred done, double every = 0.2) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const std::string path = (artefacts / (name + ".png")).string();
    while (Clock::now() < end) {
      if (e2e::ShootWindow(window, path, shot) && done(shot)) return true;
      Pause(every);
    }
    return false;
  }
  bool WaitForColour(const std::string& name, double seconds, Rgb colour) {
    return WaitForShot(name, seconds, [&](const Picture& p) { return Distance(Dominant(p), colour) < 24; });
  }

  fs::path artefacts, work;
  Child server, game;
  testsupport::ScopedVariable serverVariable{kScoreServerVariable};
  int port = 0;
  std::string window;
  Picture shot;  // the last screenshot
};

// The first row of the online board: on the difficulty page the board sits at the
// left edge, the row's name from the edge and its score under it (fractions of the
// window).
constexpr double kRowLeft = 0.0, kRowTop = 0.54, kRowRight = 0.16, kRowBottom = 0.64;

TEST_F(OnlineProgramTest, ALostGameReachesTheServerAndItsOnlineBoard) {
  StartServer();
  ChosenNameSave();
  Launch();
  ASSERT_TRUE(WaitForColour("loading", 20, kLoadingBackdrop));
  ASSERT_TRUE(WaitForShot("menu", 60, [](const Picture& p) { return Distance(Dominant(p), kLoadingBackdrop) > 24; }));
  // The start has sent the (empty) best scores; the answer switched the board on.
  ASSERT_TRUE(Submissions(1, 30)) << server.output;
  Pause(1.0);
  Key("Return");  // "Start Game": the difficulty page
  ASSERT_TRUE(WaitForColour("difficulty_page", 10, kMenuBlue));
  // "GOTO 10 ' Go Home", the fourth row; the list opens on the second
  ASSERT_TRUE(e2e::SelectMenuRow(window, (artefacts / "difficulty_walk.png").string(), 3));
  ASSERT_TRUE(WaitForColour("board_before", 10, kMenuBlue));
  Pause(1.0);
  ASSERT_TRUE(WaitForColour("board_before", 10, kMenuBlue));
  const double before = WhiteShare(shot, kRowLeft, kRowTop, kRowRight, kRowBottom);

  // Go Home: walk right to the home cell for a win and its time bonus, then stand still
  // in the next stage until its time runs out (as the score test plays it).
  const fs::path state = work / ".lumostate";
  int best = 0;
  for (int attempt = 0; attempt < 6 && best == 0; ++attempt) {
    Key("Return");
    Rgb stage{};
    ASSERT_TRUE(WaitForShot("stage", 10, [&](const Picture& p) { return IsStage(stage = Dominant(p)); }));
    Hold("Right");
    bool fell = false;
    const bool walked = WaitForShot("walk", 60, [&](const Picture& p) {
      fell = IsBanner(p);
      const Rgb c = Dominant(p);
      return fell || (IsStage(c) && Distance(c, stage) > 20);
    }, 0);
    Release("Right");
    ASSERT_TRUE(walked) << "neither a win nor a loss";
    ASSERT_TRUE(fell || WaitForShot("banner", 180, IsBanner, 0)) << "no game-over banner";
    ASSERT_TRUE(WaitForColour("menu_after_game", 30, kMenuBlue));
    // Practice of microgame 1 is game type 4: its best score is store entry 80, two
    // checked blocks into the save, read once the game has written the file to its end.
    const int field = kFieldScores + 80 + 2;
    std::string text;
    for (const auto end = Clock::now() + std::chrono::seconds(30);
         e2e::Field(text = ReadFile(state), field + 1).empty() && Clock::now() < end;) {
      Pause(0.1);
    }
    ASSERT_FALSE(e2e::Field(text, field + 1).empty()) << "no whole save after the game";
    best = std::stoi(e2e::Field(text, field));
  }
  ASSERT_GT(best, 0) << "no game was won before the loss";

  // The game that set the best is submitted (the first finished one, or a new best
  // after a lost attempt); the server keeps it as the player's best of type 4.
  const std::string expected = "518|4|" + std::string(kPlayer) + "|" + std::to_string(best) + "\n";
  std::string rows;
  for (const auto end = Clock::now() + std::chrono::seconds(30); rows != expected && Clock::now() < end; Pause(0.5)) {
    rows.clear();
    RunTool({"sqlite3", (work / "scores.db").string(),
             "SELECT game || '|' || type || '|' || trim(name) || '|' || best FROM scores ORDER BY type"},
            &rows);
  }
  EXPECT_EQ(rows, expected) << server.output;

  // Its answer fills the first row of the online board beside the menu.
  const bool filled = WaitForShot("online_board", 20, [&](const Picture& p) {
    return Distance(Dominant(p), kMenuBlue) < 24 && WhiteShare(p, kRowLeft, kRowTop, kRowRight, kRowBottom) > before + 0.02;
  });
  EXPECT_TRUE(filled) << "white share of the first row " << WhiteShare(shot, kRowLeft, kRowTop, kRowRight, kRowBottom)
                      << ", before the game " << before;
  game.Stop(SIGKILL);

  // The same save on the windowless host against the same server: the start's answer
  // draws the name and the score in the practice row's online board.
  GameDriver g(false);
  fs::copy_file(state, g.host.StatePath());
  g.FixClock(5000);
  g.Start();
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (vo_kelp_KELP_WebQueue != 2 && Clock::now() < end) g.Update();
  ASSERT_EQ(vo_kelp_KELP_WebQueue, 2) << "no answer from the server";
  OpenGoHomePractice(g);
  EXPECT_TRUE(g.FrameShows("Online " + std::string(kPlayer) + " " + std::to_string(best))) << g.FrameText();
}

}  // namespace
