// The environment every test program runs in, set up before main: nothing a contributor
// set for their own game, score server, sound or desktop reaches a test, or a program a
// test starts. Linked into every test program by the skarnel_test() CMake helper.
//
//   SKARNEL_*              cleared (but for the test knobs in kKeptVariables)
//   SKARNEL_SCORE_SERVER   a loopback port that refuses connections: a test that wants a
//                          score server starts its own and points the variable at it
//   ALSOFT_DRIVERS         null: no sound device; a test that records sound names its
//                          backend itself
//   HOME, XDG_*_HOME,      a scratch directory of this process, removed at its exit, so
//   XDG_RUNTIME_DIR        no saved game, setting or cache of the contributor is read
//                          or written
//   TEST_TMPDIR            a folder of that scratch directory, so the files a test makes
//                          in ::testing::TempDir() are its process's own: the suite runs
//                          many test programs at once, and two tests of one fixture
//                          must not write and remove the same file under each other
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/closed_port.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Variables of the SKARNEL_ family that drive the tests themselves, not the game.
constexpr const char* kKeptVariables[] = {
    "SKARNEL_SOAK_STAGES",  // the length of the monkey soak (`make soak`)
};

// Each variable and the folder of the scratch directory it points at.
struct ScratchVariable {
  const char* name;
  const char* folder;
};
constexpr ScratchVariable kScratchVariables[] = {
    {"HOME", "home"},
    {"XDG_DATA_HOME", "data"},
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_CACHE_HOME", "cache"},
    {"XDG_STATE_HOME", "state"},
    {"XDG_RUNTIME_DIR", "runtime"},
    {"TEST_TMPDIR", "tmp"},
};

constexpr const char* kVariablePrefix = "SKARNEL_";
constexpr const char* kScoreServerVariable = "SKARNEL_SCORE_SERVER";
constexpr const char* kAudioDriversVariable = "ALSOFT_DRIVERS";
// The flag GoogleTest gives a death test's child when it starts the program again.
constexpr const char* kDeathTestChildFlag = "--gtest_internal_run_death_test";

fs::path g_scratch;    // removed at exit by the process that made it
pid_t g_scratchOwner;  // a forked child that exits must not remove its parent's files

bool IsKept(const std::string& name) {
  for (const char* kept : kKeptVariables) {
    if (name == kept) return true;
  }
  return false;
}

// A death test's child starts the program again under the environment its test set
// (a score server of its own, say), which must reach it unchanged.
bool IsDeathTestChild() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string line((std::istreambuf_iterator<char>(in)), {});
  return line.find(kDeathTestChildFlag) != std::string::npos;
}

void ClearSkarnelVariables() {
  std::vector<std::string> names;  // collected first: unsetenv changes environ
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (!eq || std::strncmp(*e, kVariablePrefix, std::strlen(kVariablePrefix)) != 0) continue;
    std::string name(*e, static_cast<size_t>(eq - *e));
    if (!IsKept(name)) names.push_back(std::move(name));
  }
  for (const std::string& name : names) unsetenv(name.c_str());
}

void RemoveScratch() {
  if (getpid() != g_scratchOwner || g_scratch.empty()) return;
  std::error_code ignored;
  fs::remove_all(g_scratch, ignored);
}

void UseScratchDirectories() {
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "skarnel-test-XXXXXX").string();
  if (error || !mkdtemp(pattern.data())) return;  // the variables stay as they were
  g_scratch = pattern;
  g_scratchOwner = getpid();
  std::atexit(RemoveScratch);
  for (const ScratchVariable& v : kScratchVariables) {
    const fs::path dir = g_scratch / v.folder;
    fs::create_directory(dir, error);
    ::chmod(dir.c_str(), 0700);  // XDG_RUNTIME_DIR must belong to the user alone
    setenv(v.name, dir.c_str(), 1);
  }
}

void MakeHermetic() {
  if (IsDeathTestChild()) return;
  ClearSkarnelVariables();
  const int port = testsupport::BindRefusingPort();
  setenv(kScoreServerVariable, ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
  setenv(kAudioDriversVariable, "null", 1);
  UseScratchDirectories();
}

// Before main, so even a test's static set-up sees the environment.
[[maybe_unused]] const bool g_hermetic = (MakeHermetic(), true);

}  // namespace
