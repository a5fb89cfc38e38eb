// Debian's haproxy for a test or benchmark program: the shipped configuration of the
// score server's balancer with only its addresses changed (the front on a port of
// 127.0.0.1, the instances on theirs), run in the foreground with its output in a file.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace balancertest {

// The shipped configuration with the front on `front` and its servers, in order, on
// `instances` of 127.0.0.1, and its log on standard output (the program's log file),
// each line with its time; empty when the file does not have the lines to change.
inline std::string ShippedConfig(const std::string& path, int front, const std::vector<int>& instances) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  std::string config = all.str();
  // Replaces the line whose text (after its indentation) starts with `start`.
  auto replace = [&](const std::string& start, const std::string& line) {
    const std::size_t at = config.find("\n    " + start);
    if (at == std::string::npos) return false;
    const std::size_t end = config.find('\n', at + 1);
    config.replace(at + 1, end - at - 1, "    " + line);
    return true;
  };
  if (!replace("log /dev/log", "log stdout format iso local0")) return "";
  if (!replace("bind ", "bind 127.0.0.1:" + std::to_string(front))) return "";
  for (std::size_t i = 0; i < instances.size(); ++i) {
    const std::string name = "server scores" + std::to_string(i + 1) + " ";
    if (!replace(name, name + "127.0.0.1:" + std::to_string(instances[i]))) return "";
  }
  return config;
}

class Haproxy {
 public:
  // Writes `config` to `dir`/haproxy.cfg and starts haproxy on it, its output in
  // `dir`/haproxy.log.
  Haproxy(const std::string& dir, const std::string& config) : log_(dir + "/haproxy.log") {
    const std::string file = dir + "/haproxy.cfg";
    std::ofstream(file) << config;
    testsupport::ChildOptions options;
    options.searchPath = true;
    options.outputFile = log_;
    options.errorsToFile = true;
    process_.Start({"haproxy", "-db", "-f", file}, options);
  }

  bool Running() const { return process_.Alive(); }
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

 private:
  std::string log_;
  testsupport::ChildProcess process_;  // killed and reaped when this goes
};

}  // namespace balancertest
