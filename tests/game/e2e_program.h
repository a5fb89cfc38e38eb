// The real skarnel program for end-to-end tests: started in a working directory of
// its own (where it keeps its state file) under the X display of the test run, played
// with real key events through xdotool, and seen through screenshots of its window,
// which are kept as artefacts of the run. Tools are started with an argument vector,
// never through a shell.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Runs a program found on the path with these arguments; its exit status, and its
// standard output in *out when asked for.
inline int RunTool(std::vector<std::string> args, std::string* out = nullptr) {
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
inline double Distance(Rgb a, Rgb b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// A screenshot's pixels, 8-bit RGB, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;

  bool Load(const std::string& path) {
    int n = 0;
    unsigned char* p = stbi_load(path.c_str(), &width, &height, &n, 3);
    if (!p) return false;
    rgb.assign(p, p + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    stbi_image_free(p);
    return true;
  }
  Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return Rgb{double(rgb[i]), double(rgb[i + 1]), double(rgb[i + 2])};
  }
  // Pixels in the box [x0, x1) x [y0, y1) (clipped to the picture) that `accept` takes.
  template <class Pred>
  long Count(Pred accept, int x0 = 0, int y0 = 0, int x1 = 1 << 30, int y1 = 1 << 30) const {
    long n = 0;
    for (int y = y0 < 0 ? 0 : y0; y < height && y < y1; ++y) {
      for (int x = x0 < 0 ? 0 : x0; x < width && x < x1; ++x) n += accept(At(x, y)) ? 1 : 0;
    }
    return n;
  }
  template <class Pred>
  double Share(Pred accept) const {
    return width > 0 ? double(Count(accept)) / (double(width) * height) : 0;
  }
};

// One run of the program. Tests make one per start; the working directory survives
// a Kill or Quit, so a second start finds the state file the first one left.
class Program {
 public:
  static constexpr double kRest = 0.6;  // seconds after a key before the next one

  Program(fs::path work, fs::path artefacts) : work_(std::move(work)), artefacts_(std::move(artefacts)) {
    fs::create_directories(work_);
    fs::create_directories(artefacts_);
  }
  ~Program() { Kill(); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Starts the program and waits for its window and the input focus.
  void Launch() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::vector<std::string> args{SKARNEL_PATH};
    std::vector<char*> argv{args[0].data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, work_.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::string found;
    ASSERT_EQ(RunTool({"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid_)}, &found), 0);
    window_ = found.substr(0, found.find('\n'));
    ASSERT_FALSE(window_.empty());
    ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", window_}), 0);
  }
  // F4 ends the program with exit code 0.
  void Quit() {
    Key("F4");
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 300 && (ended = waitpid(pid_, &status, WNOHANG)) == 0; ++i) Pause(0.1);
    ASSERT_EQ(ended, pid_) << "still running after F4";
    pid_ = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  void Kill() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  // A key pressed for a human length (0.1 s), then a rest. The program reads events
  // once per frame it renders, so the rest must span a few frames for it to see the key
  // released before the next press: a slow build renders only a few frames a second.
  void Key(const std::string& key, double rest = kRest) {
    Hold(key);
    Pause(0.1);
    Release(key);
    Pause(rest);
  }
  // A quick tap: down and up at once, as `xdotool key` sends it, then a rest.
  void Tap(const std::string& key, double rest = kRest) {
    ASSERT_EQ(RunTool({"xdotool", "key", "--delay", "0", key}), 0);
    Pause(rest);
  }
  void Hold(const std::string& key) { ASSERT_EQ(RunTool({"xdotool", "keydown", key}), 0); }
  void Release(const std::string& key) { ASSERT_EQ(RunTool({"xdotool", "keyup", key}), 0); }

  // A screenshot of the window, kept as <name>.png among the artefacts.
  bool Screenshot(const std::string& name, Picture& picture) {
    const std::string path = (artefacts_ / (name + ".png")).string();
    return RunTool({"import", "-window", window_, path}) == 0 && picture.Load(path);
  }
  // Screenshots until `done` accepts one; false after `seconds`. Limits are meant to be
  // generous: under load or a sanitizer the program runs far below 60 updates a second.
  template <class Pred>
  bool WaitFor(const std::string& name, double seconds, Pred done, double every = 0.2) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      Picture p;
      if (Screenshot(name, p) && done(p)) return true;
      Pause(every);
    }
    return false;
  }

  fs::path StatePath() const { return work_ / ".lumostate"; }
  std::string StateText() const {
    std::ifstream in(StatePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  fs::path work_, artefacts_;
  pid_t pid_ = -1;
  std::string window_;
};

}  // namespace e2e
