// Crash safety of saves, end to end: the real skarnel under an X display plays practice
// games back to back (each return to the menu saves), and is killed with SIGKILL at
// moments picked around those saves: while a game runs, the instant the save's new file
// appears, a few milliseconds later, and the instant the new file takes the state
// file's name. After every kill the state file must be the previous save byte for byte
// or the complete new one (one more finished game, every check intact), and the program
// must start from it: the next save counts on from it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/save.h"
#include "tests/game/game_driver.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Runs a program found on the path (no shell); its exit status, its output in *out.
int RunTool(std::vector<std::string> args, std::string* out = nullptr) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out && pipe(fds) == 0) {
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
  }
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (out && fds[1] >= 0) {
    close(fds[1]);
    char buffer[512];
    for (ssize_t n; rc == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;) out->append(buffer, static_cast<size_t>(n));
    close(fds[0]);
  }
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Rgb {
  double r, g, b;
};
double Distance(Rgb a, Rgb b) { return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)); }
constexpr Rgb kLoadingBackdrop{180, 160, 120};
constexpr Rgb kMenuBlue{0, 0, 128};  // the difficulty page

// The dominant colour of a screenshot: the mean of the fullest bucket of 16 levels per
// component.
std::optional<Rgb> Dominant(const std::string& path) {
  int w = 0, h = 0, n = 0;
  unsigned char* p = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!p) return std::nullopt;
  std::map<int, std::array<long, 4>> buckets;
  for (int i = 0; i < w * h; ++i) {
    const int r = p[3 * i], g = p[3 * i + 1], b = p[3 * i + 2];
    auto& s = buckets[(r >> 4) << 8 | (g >> 4) << 4 | (b >> 4)];
    ++s[0], s[1] += r, s[2] += g, s[3] += b;
  }
  stbi_image_free(p);
  Rgb best{0, 0, 0};
  long most = 0;
  for (const auto& [key, s] : buckets) {
    if (s[0] > most) most = s[0], best = Rgb{double(s[1]) / s[0], double(s[2]) / s[0], double(s[3]) / s[0]};
  }
  return best;
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    artefacts = fs::path(SKARNEL_ARTEFACTS) / "save_kill_e2e";
    fs::create_directories(artefacts);
    work = fs::temp_directory_path() / ("skarnel-save-kill-" + std::to_string(getpid()));
    fs::create_directories(work);
    setenv("ALSOFT_DRIVERS", "null", 1);
    watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, work.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  }
  void TearDown() override {
    Kill();
    close(watch);
    std::error_code ec;
    fs::remove_all(work, ec);
  }

  // Starts the program in the working directory, waits for its menu and opens the
  // practice row of the difficulty page (as the score test does: Go Home).
  void LaunchToPractice() {
    std::vector<std::string> args{SKARNEL_PATH};
    std::vector<char*> argv{args[0].data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::string found;
    ASSERT_EQ(RunTool({"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid)}, &found), 0);
    window = found.substr(0, found.find('\n'));
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", window}), 0);
    auto loading = [](Rgb c) { return Distance(c, kLoadingBackdrop) < 24; };
    ASSERT_TRUE(WaitFor("loading", 60, loading)) << "no loading screen";
    ASSERT_TRUE(WaitFor("menu", 120, [&](Rgb c) { return !loading(c); })) << "no menu";
    Pause(1.0);
    Key("Return");  // "Start Game": the difficulty page, on its second row
    ASSERT_TRUE(WaitFor("difficulty_page", 30, [](Rgb c) { return Distance(c, kMenuBlue) < 24; }));
    Key("Down");
    Key("Down");
  }
  // Screenshots until `done` accepts the dominant colour of one; false after `seconds`.
  template <class Pred>
  bool WaitFor(const std::string& name, double seconds, Pred done) {
    const std::string shot = (artefacts / (name + ".png")).string();
    for (auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end; Pause(0.2)) {
      if (RunTool({"import", "-window", window, shot}) != 0) continue;
      if (std::optional<Rgb> c = Dominant(shot); c && done(*c)) return true;
    }
    return false;
  }
  void Key(const std::string& key) {
    ASSERT_EQ(RunTool({"xdotool", "keydown", key}), 0);
    Pause(0.1);
    ASSERT_EQ(RunTool({"xdotool", "keyup", key}), 0);
    Pause(0.15);
  }
  void Kill() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }
  void DrainEvents() {
    char buffer[4096];
    while (read(watch, buffer, sizeof buffer) > 0) {
    }
  }
  // Waits for a save's next step in the working directory: a new file other than the
  // state file (false) or the state file taking its name (true). Nullopt after `seconds`.
  std::optional<bool> NextSaveEvent(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    alignas(inotify_event) char buffer[4096];
    while (Clock::now() < end) {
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
      Pause(std::uniform_real_distribution<double>(0.0, 5.0)(rng));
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

  fs::path artefacts, work;
  int watch = -1;
  pid_t pid = -1;
  std::string window;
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
  Pause(0.5);
  const std::optional<std::string> last = ReadFile(state);
  ASSERT_TRUE(last.has_value());
  ASSERT_TRUE(IntactSave(*last));
  EXPECT_EQ(Field(*last, 1 + kSetFinishedGames), finished + 1);
}

}  // namespace
