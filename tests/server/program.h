// The skarnel-scores program of the build, started with its output (standard output
// and error) in a pipe the test reads.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace servertest {

inline std::string ProgramPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "skarnel-scores").string();
}

// The program with its standard error (and output) in a pipe.
class Program {
 public:
  explicit Program(std::vector<std::string> args) {
    args.insert(args.begin(), ProgramPath());
    testsupport::ChildOptions options;
    options.captureOutput = true;
    options.captureErrors = true;
    process_.Start(std::move(args), options);
  }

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

  std::string output;

 private:
  testsupport::ChildProcess process_;
};

}  // namespace servertest
