// The game's resident memory beside an empty OpenGL window, in one run on a private X
// display (Xvfb, Mesa's software OpenGL): glxgears in a window of the game's size, then
// the real game program at its main menu and through a game started from the menu with
// Enter and left to be lost (its stages, the game over, the menu again). Memory is VmRSS
// from /proc, sampled every 100 ms; the programs run as children, started with an
// argument vector, in a scratch working directory.
//
//   bench_memory [PLAY_SECONDS]      (default 30)
//
// Goals: the game at the menu within 64 MiB of the empty window; its peak during play
// within 16 MiB of its menu figure.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWindowWidth = 640;  // the game's first window
constexpr int kWindowHeight = 480;
constexpr double kSampleSeconds = 0.1;
constexpr double kGearsSettleSeconds = 3;    // before glxgears is sampled ...
constexpr double kGearsSampleSeconds = 2;    // ... for this long
constexpr double kLoadAtLeastSeconds = 10;   // the loading screen is 361 updates
constexpr double kSteadySeconds = 3;         // the menu figure: no change above kSteadyKiB for this long
constexpr long kSteadyKiB = 1024;
constexpr double kMenuLimitSeconds = 90;     // a game that never settles ends the run
constexpr double kWindowLimitSeconds = 30;
constexpr int kDisplayAttempts = 3;
constexpr double kMenuGoalMiB = 64;
constexpr double kPlayGoalMiB = 16;

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
double MiB(long kib) { return static_cast<double>(kib) / 1024.0; }

// A child program, stopped (SIGTERM, then SIGKILL) and reaped when this goes.
class Child {
 public:
  // `fd3`: a descriptor the child gets as its descriptor 3, or -1.
  Child(std::vector<std::string> args, const std::string& cwd = "", int fd3 = -1) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) Pause(0.1);
    if (waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }

  // A field of /proc/<pid>/status in KiB ("VmRSS:", "VmHWM:"); 0 when gone.
  long StatusKiB(const std::string& field) const {
    std::string path = "/proc/";
    path += std::to_string(pid_);
    path += "/status";
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
    }
    return 0;
  }

 private:
  pid_t pid_ = 0;
};

// Runs a tool to its end; its standard output.
std::string Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[512];
  for (ssize_t n; rc == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  if (rc == 0) waitpid(pid, nullptr, 0);
  return out;
}

// A private X server; it picks a free display number and writes it back.
class Display {
 public:
  Display() {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24",
                                                               "-nolisten", "tcp", "-noreset"},
                                      "", fds[1]);
    close(fds[1]);
    char buffer[32] = {};
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);  // blocks until the server is ready
    close(fds[0]);
    if (n > 0 && buffer[0] >= '0' && buffer[0] <= '9') {
      char name[16];
      std::snprintf(name, sizeof name, ":%d", std::atoi(buffer));
      name_ = name;
    }
  }
  const std::string& Name() const { return name_; }

 private:
  std::unique_ptr<Child> server_;
  std::string name_;
};

// The first visible window found by `how` ("--pid" or "--name") and `what`.
std::string WindowOf(const std::string& how, const std::string& what) {
  const std::string out = Run({"timeout", std::to_string(static_cast<int>(kWindowLimitSeconds)), "xdotool", "search",
                               "--sync", "--onlyvisible", how, what});
  return out.substr(0, out.find('\n'));
}

void Press(const std::string& window, const std::string& key) {
  Run({"xdotool", "windowfocus", "--sync", window});
  Run({"xdotool", "keydown", key});
  Pause(0.1);
  Run({"xdotool", "keyup", key});
}

}  // namespace

int main(int argc, char** argv) {
  const double playSeconds = argc > 1 ? std::atof(argv[1]) : 30;
  setenv("ALSOFT_DRIVERS", "null", 1);  // OpenAL Soft without a sound card
  unsetenv("SKARNEL_SCORE_SERVER");

  // The empty OpenGL window. A display that went away under it (seen on a machine where
  // other programs start X servers too) is replaced by a new one.
  std::unique_ptr<Display> display;
  long gearsKiB = 0;
  std::string geometry = std::to_string(kWindowWidth);
  geometry += 'x';
  geometry += std::to_string(kWindowHeight);
  for (int attempt = 0; attempt < kDisplayAttempts && gearsKiB == 0; ++attempt) {
    display = std::make_unique<Display>();
    if (display->Name().empty()) continue;
    setenv("DISPLAY", display->Name().c_str(), 1);
    Child gears({"glxgears", "-geometry", geometry});
    // glxgears does not name its process on its window; it is alone on the display. On a
    // busy machine the search may give up first: the program still running is enough.
    WindowOf("--name", "glxgears");
    Pause(kGearsSettleSeconds);
    if (gears.pid() <= 0 || gears.StatusKiB("VmRSS:") == 0) continue;
    for (const auto t = Clock::now(); Since(t) < kGearsSampleSeconds; Pause(kSampleSeconds)) {
      gearsKiB = std::max(gearsKiB, gears.StatusKiB("VmRSS:"));
    }
  }
  if (gearsKiB == 0) {
    std::fprintf(stderr, "bench_memory: glxgears did not run on a private X display (Xvfb, mesa-utils)\n");
    return 1;
  }

  // The game, in a scratch directory of its own (it keeps its state file there).
  std::string scratchPath = (fs::temp_directory_path() / "bench_memory_XXXXXX").string();
  if (!mkdtemp(scratchPath.data())) return 1;
  const std::string scratch = scratchPath;
  long menuKiB = 0, playKiB = 0, hwmKiB = 0;
  double menuAt = 0;
  bool played = false;
  {
    Child game({SKARNEL_PATH}, scratch);
    const auto start = Clock::now();
    const std::string window = WindowOf("--pid", std::to_string(game.pid()));
    if (window.empty()) {
      std::fprintf(stderr, "bench_memory: the game did not open its window\n");
      return 1;
    }
    // The menu: the loading screen is over and the figure has settled.
    std::vector<std::pair<double, long>> samples;
    for (;; Pause(kSampleSeconds)) {
      const double t = Since(start);
      const long rss = game.StatusKiB("VmRSS:");
      samples.emplace_back(t, rss);
      if (t > kMenuLimitSeconds || rss == 0) break;
      if (t < kLoadAtLeastSeconds) continue;
      long low = rss, high = rss;
      for (auto it = samples.rbegin(); it != samples.rend() && t - it->first <= kSteadySeconds; ++it) {
        low = std::min(low, it->second);
        high = std::max(high, it->second);
      }
      if (high - low <= kSteadyKiB && t - samples.front().first >= kSteadySeconds) {
        menuKiB = rss;
        menuAt = t;
        break;
      }
    }
    if (menuKiB == 0) {
      std::fprintf(stderr, "bench_memory: the game's memory never settled at the menu\n");
      return 1;
    }
    // A game: "Start Game", then the difficulty the list opens on.
    Press(window, "Return");
    Pause(1);
    Press(window, "Return");
    for (const auto t = Clock::now(); Since(t) < playSeconds; Pause(kSampleSeconds)) {
      playKiB = std::max(playKiB, game.StatusKiB("VmRSS:"));
    }
    hwmKiB = game.StatusKiB("VmHWM:");
    // A game lost and filed leaves the state file.
    played = fs::exists(fs::path(scratch) / ".lumostate");
  }
  std::error_code ignored;
  fs::remove_all(scratch, ignored);

  const double menuOver = MiB(menuKiB - gearsKiB), playOver = MiB(playKiB - menuKiB);
  std::printf("empty OpenGL window (glxgears %dx%d)  %7.1f MiB\n", kWindowWidth, kWindowHeight, MiB(gearsKiB));
  std::printf("game at the main menu (%.0f s in)      %7.1f MiB  (%+.1f MiB over the empty window; goal %+.0f)\n",
              menuAt, MiB(menuKiB), menuOver, kMenuGoalMiB);
  std::printf("game's peak during %.0f s of play       %7.1f MiB  (%+.1f MiB over the menu; goal %+.0f)%s\n",
              playSeconds, MiB(playKiB), playOver, kPlayGoalMiB, played ? "" : "  [no game was filed]");
  std::printf("game's peak since its start (VmHWM)  %7.1f MiB\n", MiB(hwmKiB));
  return 0;
}
