// Debian's haproxy for a test or benchmark program: the shipped configuration of the
// score server's balancer with only its addresses changed (the front on a port of
// 127.0.0.1, the instances on theirs), run in the foreground with its output in a file.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace balancertest {

// The shipped configuration with the front on `front` and its servers, in order, on
// `instances` of 127.0.0.1, and its log on standard output (the program's log file);
// empty when the file does not have the lines to change.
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
  if (!replace("log /dev/log", "log stdout format raw local0")) return "";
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args = {"haproxy", "-db", "-f", file};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Haproxy() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Haproxy(const Haproxy&) = delete;
  Haproxy& operator=(const Haproxy&) = delete;

  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

 private:
  std::string log_;
  pid_t pid_ = -1;
};

}  // namespace balancertest
