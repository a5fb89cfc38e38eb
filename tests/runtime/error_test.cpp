// Runtime errors seen from outside: exit codes and the exact bytes on standard output
// and error of the error_probe child program, the debugger protocol on its standard
// input, and the reports of fatal signals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// One run of the probe with pipes on its three standard streams.
class Child {
 public:
  explicit Child(const char* mode) {
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    char* argv[] = {const_cast<char*>(ERROR_PROBE_PATH), const_cast<char*>(mode), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, ERROR_PROBE_PATH, &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
  }
  ~Child() {
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  void Send(const std::string& text) { EXPECT_EQ(write(in_, text.data(), text.size()), ssize_t(text.size())); }

  // Standard output up to and including the first line feed.
  std::string ReadLine() {
    std::string line;
    char c;
    while (read(out_, &c, 1) == 1) {
      line.push_back(c);
      if (c == '\n') break;
    }
    out += line;
    return line;
  }

  // Closes standard input, collects both outputs to their end and returns the exit code.
  int Finish() {
    close(in_);
    in_ = -1;
    std::string* sinks[] = {&out, &err};
    int* fds[] = {&out_, &err_};
    while (out_ >= 0 || err_ >= 0) {
      pollfd p[2];
      int n = 0;
      int which[2];
      for (int i = 0; i < 2; ++i) {
        if (*fds[i] >= 0) {
          p[n] = {*fds[i], POLLIN, 0};
          which[n++] = i;
        }
      }
      if (poll(p, n, 10000) <= 0) break;
      for (int k = 0; k < n; ++k) {
        if (!(p[k].revents & (POLLIN | POLLHUP))) continue;
        char buf[4096];
        const ssize_t got = read(p[k].fd, buf, sizeof buf);
        if (got > 0) {
          sinks[which[k]]->append(buf, size_t(got));
        } else {
          close(*fds[which[k]]);
          *fds[which[k]] = -1;
        }
      }
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

  std::string out, err;

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
};

constexpr int kExitedMinusOne = 255;
const std::string kMarker = "{{~~~~}}\n\n";

TEST(RuntimeError, EmptyMessageQuitsSilentlyWithCodeZero) {
  Child c("quit");
  EXPECT_EQ(c.Finish(), 0);
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(c.err, "");
}

TEST(RuntimeError, MessageWithoutDebuggerPrintsAndExitsMinusOne) {
  Child c("error");
  EXPECT_EQ(c.Finish(), kExitedMinusOne);
  EXPECT_EQ(c.out, "Lumo Runtime Error : x\n\n");
  EXPECT_EQ(c.err, kMarker);
}

TEST(RuntimeError, DebuggerCommandsTable) {
  struct Case {
    const char* what;
    const char* input;
    int code;
    const char* out;
    const char* err;
  };
  const std::string over_long = std::string(300, '?') + "\nq\n";
  const Case cases[] = {
      {"ignore then quit", "?\nq\n", 0, "Lumo Runtime Error : x\n\n", "{{~~~~}}\n\n"},
      {"continue repeats the error", "e\n", kExitedMinusOne, "Lumo Runtime Error : x\n\nLumo Runtime Error : x\n\n",
       "{{~~~~}}\n\n{{~~~~}}\n\n"},
      {"step commands too", "s\nl\nr\n", kExitedMinusOne, nullptr, nullptr},
      {"unknown command", "zz top\n", kExitedMinusOne, "Lumo Runtime Error : x\n\n????? zz top ?????", "{{~~~~}}\n\n"},
      {"line without line feed", "q", kExitedMinusOne, "Lumo Runtime Error : x\n\n", "{{~~~~}}\n\n"},
      {"over-long line", over_long.c_str(), kExitedMinusOne, nullptr, nullptr},
      {"address of nothing", "@0x1234\n@\n@0\nq\n", 0, nullptr, "{{~~~~}}\n\n\n\n\n"},
  };
  for (const Case& c : cases) {
    Child child("error");
    child.Send(c.input);
    EXPECT_EQ(child.Finish(), c.code) << c.what;
    if (c.out) {
      EXPECT_EQ(child.out, c.out) << c.what;
    }
    if (c.err) {
      EXPECT_EQ(child.err, c.err) << c.what;
    }
  }
}

TEST(RuntimeError, DebuggerShowsOnlyLiveCollectedObjects) {
  Child c("debug");
  std::string address = c.ReadLine();
  ASSERT_FALSE(address.empty());
  address.pop_back();
  const unsigned long long raw = std::stoull(address, nullptr, 16);
  char inside[32];
  std::snprintf(inside, sizeof inside, "%#llx", raw + 8);  // within the object, not its start
  c.Send("@" + address + "\n@" + inside + "\n@0x1234\n@" + address + "\nq\n");
  EXPECT_EQ(c.Finish(), 0);
  EXPECT_EQ(c.out, address + "\nLumo Runtime Error : debug\n\n");
  EXPECT_EQ(c.err, kMarker + "+Probe\n\n" + "\n" + "\n" + "+Probe\n\n");
}

TEST(RuntimeError, PrintWritesUtf8LinesAndStopsAtUnitZero) {
  Child c("print");
  EXPECT_EQ(c.Finish(), 0);
  EXPECT_EQ(c.out, "\xe2\x82\xac\na" "log\n");
}

TEST(RuntimeError, UncaughtExceptionHelper) {
  Child c("die");
  EXPECT_EQ(c.Finish(), kExitedMinusOne);
  EXPECT_EQ(c.out, "Lumo Runtime Error : Uncaught Lumo Exception\n");
}

TEST(RuntimeError, FatalSignalsBecomeRuntimeErrors) {
  struct Case {
    const char* mode;
    const char* message;
  };
  const Case cases[] = {
      {"segv", "Memory access violation"},
      {"segv-write", "Memory access violation"},
      {"overflow", "Memory access violation"},
      {"fpe", "Floating point exception"},
      {"ill", "Illegal instruction"},
  };
  for (const Case& c : cases) {
    Child child(c.mode);
    EXPECT_EQ(child.Finish(), kExitedMinusOne) << c.mode;
    EXPECT_EQ(child.out, std::string("Lumo Runtime Error : ") + c.message + "\n\n") << c.mode;
    EXPECT_EQ(child.err, kMarker) << c.mode;
  }
}

}  // namespace
