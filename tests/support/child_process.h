// A program a test starts: an argument vector (never a shell), standard input from
// /dev/null (a child never reads the test's input, and a runtime error's debugger stop
// ends at once), its output read through a pipe or written to a file, and a deadline
// on every wait. It inherits the test program's environment, which the hermetic
// start-up (tests/support/hermetic_environment.cpp) has made safe. Killed and reaped
// at the latest when the object goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

struct ChildOptions {
  std::string cwd;           // the working directory; "" keeps the test's
  bool searchPath = false;   // args[0] is looked up on PATH (a tool) rather than a path
  bool captureOutput = false;  // standard output into ChildProcess::output
  bool captureErrors = false;  // standard error into ChildProcess::output
  std::string outputFile;    // standard output into this file (standard error dropped)
  // With outputFile: standard error into the same file too. A program that writes for
  // as long as it runs (a server's request log) must not write into a pipe nobody
  // reads between waits: once the pipe is full, its writes block.
  bool errorsToFile = false;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Stop(SIGKILL); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False when the program could not be started.
  bool Start(std::vector<std::string> args, const ChildOptions& options = {}) {
    Stop(SIGKILL);
    output.clear();
    outputFile_.clear();
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const bool capture = options.captureOutput || options.captureErrors;
    int fds[2] = {-1, -1};
    if (capture && ::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.captureOutput) posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (options.captureErrors) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    if (!options.outputFile.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.outputFile.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
      if (options.errorsToFile) {
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
      } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
      }
      outputFile_ = options.outputFile;
    }
    if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
    const int rc = options.searchPath ? posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ)
                                      : posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (capture) {
      ::close(fds[1]);
      out_ = fds[0];
    }
    if (rc != 0) {
      pid_ = -1;
      return false;
    }
    return true;
  }

  // Reads the captured output (or the output file) until pred(output) holds; false
  // after `seconds`, or when the output ended without it.
  template <class Pred>
  bool WaitFor(Pred pred, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    if (!outputFile_.empty()) return WaitForFile(pred, end);
    while (!pred(output)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0 || out_ < 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) return pred(output);
      output.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  bool WaitForText(const std::string& text, double seconds) {
    return WaitFor([&](const std::string& out) { return out.find(text) != std::string::npos; }, seconds);
  }

  // The exit code once the program ends within `seconds` (its output read to the end
  // meanwhile); -1 when a signal ended it, or when it was still running (then killed).
  int Wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    WaitFor([](const std::string&) { return false; }, seconds);  // to the end of the output
    int status = 0;
    pid_t ended = 0;
    while (pid_ > 0 && (ended = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended != pid_) {
      Stop(SIGKILL);
      return -1;
    }
    pid_ = -1;
    CloseOutput();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void Signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
  }
  // Sends `sig`, waits for the end and closes the pipe.
  void Stop(int sig) {
    if (pid_ > 0) {
      ::kill(pid_, sig);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    CloseOutput();
  }

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0; }
  // True while the program runs (it has not ended, whether reaped or not).
  bool Alive() const {
    siginfo_t info{};
    return pid_ > 0 && ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  std::string output;  // what was read so far

 private:
  // WaitFor on an output file: what the file holds is read again every few
  // milliseconds; the output has ended once the program has.
  template <class Pred, class TimePoint>
  bool WaitForFile(Pred pred, TimePoint end) {
    for (;;) {
      const bool ended = !Alive();
      ReadOutputFile();
      if (pred(output)) return true;
      if (ended || std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void ReadOutputFile() {
    const int fd = ::open(outputFile_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<size_t>(n));
    ::close(fd);
    output = std::move(all);
  }

  void CloseOutput() {
    if (out_ >= 0) ::close(out_);
    out_ = -1;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string outputFile_;  // where the output goes, when not into the pipe
};

// Runs a tool found on the path to its end, in `cwd` when one is given; its exit
// status (-1 when it could not start or a signal ended it), and its standard output
// (and standard error too, with `errorsToo`) in *out when asked for.
inline int RunTool(std::vector<std::string> args, std::string* out = nullptr, const std::string& cwd = "",
                   bool errorsToo = false) {
  constexpr double kToolSeconds = 600;  // beyond any tool's honest run
  ChildProcess tool;
  ChildOptions options;
  options.cwd = cwd;
  options.searchPath = true;
  options.captureOutput = out != nullptr;
  options.captureErrors = out != nullptr && errorsToo;
  if (!tool.Start(std::move(args), options)) return -1;
  const int status = tool.Wait(kToolSeconds);
  if (out) *out += tool.output;
  return status;
}

// RunTool with a bound of `seconds`, past which the tool is ended with SIGKILL. The
// bound is kept by timeout(1), so it holds even when the test itself is killed
// meanwhile. A tool so ended gives the status 137.
inline int RunToolWithin(int seconds, std::vector<std::string> args, std::string* out = nullptr) {
  args.insert(args.begin(), {"timeout", "-s", "KILL", std::to_string(seconds)});
  return RunTool(std::move(args), out);
}

// The bound of the X tools that wait on the display. `import` handed a window that has
// just gone (its program ended or crashed) does not fail: it falls back to asking for a
// window to be picked with the mouse, and grabs the whole display until then, which
// would stall every later test on that display. `xdotool windowfocus --sync` waits for
// a focus that never comes. The X server drops a client's grab when the client's
// connection closes.
inline constexpr int kXToolSeconds = 20;

// The first visible window of process `pid`, as xdotool names it, waiting up to
// `seconds` for one to appear; "" when none does.
inline std::string VisibleWindowOf(pid_t pid, int seconds) {
  std::string found;
  if (RunToolWithin(seconds, {"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid)}, &found) != 0) {
    return "";
  }
  return found.substr(0, found.find('\n'));
}

}  // namespace testsupport
