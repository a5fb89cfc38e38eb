// The name entry and the credits of the real program: skarnel under an X display,
// played through xdotool with key presses of a human length, each screen recognised in
// screenshots by what the player sees (the row of letter boxes, the credit lines in the
// middle), and the name read back from the state file the program writes. Screenshots
// are kept in test-artefacts/name_credits_e2e/ of the build directory.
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
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/save.h"  // kFieldName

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
Rgb Blend(Rgb top, double alpha, Rgb under) {
  return Rgb{alpha * top.r + (1 - alpha) * under.r, alpha * top.g + (1 - alpha) * under.g, alpha * top.b + (1 - alpha) * under.b};
}

// A screenshot and what the tests read from it. The game draws on an 800 x 600 virtual
// screen scaled to the window, so positions are virtual units times `scale`.
struct Shot {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  Rgb dominant{0, 0, 0};  // the mean of the fullest bucket of 16 levels per component
  double scale = 1;

  Rgb At(int x, int y) const {
    const unsigned char* p = &px[3 * (static_cast<size_t>(y) * w + x)];
    return Rgb{double(p[0]), double(p[1]), double(p[2])};
  }
  bool White(int x, int y) const {
    const Rgb c = At(x, y);
    return c.r > 190 && c.g > 190 && c.b > 190;
  }
  long CountNear(Rgb colour, double within) const {
    long n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += Distance(At(x, y), colour) < within;
    return n;
  }
  // White pixels of the rows within `half` units of virtual height y (between virtual x0
  // and x1), and their extent.
  struct Band {
    long white = 0;
    int left = 0, right = -1;
    int width() const { return right - left + 1; }
  };
  Band WhiteBand(double y, double half, double x0 = 0, double x1 = 800) const {
    Band b;
    b.left = w;
    const int top = std::max(0, int((y - half) * scale)), bottom = std::min(h - 1, int((y + half) * scale));
    const int left = std::max(0, int(x0 * scale)), right = std::min(w - 1, int(x1 * scale));
    for (int yy = top; yy <= bottom; ++yy)
      for (int x = left; x <= right; ++x) {
        if (!White(x, yy)) continue;
        ++b.white;
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
      }
    return b;
  }
};

bool Load(const std::string& path, Shot& shot) {
  int w = 0, h = 0, n = 0;
  unsigned char* p = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!p) return false;
  shot.w = w, shot.h = h, shot.scale = w / 800.0;
  shot.px.assign(p, p + 3 * static_cast<size_t>(w) * h);
  stbi_image_free(p);
  std::map<int, std::array<long, 4>> buckets;
  for (int i = 0; i < w * h; ++i) {
    const int r = shot.px[3 * i], g = shot.px[3 * i + 1], b = shot.px[3 * i + 2];
    auto& s = buckets[(r >> 4) << 8 | (g >> 4) << 4 | (b >> 4)];
    ++s[0], s[1] += r, s[2] += g, s[3] += b;
  }
  long best = 0;
  for (const auto& [key, s] : buckets) {
    if (s[0] > best) {
      best = s[0];
      shot.dominant = Rgb{double(s[1]) / s[0], double(s[2]) / s[0], double(s[3]) / s[0]};
    }
  }
  return true;
}

constexpr Rgb kLoadingBackdrop{180, 160, 120};

// The main menu: its two backdrop triangles, (100, 100, 0) and (100, 50, 0) at alpha
// 0.75 over the menu's blue, or the blue itself once they have parted.
bool IsMenu(const Shot& s) {
  constexpr Rgb kBlue{0, 0, 128};
  for (Rgb c : {Blend({100, 100, 0}, 0.75, kBlue), Blend({100, 50, 0}, 0.75, kBlue), kBlue}) {
    if (Distance(s.dominant, c) < 16) return true;
  }
  return false;
}

// The name entry: thirteen 30-unit boxes across the middle, (180, 100, 0) at alpha 0.5
// and the selected one (100, 200, 100) at 0.75, over the backdrop's colour.
long UnselectedBoxPixels(const Shot& s) { return s.CountNear(Blend({180, 100, 0}, 0.5, s.dominant), 25); }
long SelectedBoxPixels(const Shot& s) { return s.CountNear(Blend({100, 200, 100}, 0.75, s.dominant), 25); }
bool IsNameEntry(const Shot& s) {
  const double box = 26 * 26 * s.scale * s.scale;  // a box, less its letter and edges
  return !IsMenu(s) && UnselectedBoxPixels(s) > 10 * box && SelectedBoxPixels(s) > 0.5 * box;
}
// The letter of box 0 while selected: drawn 8 units right of and 16 above the middle.
std::vector<bool> FirstLetter(const Shot& s) {
  std::vector<bool> mask;
  for (int y = int(264 * s.scale); y < int(304 * s.scale); ++y)
    for (int x = int(196 * s.scale); x < int(236 * s.scale); ++x) mask.push_back(s.White(x, y));
  return mask;
}

// The credits' first entry at full size: "Game", "", "the Skarnel project", "",
// "made from scratch in C++20", the lines 32 units apart around the middle.
bool IsFirstCreditEntry(const Shot& s) {
  if (IsMenu(s)) return false;
  Shot::Band line[5];
  for (int i = 0; i < 5; ++i) line[i] = s.WhiteBand(300 + 32 * (i - 2), 8);
  const double glyph = 16.5 * s.scale;  // one character's advance at the entry's size
  return line[0].white > 0 && line[0].width() < 6 * glyph && line[1].white == 0 && line[2].white > 0 &&
         line[2].width() > 15 * glyph && line[3].white == 0 && line[4].white > 0 && line[4].width() > 22 * glyph;
}

// Any moment of the credits: "Created using" stands in the bottom-right corner.
bool IsCredits(const Shot& s) { return !IsMenu(s) && s.WhiteBand(600 - 128, 8, 800 - 192, 800).white > 100; }

std::string Describe(const Shot& s) {
  std::ostringstream o;
  o << "dominant " << int(s.dominant.r) << "," << int(s.dominant.g) << "," << int(s.dominant.b);
  return o.str();
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Field `index` of a save text ("|" after every field), or "" when it has fewer.
std::string Field(const std::string& text, int index) {
  size_t at = 0;
  for (int k = 0; k < index; ++k) {
    at = text.find('|', at);
    if (at == std::string::npos) return "";
    ++at;
  }
  const size_t end = text.find('|', at);
  return end == std::string::npos ? "" : text.substr(at, end - at);
}

class NameCreditsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    artefacts = fs::path(SKARNEL_ARTEFACTS) / "name_credits_e2e";
    fs::create_directories(artefacts);
    work = fs::temp_directory_path() / ("skarnel-name-credits-e2e-" + std::to_string(getpid()));
    fs::create_directories(work);
    setenv("ALSOFT_DRIVERS", "null", 1);
    Launch();
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(work, ec);
  }

  // Starts the program in the working directory, waits for its window and its menu.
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
    auto loading = [](const Shot& s) { return Distance(s.dominant, kLoadingBackdrop) < 24; };
    ASSERT_TRUE(WaitFor("loading", 20, loading));
    ASSERT_TRUE(WaitFor("menu", 60, IsMenu)) << Describe(last);
    Pause(0.5);  // the logo drops in; the list already takes keys
  }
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

  // A key held for about seven updates, as a player presses it.
  void Key(const std::string& key) {
    ASSERT_EQ(RunTool({"xdotool", "keydown", key}), 0);
    Pause(0.12);
    ASSERT_EQ(RunTool({"xdotool", "keyup", key}), 0);
    Pause(0.2);
  }

  bool Screenshot(const std::string& name, Shot& shot) {
    const std::string path = (artefacts / (name + ".png")).string();
    return RunTool({"import", "-window", window, path}) == 0 && Load(path, shot);
  }
  // Screenshots until `done` accepts one; false after `seconds`. The last one stays in
  // `last` for failure messages.
  template <class Pred>
  bool WaitFor(const std::string& name, double seconds, Pred done) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      if (Screenshot(name, last) && done(last)) return true;
      Pause(0.1);
    }
    return false;
  }

  fs::path artefacts, work;
  pid_t pid = -1;
  std::string window;
  Shot last;
};

TEST_F(NameCreditsProgramTest, NameEntryChangesTheFirstLetterAndEnterSavesIt) {
  Key("Down");  // "Name - Enter Name", the row under "Start Game"
  Key("Return");
  ASSERT_TRUE(WaitFor("name_entry", 10, IsNameEntry))
      << Describe(last) << ", boxes " << UnselectedBoxPixels(last) << " + " << SelectedBoxPixels(last);
  const std::vector<bool> before = FirstLetter(last);
  ASSERT_GT(std::count(before.begin(), before.end(), true), 20) << "no letter in the first box";

  Key("Up");  // "N" becomes "O"
  ASSERT_TRUE(WaitFor("name_entry_changed", 10, [&](const Shot& s) { return IsNameEntry(s) && FirstLetter(s) != before; }));
  const fs::path state = work / ".lumostate";
  EXPECT_FALSE(fs::exists(state)) << "saved before the name was finished";

  Key("Return");  // finishes: saved, back to the menu
  ASSERT_TRUE(WaitFor("menu_after_name", 10, IsMenu)) << Describe(last);
  std::string text;
  for (int i = 0; i < 50 && Field(text = ReadFile(state), kFieldName).empty(); ++i) Pause(0.1);
  ASSERT_EQ(text.rfind("KELP_v2.0|", 0), 0u) << text.substr(0, 40);
  EXPECT_EQ(Field(text, kFieldName), "47");  // "O" - 32
  EXPECT_EQ(Field(text, kFieldName + 1), "65");  // "a", "m", "e" unchanged
  EXPECT_EQ(Field(text, kFieldName + 2), "77");
  EXPECT_EQ(Field(text, kFieldName + 3), "69");
  EXPECT_EQ(Field(text, kFieldName + 4), "0");  // Enter did not advance and copy the letter
  Quit();
}

TEST_F(NameCreditsProgramTest, CreditsOpenOnTheirFirstEntryAndCloseOnAFreshPress) {
  for (int i = 0; i < 3; ++i) Key("Down");  // "Credits"
  Shot menu;
  ASSERT_TRUE(Screenshot("menu_on_credits", menu));
  ASSERT_FALSE(IsFirstCreditEntry(menu));

  ASSERT_FALSE(IsCredits(menu));

  // The first entry stays in the middle for about 4.5 s from the opening.
  Key("Return");
  ASSERT_TRUE(WaitFor("credits", 4, IsFirstCreditEntry)) << Describe(last);
  // The press that opened them has ended; they stay open.
  Pause(0.5);
  Shot still;
  ASSERT_TRUE(Screenshot("credits_after_release", still));
  EXPECT_TRUE(IsCredits(still)) << Describe(still);

  Key("z");
  ASSERT_TRUE(WaitFor("menu_after_credits", 10, IsMenu)) << Describe(last);
  Quit();
}

}  // namespace
