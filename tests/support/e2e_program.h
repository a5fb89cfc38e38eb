// The real skarnel program for end-to-end tests: started in a working directory of
// its own (where it keeps its state file) under the X display of the test run, played
// with real key events through xdotool, and seen through screenshots of its window,
// which are kept as artefacts of the run. Tools and the program are started with an
// argument vector, never through a shell (tests/support/child_process.h). The tools,
// key presses, screenshots and their analysis serve any test program; the Program
// class also needs SKARNEL_PATH, the built program.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stb_image.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

using testsupport::RunTool;        // a tool on the path, run to its end
using testsupport::RunToolWithin;  // the same, ended after a given time
using testsupport::kXToolSeconds;  // the bound of the X tools that wait on the display

struct Rgb {
  double r, g, b;
};
inline double Distance(Rgb a, Rgb b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}
// `top` drawn at `alpha` over `under`.
inline Rgb Blend(Rgb top, double alpha, Rgb under) {
  return Rgb{alpha * top.r + (1 - alpha) * under.r, alpha * top.g + (1 - alpha) * under.g, alpha * top.b + (1 - alpha) * under.b};
}

using testfiles::ReadFile;  // a whole file as text; "" when it cannot be read

// Field `index` of a save text ("|" after every field), or "" when it has fewer.
inline std::string Field(const std::string& text, int index) {
  size_t at = 0;
  for (int k = 0; k < index; ++k) {
    at = text.find('|', at);
    if (at == std::string::npos) return "";
    ++at;
  }
  const size_t end = text.find('|', at);
  return end == std::string::npos ? "" : text.substr(at, end - at);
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

// The dominant colour of a picture: the mean of the fullest bucket of 16 levels per
// component (the first such bucket in the order of its levels on a tie).
inline Rgb Dominant(const Picture& picture) {
  std::map<int, std::array<long, 4>> buckets;
  const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  for (size_t i = 0; i < pixels; ++i) {
    const int r = picture.rgb[3 * i], g = picture.rgb[3 * i + 1], b = picture.rgb[3 * i + 2];
    auto& s = buckets[(r >> 4) << 8 | (g >> 4) << 4 | (b >> 4)];
    ++s[0], s[1] += r, s[2] += g, s[3] += b;
  }
  Rgb dominant{0, 0, 0};
  long best = 0;
  for (const auto& [key, s] : buckets) {
    if (s[0] > best) {
      best = s[0];
      dominant = Rgb{double(s[1]) / s[0], double(s[2]) / s[0], double(s[3]) / s[0]};
    }
  }
  return dominant;
}

// Waits up to `seconds` for the first visible window of process `pid`, puts it in
// `window` and gives it the input focus.
inline void FocusWindowOf(pid_t pid, int seconds, std::string& window) {
  window = testsupport::VisibleWindowOf(pid, seconds);
  ASSERT_FALSE(window.empty()) << "no visible window within " << seconds << " s";
  ASSERT_EQ(RunToolWithin(kXToolSeconds, {"xdotool", "windowfocus", "--sync", window}), 0);
}

// Key events to the focused window.
inline void KeyDown(const std::string& key) { ASSERT_EQ(RunTool({"xdotool", "keydown", key}), 0); }
inline void KeyUp(const std::string& key) { ASSERT_EQ(RunTool({"xdotool", "keyup", key}), 0); }
// A key held for `hold` seconds, then a rest of `rest` seconds.
inline void PressKey(const std::string& key, double rest, double hold = 0.1) {
  KeyDown(key);
  Pause(hold);
  KeyUp(key);
  Pause(rest);
}

// A screenshot of `window` written to `path` and read into `picture`. No window (a
// launch that failed) is no screenshot: `import` would ask for one with the mouse.
inline bool ShootWindow(const std::string& window, const std::string& path, Picture& picture) {
  if (window.empty()) return false;
  return RunToolWithin(kXToolSeconds, {"import", "-window", window, path}) == 0 && picture.Load(path);
}

#ifdef SKARNEL_PATH  // the built program, defined for the programs that start it

// The program in a working directory of its own. It can be launched again after a Kill
// or Quit; the working directory survives them, so a second start finds the state file
// the first one left.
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

  // Starts the program and waits up to `windowSeconds` for its window, then for the
  // input focus.
  void Launch(int windowSeconds = 30) {
    testsupport::ChildOptions options;
    options.cwd = work_.string();
    ASSERT_TRUE(process_.Start({SKARNEL_PATH}, options));
    FocusWindowOf(process_.pid(), windowSeconds, window_);
  }
  // F4 ends the program with exit code 0.
  void Quit() {
    constexpr double kQuitSeconds = 30;
    Key("F4");
    EXPECT_EQ(process_.Wait(kQuitSeconds), 0) << "still running after F4, or ended by a signal";
  }
  void Kill() { process_.Stop(SIGKILL); }

  // A key pressed for a human length (0.1 s unless `hold` says otherwise), then a rest.
  // The program reads events once per frame it renders, so the rest must span a few
  // frames for it to see the key released before the next press: a slow build renders
  // only a few frames a second.
  void Key(const std::string& key, double rest = kRest, double hold = 0.1) { PressKey(key, rest, hold); }
  // A quick tap: down and up at once, as `xdotool key` sends it, then a rest.
  void Tap(const std::string& key, double rest = kRest) {
    ASSERT_EQ(RunTool({"xdotool", "key", "--delay", "0", key}), 0);
    Pause(rest);
  }
  void Hold(const std::string& key) { KeyDown(key); }
  void Release(const std::string& key) { KeyUp(key); }

  // A screenshot of the window, kept as <name>.png among the artefacts.
  bool Screenshot(const std::string& name, Picture& picture) {
    if (!process_.Alive()) return false;  // its window is gone with it
    return ShootWindow(window_, (artefacts_ / (name + ".png")).string(), picture);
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

  const std::string& Window() const { return window_; }  // as xdotool names it
  // Where the screenshot `name` is kept among the artefacts.
  std::string ShotPath(const std::string& name) const { return (artefacts_ / (name + ".png")).string(); }
  fs::path StatePath() const { return work_ / ".lumostate"; }
  std::string StateText() const { return ReadFile(StatePath()); }

 private:
  fs::path work_, artefacts_;
  testsupport::ChildProcess process_;
  std::string window_;
};

#endif  // SKARNEL_PATH

}  // namespace e2e
