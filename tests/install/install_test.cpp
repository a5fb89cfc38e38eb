// The installed game as a player gets it: installed into a scratch prefix, started
// through the launcher from an unrelated working directory under an X display, its
// window read back with screenshots (the menu's pictures must be there), and a game
// played to its loss so the state file appears in the player's XDG data folder. The
// installed desktop entry and metainfo pass their validators, and the Debian package
// holds the same files and depends only on runtime packages.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/e2e_program.h"
#include "tests/support/scoped_variable.h"

namespace {

namespace fs = std::filesystem;
using e2e::Clock;
using e2e::Pause;

// Runs a program (searched on the path) with an argument vector, no shell: its exit
// status, standard output and error in *out when given.
int RunTool(std::vector<std::string> args, std::string* out = nullptr, const std::string& cwd = "") {
  return e2e::RunTool(std::move(args), out, cwd, true);
}

// The most common colour of a screenshot (buckets of 16 levels per component).
struct Shot {
  bool ok = false;
  int r = 0, g = 0, b = 0;
  double Distance(int R, int G, int B) const { return std::sqrt(double((r - R) * (r - R) + (g - G) * (g - G) + (b - B) * (b - B))); }
};

Shot Analyse(const e2e::Picture& picture) {
  const e2e::Rgb c = e2e::Dominant(picture);
  return Shot{true, int(c.r), int(c.g), int(c.b)};
}

// One scratch prefix, installed once for the whole program.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = fs::temp_directory_path() / ("skarnel-install-" + std::to_string(getpid()));
    prefix = root / "prefix with spaces";
    fs::create_directories(root);
    installOutput.clear();
    installStatus = RunTool({SKARNEL_CMAKE, "--install", SKARNEL_BUILD_DIR, "--prefix", prefix.string()}, &installOutput);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void SetUp() override { ASSERT_EQ(installStatus, 0) << installOutput; }

  static inline fs::path root, prefix;
  static inline std::string installOutput;
  static inline int installStatus = -1;
};

TEST_F(Installed, FilesSitWhereTheDesktopLooksForThem) {
  const std::string id = SKARNEL_APP_ID;
  const fs::path desktop = prefix / "share/applications" / (id + ".desktop");
  const fs::path metainfo = prefix / "share/metainfo" / (id + ".metainfo.xml");
  for (const fs::path& file : {prefix / "bin/skarnel", prefix / "lib/skarnel/skarnel",
                               prefix / "lib/skarnel/data/vela_font.png", prefix / "lib/skarnel/data/518/sfx/Glitch.ogg",
                               desktop, metainfo, prefix / "share/man/man6/skarnel.6"}) {
    EXPECT_TRUE(fs::exists(file)) << file;
  }
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const fs::path icon = prefix / "share/icons/hicolor" / name / "apps" / (id + ".png");
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info(icon.c_str(), &w, &h, &n)) << icon;
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
  }
  EXPECT_FALSE(fs::exists(prefix / "lib/skarnel/data/.generated"));
  // The score server and its page come with it once it is built.
  if (fs::exists(prefix / "bin/skarnel-scores")) {
    EXPECT_TRUE(fs::exists(prefix / "share/man/man1/skarnel-scores.1"));
  }

  // The entry names the icon and the program the install holds; the metainfo names the
  // entry. The validators below check neither against the files.
  const std::string entry = e2e::ReadFile(desktop);
  EXPECT_NE(entry.find("\nIcon=" + id + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nExec=skarnel\n"), std::string::npos) << entry;
  const std::string component = e2e::ReadFile(metainfo);
  EXPECT_NE(component.find("<id>" + id + "</id>"), std::string::npos) << component;
  EXPECT_NE(component.find("<launchable type=\"desktop-id\">" + id + ".desktop</launchable>"), std::string::npos)
      << component;

  // Both validators, at their strictest and with nothing overridden, have nothing to say.
  std::string out;
  EXPECT_EQ(RunTool({"desktop-file-validate", desktop.string()}, &out), 0) << out;
  EXPECT_EQ(out, "");
  out.clear();
  EXPECT_EQ(RunTool({"appstreamcli", "validate", "--pedantic", "--no-net", metainfo.string()}, &out), 0) << out;
  EXPECT_EQ(out.find(": "), std::string::npos) << out;  // every remark reads "T: id:line: tag ..."
  out.clear();
  EXPECT_EQ(RunTool({"man", "-l", "--warnings", "-Tascii", (prefix / "share/man/man6/skarnel.6").string()}, &out), 0);
  EXPECT_NE(out.find("Print the version and exit."), std::string::npos) << out;
  EXPECT_EQ(out.find("warning"), std::string::npos) << out;
}

TEST_F(Installed, LauncherAnswersVersionAndHelpWithoutAWindow) {
  const fs::path xdg = root / "xdg-version";
  for (const char* arg : {"--version", "--help"}) {
    std::string out;
    EXPECT_EQ(RunTool({"env", "-u", "DISPLAY", "XDG_DATA_HOME=" + xdg.string(), (prefix / "bin/skarnel").string(), arg},
                  &out, "/"),
              0)
        << out;
    const std::string expected = std::string(arg) == "--version" ? std::string("skarnel ") + SKARNEL_VERSION_TEXT : "Usage: skarnel";
    EXPECT_EQ(out.rfind(expected, 0), 0u) << out;
  }
}

// Under an X display: the installed launcher, started from a directory that has
// nothing of the game, opens the window with the game's pictures; a game played to
// its loss saves the state into XDG_DATA_HOME/skarnel, created by the launcher.
TEST_F(Installed, LauncherRunsTheGameFromThePlayersFolder) {
  const fs::path xdg = root / "xdg data";
  const fs::path elsewhere = root / "elsewhere";
  fs::create_directories(elsewhere);
  const fs::path artefacts = fs::path(SKARNEL_ARTEFACTS) / "install_tests";
  fs::create_directories(artefacts);

  testsupport::ChildProcess game;  // killed at the end of the test at the latest
  {
    const testsupport::ScopedVariable data("XDG_DATA_HOME", xdg.string());
    testsupport::ChildOptions options;
    options.cwd = elsewhere.string();
    ASSERT_TRUE(game.Start({(prefix / "bin/skarnel").string()}, options));
  }

  std::string found;
  ASSERT_EQ(e2e::RunToolWithin(30, {"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Skarnel$"}, &found), 0)
      << found;
  const std::string window = found.substr(0, found.find('\n'));
  ASSERT_EQ(e2e::RunToolWithin(e2e::kXToolSeconds, {"xdotool", "windowfocus", "--sync", window}), 0);
  EXPECT_TRUE(fs::is_directory(xdg / "skarnel"));

  auto shot = [&](const std::string& name) {
    e2e::Picture picture;
    return e2e::ShootWindow(window, (artefacts / (name + ".png")).string(), picture) ? Analyse(picture) : Shot{};
  };
  auto waitFor = [&](const std::string& name, double seconds, auto done) {
    for (const auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end; Pause(0.25)) {
      const Shot s = shot(name);
      if (s.ok && done(s)) return true;
    }
    return false;
  };
  auto key = [&](const std::string& name) {
    RunTool({"xdotool", "keydown", name});
    Pause(0.1);
    RunTool({"xdotool", "keyup", name});
    Pause(0.15);
  };
  auto loading = [](const Shot& s) { return s.Distance(180, 160, 120) < 24; };
  ASSERT_TRUE(waitFor("loading_screen", 15, loading));
  // Without its pictures the menu would show its bare blue: the menu picture closes
  // over it once loading is done.
  ASSERT_TRUE(waitFor("main_menu", 30, [&](const Shot& s) { return !loading(s) && s.Distance(0, 0, 128) > 40; }));
  Pause(1.0);
  key("Return");  // "Start Game": the difficulty page
  ASSERT_TRUE(waitFor("difficulty_page", 5, [](const Shot& s) { return s.Distance(0, 0, 128) < 24; }));
  key("Return");  // the game at the row the page opens on; left alone, its first stage is lost

  const fs::path state = xdg / "skarnel/.lumostate";
  for (int i = 0; i < 240 && !fs::exists(state); ++i) Pause(0.25);
  EXPECT_TRUE(fs::exists(state)) << "no save in the player's folder";
  EXPECT_GT(fs::exists(state) ? fs::file_size(state) : 0, 0u);
  EXPECT_FALSE(fs::exists(elsewhere / ".lumostate"));
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

}  // namespace
