// Crash safety of saves, end to end: the real skarnel under an X display plays practice
// games back to back (each return to the menu saves), and is killed with SIGKILL at
// moments picked around those saves: while a game runs, the instant the save's new file
// appears, a few milliseconds later, and the instant the new file takes the state
// file's name. After every kill the state file must be the previous save byte for byte
// or the complete new one (one more finished game, every check intact), and the program
// must start from it: the next save counts on from it.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "framework/save.h"
#include "tests/game/game_driver.h"
#include "tests/support/e2e_program.h"
#include "tests/support/e2e_screens.h"

namespace {

namespace fs = std::filesystem;
using e2e::Rgb;

using e2e::kLoadingBackdrop;
using e2e::kMenuBlue;  // the difficulty page

// The file's text, or nullopt when there is none.
std::optional<std::string> ReadFile(const fs::path& path) {
  if (!std::ifstream(path, std::ios::binary)) return std::nullopt;
  return e2e::ReadFile(path);
}

// Field `index` of a save text, as a number.
int Field(const std::string& text, int index) {
  size_t at = 0;
  for (int k = 0; k < index; ++k) at = text.find('|', at) + 1;
  return std::atoi(text.c_str() + at);
}

// A whole save of this game that survives its own checks: the game object, started on
// it on the windowless host, writes back exactly the same text.
bool IntactSave(const std::string& text) {
  if (text.rfind("KELP_v2.0|", 0) != 0 || text.back() != '|') return false;
  if (std::count(text.begin(), text.end(), '|') != kSaveFields) return false;
  GameDriver g(false);
  std::ofstream(g.host.StatePath(), std::ios::binary) << text;
  g.Start();
  return vo_kelp__SaveText().ToUtf8() == text;
}

enum class KillAt { kDuringGame, kNewFileAppears, kShortlyAfterNewFile, kStateFileReplaced };
const char* Name(KillAt k) {
  switch (k) {
    case KillAt::kDuringGame: return "during a game";
    case KillAt::kNewFileAppears: return "as the new file appears";
    case KillAt::kShortlyAfterNewFile: return "shortly after the new file appears";
    case KillAt::kStateFileReplaced: return "as the state file is replaced";
  }
  return "";
}

class SaveKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work = fs::temp_directory_path() / ("skarnel-save-kill-" + std::to_string(getpid()));
    program = std::make_unique<e2e::Program>(work, fs::path(SKARNEL_ARTEFACTS) / "save_kill_e2e");
    watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, work.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  }
  void TearDown() override {
    program.reset();
    close(watch);
    std::error_code ec;
    fs::remove_all(work, ec);
  }

  // Starts the program in the working directory, waits for its menu and opens the
  // practice row of the difficulty page (as the score test does: Go Home).
  void LaunchToPractice() {
    program->Launch(30);
    if (HasFatalFailure()) return;
    auto loading = [](Rgb c) { return e2e::Distance(c, kLoadingBackdrop) < 24; };
    ASSERT_TRUE(WaitFor("loading", 60, loading)) << "no loading screen";
    ASSERT_TRUE(WaitFor("menu", 120, [&](Rgb c) { return !loading(c); })) << "no menu";
    e2e::Pause(1.0);
    Key("Return");  // "Start Game": the difficulty page, on its second row
    ASSERT_TRUE(WaitFor("difficulty_page", 30, [](Rgb c) { return e2e::Distance(c, kMenuBlue) < 24; }));
    // "GOTO 10 ' Go Home", the fourth row
    ASSERT_TRUE(e2e::SelectMenuRow(program->Window(), program->ShotPath("difficulty_walk"), 3, 30));
  }
  // Screenshots until `done` accepts the dominant colour of one; false after `seconds`.
  template <class Pred>
  bool WaitFor(const std::string& name, double seconds, Pred done) {
    return program->WaitFor(name, seconds, [&](const e2e::Picture& p) { return done(e2e::Dominant(p)); }, 0.2);
  }
  void Key(const std::string& key) { program->Key(key, 0.15); }
  void Kill() { program->Kill(); }
  void DrainEvents() {
    char buffer[4096];
    while (read(watch, buffer, sizeof buffer) > 0) {
    }
  }
  // Waits for a save's next step in the working directory: a new file other than the
  // state file (false) or the state file taking its name (true). Nullopt after `seconds`.
  std::optional<bool> NextSaveEvent(double seconds) {
    const auto end = e2e::Clock::now() + std::chrono::duration<double>(seconds);
    alignas(inotify_event) char buffer[4096];
    while (e2e::Clock::now() < end) {
      pollfd p{watch, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        const bool state = e->len > 0 && std::string(e->name) == ".lumostate";
        if ((e->mask & IN_MOVED_TO) && state) return true;
        if ((e->mask & IN_CREATE) && !state) return false;
        if (e->mask & IN_CREATE) return true;  // a save written in place
      }
    }
    return std::nullopt;
  }

  // Starts one practice game and kills the program at the chosen moment.
  void PlayAndKill(KillAt when, std::mt19937& rng) {
    DrainEvents();
    Key("Return");
    if (when == KillAt::kDuringGame) {
      e2e::Pause(std::uniform_real_distribution<double>(0.0, 5.0)(rng));
      Kill();
      return;
    }
    // The game runs out its stage time, the banner closes, the menu saves.
    std::optional<bool> event = NextSaveEvent(300);
    ASSERT_TRUE(event.has_value()) << "no save within 300 s of a game's start";
    if (when == KillAt::kStateFileReplaced) {
      while (event && !*event) event = NextSaveEvent(30);
    } else if (when == KillAt::kShortlyAfterNewFile) {
      std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng)));
    }
    Kill();
  }

  fs::path work;
  std::unique_ptr<e2e::Program> program;
  int watch = -1;
};

TEST_F(SaveKillTest, EveryKillLeavesThePreviousOrTheNewSaveAndTheGameStartsFromIt) {
  const fs::path state = work / ".lumostate";
  std::mt19937 rng(20261215);
  const KillAt plan[] = {KillAt::kNewFileAppears,      KillAt::kDuringGame,       KillAt::kStateFileReplaced,
                         KillAt::kShortlyAfterNewFile, KillAt::kNewFileAppears,   KillAt::kShortlyAfterNewFile};
  std::optional<std::string> previous;  // no save yet
  int finished = 0;                     // games counted in the previous save
  int newSaves = 0;
  for (size_t i = 0; i < std::size(plan); ++i) {
    SCOPED_TRACE(std::to_string(i) + ": killed " + Name(plan[i]));
    LaunchToPractice();
    if (HasFatalFailure()) return;
    PlayAndKill(plan[i], rng);
    if (HasFatalFailure()) return;

    const std::optional<std::string> now = ReadFile(state);
    if (now == previous) {
      EXPECT_NE(plan[i], KillAt::kStateFileReplaced) << "the replaced state file is still the old one";
      continue;
    }
    ASSERT_TRUE(now.has_value()) << "the state file is gone";
    ASSERT_TRUE(IntactSave(*now)) << "a damaged save of " << now->size() << " bytes: " << now->substr(0, 60);
    // One more finished game than the save it replaced: the program had started from it.
    ASSERT_EQ(Field(*now, 1 + kSetFinishedGames), finished + 1);
    EXPECT_NE(plan[i], KillAt::kDuringGame);
    previous = now;
    finished += 1;
    ++newSaves;
  }
  EXPECT_GT(newSaves, 0);

  // Without a kill, the next game's save counts on from the one that survived.
  LaunchToPractice();
  if (HasFatalFailure()) return;
  DrainEvents();
  Key("Return");
  std::optional<bool> event = NextSaveEvent(300);
  while (event && !*event) event = NextSaveEvent(30);
  ASSERT_TRUE(event.has_value()) << "no save";
  e2e::Pause(0.5);
  const std::optional<std::string> last = ReadFile(state);
  ASSERT_TRUE(last.has_value());
  ASSERT_TRUE(IntactSave(*last));
  EXPECT_EQ(Field(*last, 1 + kSetFinishedGames), finished + 1);
}

}  // namespace
