// The skarnel-scores program of the build, started with its output (standard output
// and error) in a scratch file the test reads.
#pragma once

#include <stdlib.h>  // mkstemp
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace servertest {

inline std::string ProgramPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "skarnel-scores").string();
}

// The program with its standard output and error in a file of its own, read by the
// waits: a server logs a line per request for as long as it runs, and into a pipe
// read only during the waits it would block once the pipe is full.
class Program {
 public:
  explicit Program(std::vector<std::string> args) {
    args.insert(args.begin(), ProgramPath());
    std::string pattern = (std::filesystem::temp_directory_path() / "skarnel-scores-log-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
      ::close(fd);
      log_ = pattern;
    }
    testsupport::ChildOptions options;
    options.outputFile = log_;
    options.errorsToFile = true;
    if (log_.empty()) options.captureOutput = options.captureErrors = true;
    process_.Start(std::move(args), options);
  }
  ~Program() {
    process_.Stop(SIGKILL);
    if (!log_.empty()) ::unlink(log_.c_str());
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Reads output until it contains `what` or the deadline passes.
  bool WaitFor(const std::string& what, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const bool found = process_.WaitForText(what, static_cast<double>(limit.count()));
    output = process_.output;
    return found;
  }
  // The exit code once the program ends (-1 when killed or on timeout).
  int Wait() {
    constexpr double kExitSeconds = 60;  // generous: a sanitizer build on a loaded machine
    const int status = process_.Wait(kExitSeconds);
    output = process_.output;
    return status;
  }
  void Signal(int sig) { process_.Signal(sig); }
  pid_t Pid() const { return process_.pid(); }
  // Its log so far.
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  std::string output;

 private:
  std::string log_;
  testsupport::ChildProcess process_;
};

}  // namespace servertest
