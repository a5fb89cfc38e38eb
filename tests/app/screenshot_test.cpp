// A whole program under the X display: app_probe's window, read back from the X server,
// is filled with the framework's background, and F4 ends the program with code 0.
// The programs run as children; the X tools (xdotool, ImageMagick's import) do the
// looking and the typing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/app_probe.h"

extern char** environ;

namespace {

struct ToolResult {
  int exitCode = -1;
  std::string out;
};

// Runs a program with the given arguments (no shell) and collects its standard output.
ToolResult RunTool(const std::vector<std::string>& args) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipefd[1]);
  ToolResult r;
  if (rc != 0) {
    close(pipefd[0]);
    return r;
  }
  char buf[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The program under test, killed at the end if it is still running.
class Child {
 public:
  explicit Child(const char* path) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    char* argv[] = {const_cast<char*>(path), nullptr};
    if (posix_spawn(&pid_, path, nullptr, nullptr, argv, environ) != 0) pid_ = 0;
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // The exit code once the program has ended within the deadline, else -1.
  int WaitForExit(std::chrono::seconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = 0;
  bool reaped_ = false;
};

TEST(Screenshot, TheProbesWindowShowsTheBackgroundAndF4EndsIt) {
  Child probe(APP_PROBE_PATH);
  ASSERT_GT(probe.pid(), 0);

  const ToolResult search =
      RunTool({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(probe.pid())});
  ASSERT_EQ(search.exitCode, 0) << "the window never appeared";
  const std::string window = search.out.substr(0, search.out.find('\n'));

  // One colour over the whole window (%k counts the distinct colours), and it is the
  // background. The first frames may still be on their way, so the picture is read
  // again until it settles.
  const std::string wanted = "1 (" + std::to_string(kProbeRed) + "," + std::to_string(kProbeGreen) + "," +
                             std::to_string(kProbeBlue) + ")";
  std::string seen;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const ToolResult shot = RunTool({"import", "-window", window, "-format", "%k %[pixel:p{320,240}]", "info:"});
    seen = shot.out;
    // import writes the colour as srgb(r,g,b) or rgb(r,g,b) depending on its version.
    const size_t open = seen.find('(');
    if (shot.exitCode == 0 && open != std::string::npos && seen.substr(0, 2) + seen.substr(open) == wanted) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const size_t open = seen.find('(');
  ASSERT_NE(open, std::string::npos) << seen;
  EXPECT_EQ(seen.substr(0, 2) + seen.substr(open), wanted) << seen;

  ASSERT_EQ(RunTool({"xdotool", "key", "--window", window, "F4"}).exitCode, 0);
  EXPECT_EQ(probe.WaitForExit(std::chrono::seconds(20)), 0);
}

}  // namespace
