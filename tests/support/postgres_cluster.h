// A private PostgreSQL for one test or benchmark program: initdb into a scratch
// directory, the server listening on a socket in a directory of its own and on no TCP
// port at all (a free port picked first and bound by the server later could be taken
// by another program in between), trust authentication for a role of the cluster's
// own, nothing shared with a server the machine may run. As root, the cluster runs as the unprivileged system user
// skarnel-test (created when missing), since the database server refuses root.
//
// Clean-up does not depend on the program ending well: a guardian process, forked
// when the cluster is made, waits on a pipe whose other end only this process holds;
// when the pipe closes (Destroy, exit, a crash, SIGKILL) the guardian stops the server
// at once and removes the directory.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>  // creating the databases of the tests

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace pgtest {

inline constexpr const char kClusterUser[] = "skarnel-test";  // the system user, as root
inline constexpr const char kRole[] = "skarnel";              // the cluster's superuser
// The number in the socket's name: the directory is the cluster's own, so any will do.
inline constexpr int kSocketPort = 5432;

class PostgresCluster {
 public:
  PostgresCluster() = default;
  ~PostgresCluster() { Destroy(); }
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // The scratch directory and the guardian, without a server yet; cheap, and to be
  // called while the program has one thread (the guardian is forked).
  bool Prepare(std::string* error) {
    if (!dir_.empty()) return true;
    bin_ = FindBinaries();
    if (bin_.empty()) return Fail(error, "no PostgreSQL server binaries (scripts/install-deps.sh installs them)");
    char pattern[] = "/tmp/skarnel-pg-XXXXXX";
    if (!mkdtemp(pattern)) return Fail(error, "cannot make a scratch directory");
    dir_ = pattern;
    if (!StartGuardian()) return Fail(error, "cannot start the clean-up guardian");
    std::filesystem::create_directory(dir_ + "/sock");
    if (::geteuid() == 0) {
      if (!EnsureUser()) return Fail(error, std::string("cannot create the system user ") + kClusterUser);
      const passwd* pw = ::getpwnam(kClusterUser);
      if (!pw || ::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0 ||
          ::chown((dir_ + "/sock").c_str(), pw->pw_uid, pw->pw_gid) != 0) {
        return Fail(error, "cannot hand the scratch directory over");
      }
    }
    return true;
  }

  // Makes and starts the cluster (once); false with `error` set when that fails.
  // `durable` keeps the server's syncs (benchmarks); tests run without them.
  bool Create(std::string* error, bool durable = false) {
    if (port_ > 0) return true;
    durable_ = durable;
    if (!Prepare(error)) return false;
    if (Run({bin_ + "/initdb", "-D", DataDir(), "-U", kRole, "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync"},
            dir_ + "/initdb.log") != 0) {
      return Fail(error, "initdb failed, see " + dir_ + "/initdb.log");
    }
    port_ = kSocketPort;
    if (!Start()) return Fail(error, "the database server did not start: " + Log());
    return true;
  }

  // Starts the server again after Stop, on the same socket and data.
  bool Start() {
    std::string options = "-p " + std::to_string(port_) + " -k " + dir_ + "/sock -c listen_addresses=''" +
                          " -c max_connections=200 -c shared_buffers=32MB";
    if (!durable_) options += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    return Run({bin_ + "/pg_ctl", "-D", DataDir(), "-l", dir_ + "/server.log", "-w", "-t", "60", "-o", options,
                "start"}) == 0;
  }
  // Stops the server (its clients see their connections end), keeping the data.
  bool Stop() { return Run({bin_ + "/pg_ctl", "-D", DataDir(), "-m", "fast", "-w", "-t", "60", "stop"}) == 0; }

  // Stops the server and removes everything; also what the guardian does on its own
  // when this process ends without calling it.
  void Destroy() {
    if (guardPipe_ >= 0) {
      ::close(guardPipe_);
      guardPipe_ = -1;
      ::waitpid(guardian_, nullptr, 0);
    }
  }

  int port() const { return port_; }
  // The socket directory as a URI names it: "postgresql://skarnel@/DB?host=DIR&port=N".
  std::string Uri(const std::string& database) const {
    return "postgresql://" + std::string(kRole) + "@/" + database + "?host=" + dir_ + "/sock&port=" +
           std::to_string(port_);
  }
  // A fresh, empty database of the cluster.
  bool CreateDatabase(const std::string& name, std::string* error) {
    PGconn* c = PQconnectdb(Uri("postgres").c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
      // The name is the caller's constant, not data from outside.
      PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
      ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
    }
    if (!ok) *error = PQerrorMessage(c);
    PQfinish(c);
    return ok;
  }
  std::string Log() const {
    std::string text;
    if (FILE* f = std::fopen((dir_ + "/server.log").c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
    }
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
  }

 private:
  std::string DataDir() const { return dir_ + "/data"; }

  bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
  }

  static std::string FindBinaries() {
    for (const char* v : {"15", "16", "17", "14", "13"}) {
      const std::string bin = std::string("/usr/lib/postgresql/") + v + "/bin";
      if (::access((bin + "/pg_ctl").c_str(), X_OK) == 0) return bin;
    }
    return {};
  }

  static const char* RunUser() { return ::access("/usr/sbin/runuser", X_OK) == 0 ? "/usr/sbin/runuser" : "/sbin/runuser"; }

  static bool EnsureUser() {
    if (::getpwnam(kClusterUser)) return true;
    // Another test program may create it at the same moment; either way it exists then.
    Spawn({"/usr/sbin/useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", kClusterUser}, "/dev/null");
    return ::getpwnam(kClusterUser) != nullptr;
  }

  // Runs a command of the cluster (as the system user when root); its exit status.
  int Run(std::vector<std::string> args, const std::string& output = "/dev/null") const {
    if (::geteuid() == 0) args.insert(args.begin(), {RunUser(), "-u", kClusterUser, "--"});
    return Spawn(args, output);
  }

  static int Spawn(std::vector<std::string> args, const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Forked while the program has one thread (before any test runs), so the child may
  // go on to spawn and remove files.
  bool StartGuardian() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    guardian_ = ::fork();
    if (guardian_ < 0) return false;
    if (guardian_ == 0) {
      ::close(fds[1]);
      // A Ctrl-C reaches the whole process group; the clean-up must still run.
      ::signal(SIGINT, SIG_IGN);
      ::signal(SIGTERM, SIG_IGN);
      ::signal(SIGHUP, SIG_IGN);
      char byte;
      while (::read(fds[0], &byte, 1) != 0 && errno == EINTR) {
      }
      if (!bin_.empty() && std::filesystem::exists(DataDir() + "/postmaster.pid")) {
        Run({bin_ + "/pg_ctl", "-D", DataDir(), "-m", "immediate", "-w", "stop"});
      }
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
      ::_exit(0);
    }
    ::close(fds[0]);
    guardPipe_ = fds[1];
    return true;
  }

  bool durable_ = false;
  std::string bin_;
  std::string dir_;
  int port_ = -1;
  pid_t guardian_ = -1;
  int guardPipe_ = -1;  // the write end; closing it sets the guardian off
};

}  // namespace pgtest
