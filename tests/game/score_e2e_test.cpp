// The real program end to end for the score path: skarnel under an X display, played
// through xdotool as a player would: the loading screen, the menu, the difficulty page,
// a practice game of "Go Home" walked to a win and then lost, the game-over banner seen
// in a screenshot, the return to the menu, the state file it leaves in its working
// directory, and F4 ending the program with status 0. Every wait is for what the
// screen or the state file shows, with bounds sized for a slow machine. The
// program is then started again on that file and reaches its menu; the same file,
// loaded by the game object on the windowless host, shows the score in "Top 5", read
// back as text from the frame's draw records (a screenshot cannot read digits).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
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

// A screenshot: its dominant colour (the mean of the fullest bucket of 16 levels per
// component) and the share of its pixels in the colours of the game-over triangles.
struct Shot {
  Rgb dominant{0, 0, 0};
  double banner = 0;
};
bool BannerPixel(Rgb c);

bool Analyse(const std::string& path, Shot& shot) {
  int w = 0, h = 0, n = 0;
  unsigned char* p = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!p) return false;
  std::map<int, std::array<long, 4>> buckets;
  long banner = 0;
  for (int i = 0; i < w * h; ++i) {
    const int r = p[3 * i], g = p[3 * i + 1], b = p[3 * i + 2];
    auto& s = buckets[(r >> 4) << 8 | (g >> 4) << 4 | (b >> 4)];
    ++s[0], s[1] += r, s[2] += g, s[3] += b;
    banner += BannerPixel(Rgb{double(r), double(g), double(b)});
  }
  stbi_image_free(p);
  long best = 0;
  for (const auto& [key, s] : buckets) {
    if (s[0] > best) {
      best = s[0];
      shot.dominant = Rgb{double(s[1]) / s[0], double(s[2]) / s[0], double(s[3]) / s[0]};
    }
  }
  shot.banner = double(banner) / (double(w) * h);
  return true;
}

constexpr Rgb kLoadingBackdrop{180, 160, 120};
constexpr Rgb kMenuBlue{0, 0, 128};
constexpr Rgb kStageColours[] = {{0, 0, 0}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}};
bool IsStage(Rgb c) {
  return std::any_of(std::begin(kStageColours), std::end(kStageColours), [&](Rgb s) { return Distance(c, s) < 20; });
}
// The banner's triangles, (50, 50, 0) and (50, 25, 0) at alpha 0.75, over a stage's
// background or, from the banner's frame 90, over the menu's blue.
bool BannerPixel(Rgb c) {
  for (Rgb tri : {Rgb{50, 50, 0}, Rgb{50, 25, 0}}) {
    for (Rgb under : {Rgb{0, 0, 0}, Rgb{90, 0, 0}, Rgb{0, 90, 0}, Rgb{0, 0, 90}, kMenuBlue}) {
      const Rgb blend{0.75 * tri.r + 0.25 * under.r, 0.75 * tri.g + 0.25 * under.g, 0.75 * tri.b + 0.25 * under.b};
      if (Distance(c, blend) < 6) return true;
    }
  }
  return false;
}
// While closed, the triangles cover the screen but for the glitch tiles, sprites and
// words drawn under and over them.
bool IsBanner(const Shot& s) { return s.banner > 0.4; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScoreProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    artefacts = fs::path(SKARNEL_ARTEFACTS) / "score_e2e";
    fs::create_directories(artefacts);
    work = fs::temp_directory_path() / ("skarnel-score-e2e-" + std::to_string(getpid()));
    fs::create_directories(work);
    setenv("ALSOFT_DRIVERS", "null", 1);
  }
  void TearDown() override {
    Kill();
    std::error_code ec;
    fs::remove_all(work, ec);
  }

  // Starts the program in the working directory and waits for its window.
  void Launch() {
    std::vector<std::string> args{SKARNEL_PATH};
    std::vector<char*> argv{args[0].data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::string found;
    ASSERT_EQ(RunTool({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid)}, &found), 0);
    window = found.substr(0, found.find('\n'));
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", window}), 0);
  }
  // F4 ends the program with exit code 0.
  void Quit() {
    Key("F4");
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 300 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++i) Pause(0.1);
    ASSERT_EQ(ended, pid) << "still running after F4";
    pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  void Kill() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }

  void Hold(const std::string& key) { ASSERT_EQ(RunTool({"xdotool", "keydown", key}), 0); }
  void Release(const std::string& key) { ASSERT_EQ(RunTool({"xdotool", "keyup", key}), 0); }
  void Key(const std::string& key) {
    Hold(key);
    Pause(0.1);
    Release(key);
    Pause(0.15);
  }

  // Screenshots until `done` accepts one; false after `seconds`. The limits are generous:
  // on a loaded machine a sanitizer build runs the game far below 60 updates a second,
  // and every stage and banner lasts a number of updates.
  template <class Pred>
  bool WaitForShot(const std::string& name, double seconds, Pred done, double every) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const std::string path = (artefacts / (name + ".png")).string();
    while (Clock::now() < end) {
      Shot s;
      if (RunTool({"import", "-window", window, path}) != 0 || !Analyse(path, s)) continue;
      largestBannerShare = std::max(largestBannerShare, s.banner);
      if (done(s)) return true;
      Pause(every);
    }
    return false;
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

  fs::path artefacts, work;
  double largestBannerShare = 0;  // of all screenshots so far, for failure messages
  pid_t pid = -1;
  std::string window;
};

TEST_F(ScoreProgramTest, LostGameLeavesItsScoreInTheStateFileAndTheRestartedMenu) {
  Launch();
  WaitForMenu("menu");
  // "Start Game": the difficulty page, its backdrop parting to show the blue.
  PressUntil("Return", "difficulty_page", [](Rgb c) { return Distance(c, kMenuBlue) < 24; });
  if (HasFatalFailure()) return;
  Key("Down");  // "GOTO 10 ' Go Home", the fourth row; the list opens on the second
  Key("Down");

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
  g.SkipLoading();
  g.Tap(VoKey::Enter);
  g.Update();
  g.Tap(VoKey::Down);
  g.Update();
  g.Tap(VoKey::Down);
  g.Update(30);
  EXPECT_TRUE(g.FrameShows("Top 5 " + std::to_string(best))) << g.FrameText();
}

}  // namespace
