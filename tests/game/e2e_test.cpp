// The real program end to end: skarnel started under an X display and played through
// xdotool as a player would, its window read back with screenshots. Loading screen,
// main menu, the difficulty page, a practice game of "Go Home" walked to a win, and the
// F4 key ending the program. The screenshots are kept as artefacts of the test run.
// The window needs the input focus, so this program runs alone.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Runs a program found on the path with these arguments (no shell); its exit status.
int RunTool(std::vector<std::string> args, std::string* out = nullptr) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out) {
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
  }
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (out) {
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
  int r, g, b;
};

double Distance(Rgb a, Rgb b) { return std::sqrt(double((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b))); }

// The colour most of the picture has: pixels counted in buckets of 16 levels per
// component, the fullest bucket's mean returned. The background wins over the glitch
// tiles, sprites and text that lie on it.
struct Shot {
  bool ok = false;
  Rgb dominant{0, 0, 0};
  double share = 0;  // fraction of pixels in the dominant bucket
};

Shot Analyse(const std::string& path) {
  Shot s;
  int w = 0, h = 0, n = 0;
  unsigned char* p = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!p) return s;
  std::map<int, std::tuple<long, long, long, long>> buckets;
  for (int i = 0; i < w * h; ++i) {
    const int r = p[3 * i], g = p[3 * i + 1], b = p[3 * i + 2];
    auto& [count, sr, sg, sb] = buckets[(r >> 4) << 8 | (g >> 4) << 4 | (b >> 4)];
    ++count, sr += r, sg += g, sb += b;
  }
  stbi_image_free(p);
  long best = 0;
  for (const auto& [key, v] : buckets) {
    const auto& [count, sr, sg, sb] = v;
    if (count > best) {
      best = count;
      s.dominant = Rgb{int(sr / count), int(sg / count), int(sb / count)};
    }
  }
  s.share = double(best) / (double(w) * h);
  s.ok = true;
  return s;
}

// Backgrounds the program shows.
constexpr Rgb kLoadingBackdrop{180, 160, 120};
constexpr Rgb kMenuBlue{0, 0, 128};  // the difficulty page, once the backdrop has parted
// A microgame's background is black or one dark primary of 90.
bool IsStageColour(Rgb c) {
  for (Rgb s : {Rgb{0, 0, 0}, Rgb{90, 0, 0}, Rgb{0, 90, 0}, Rgb{0, 0, 90}}) {
    if (Distance(c, s) < 20) return true;
  }
  return false;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    artefacts = fs::path(SKARNEL_ARTEFACTS) / "game_e2e";
    fs::create_directories(artefacts);
    // A working directory of its own: the state file goes there.
    work = fs::temp_directory_path() / ("skarnel-e2e-" + std::to_string(getpid()));
    fs::create_directories(work);
    setenv("ALSOFT_DRIVERS", "null", 1);

    std::vector<std::string> args{SKARNEL_PATH};
    std::vector<char*> argv{args[0].data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    std::string found;
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Skarnel$"}, &found), 0);
    window = found.substr(0, found.find('\n'));
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", window}), 0);
  }

  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(work, ec);
  }

  // A key held long enough for at least one update to see it (60 updates a second).
  void Key(const std::string& name) {
    Hold(name);
    Pause(0.1);
    Release(name);
    Pause(0.15);
  }
  // Real key events (through the X test extension) to the focused window.
  void Hold(const std::string& name) { ASSERT_EQ(RunTool({"xdotool", "keydown", name}), 0); }
  void Release(const std::string& name) { ASSERT_EQ(RunTool({"xdotool", "keyup", name}), 0); }

  Shot Screenshot(const std::string& name) {
    const std::string path = (artefacts / (name + ".png")).string();
    if (RunTool({"import", "-window", window, path}) != 0) return Shot{};
    return Analyse(path);
  }
  // Screenshots every 0.25 s until `done` accepts one; false after `seconds`.
  template <class Pred>
  bool WaitFor(const std::string& name, double seconds, Pred done) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      const Shot s = Screenshot(name);
      if (s.ok && done(s)) return true;
      Pause(0.25);
    }
    return false;
  }
  static std::string Describe(const Shot& s) {
    return std::to_string(s.dominant.r) + "," + std::to_string(s.dominant.g) + "," + std::to_string(s.dominant.b);
  }

  fs::path artefacts, work;
  pid_t pid = -1;
  std::string window;
};

TEST_F(ProgramTest, PlayerWalksHomeInAPracticeGame) {
  auto loading = [](const Shot& s) { return Distance(s.dominant, kLoadingBackdrop) < 24 && s.share > 0.2; };
  ASSERT_TRUE(WaitFor("loading_screen", 10, loading));
  // 361 updates of loading; the menu's backdrop then closes over the blue.
  ASSERT_TRUE(WaitFor("main_menu", 20, [&](const Shot& s) { return !loading(s) && Distance(s.dominant, kMenuBlue) > 40; }));
  Pause(1.0);
  Shot menu = Screenshot("main_menu");
  EXPECT_FALSE(loading(menu)) << Describe(menu);

  Key("Return");  // "Start Game": the difficulty page, its backdrop parting to show the blue
  ASSERT_TRUE(WaitFor("difficulty_page", 5, [](const Shot& s) { return Distance(s.dominant, kMenuBlue) < 24; }));

  // "GOTO 10 ' Go Home" is the fourth row; the list opens on the second.
  Key("Down");
  Key("Down");
  bool won = false;
  for (int attempt = 0; attempt < 8 && !won; ++attempt) {
    Key("Return");
    Shot stage;
    ASSERT_TRUE(WaitFor("stage_start", 5, [&](const Shot& s) {
      stage = s;
      return IsStageColour(s.dominant);
    })) << "no microgame began";
    // 23 steps to the home cell, one per 8 updates while the key is held.
    Hold("Right");
    Pause(1.5);
    Screenshot("microgame");
    Pause(1.9);
    Release("Right");
    // A win introduces the next stage in another colour; a loss goes back to the menu.
    Shot after;
    WaitFor("after_walk", 8, [&](const Shot& s) {
      after = s;
      return (IsStageColour(s.dominant) && Distance(s.dominant, stage.dominant) > 20) || Distance(s.dominant, kMenuBlue) < 24;
    });
    won = IsStageColour(after.dominant) && Distance(after.dominant, stage.dominant) > 20;
    if (!won) {
      // Hit by a falling thing on the way: wait for the menu, then try again.
      ASSERT_TRUE(WaitFor("after_walk", 8, [](const Shot& s) { return Distance(s.dominant, kMenuBlue) < 24; }));
      Pause(0.3);
    }
  }
  EXPECT_TRUE(won) << "the walk home never won the stage";

  // F4 ends the program normally.
  Key("F4");
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 50 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++i) Pause(0.1);
  ASSERT_EQ(ended, pid) << "still running after F4";
  pid = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
