// The skarnel-scores program itself: --help and --version, a refused flag, a run that
// logs one line per request (without the payload) and stops cleanly on SIGINT and on
// SIGTERM, and a PostgreSQL URI as the database, whose password it never prints.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "server_fixture.h"

extern char** environ;

namespace {

using namespace servertest;

std::string ProgramPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "skarnel-scores").string();
}

// The program with its standard error (and output) in a pipe.
class Program {
 public:
  explicit Program(std::vector<std::string> args) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    args.insert(args.begin(), ProgramPath());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Program() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  // Reads output until it contains `what` or the deadline passes.
  bool WaitFor(const std::string& what, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (output.find(what) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[4096];
      const ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) return output.find(what) != std::string::npos;
      output.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
  // The exit code once the program ends (-1 when killed or on timeout).
  int Wait() {
    WaitFor("\x01never", std::chrono::seconds(10));  // drains the output to its end
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Signal(int sig) { ::kill(pid_, sig); }

  std::string output;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

TEST(ProgramTest, HelpVersionAndBadFlags) {
  {
    Program p({"--help"});
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_NE(p.output.find("--listen ADDRESS:PORT"), std::string::npos);
  }
  {
    Program p({"--version"});
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_EQ(p.output.rfind("skarnel-scores ", 0), 0u);
  }
  {
    Program p({"--listen", "nowhere"});
    EXPECT_NE(p.Wait(), 0);
    EXPECT_NE(p.output.find("--listen expects ADDRESS:PORT"), std::string::npos);
  }
}

TEST(ProgramTest, ServesLogsAndStopsCleanlyOnEitherSignal) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    ScratchDir dir;
    const std::string db = dir.path + "/scores.db";
    Program p({"--listen", "127.0.0.1:0", "--database", db});
    ASSERT_TRUE(p.WaitFor("listening on 127.0.0.1:")) << p.output;
    ASSERT_TRUE(p.WaitFor(", database"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(p.output, m, std::regex("listening on 127\\.0\\.0\\.1:(\\d+)")));
    const int port = std::stoi(m[1]);

    scores::Submission s = Player("20240309140507123", "Ada");
    s.scores[0] = {42, 1};
    const std::string target = SubmitTarget(s);
    ASSERT_EQ(Get(port, target).status, 200);
    ASSERT_EQ(Get(port, "/Scores.php?Game=0518&Score=nonsense").status, 400);
    ASSERT_TRUE(p.WaitFor("GET /Scores.php 400"));
    EXPECT_TRUE(std::regex_search(p.output, std::regex("skarnel-scores: GET /Scores\\.php 200 [0-9.]+ms 127\\.0\\.0\\.1\n")))
        << p.output;
    EXPECT_EQ(p.output.find(target.substr(30, 40)), std::string::npos);  // no payload in the log
    EXPECT_EQ(p.output.find("nonsense"), std::string::npos);

    p.Signal(sig);
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_NE(p.output.find("stopped"), std::string::npos) << p.output;

    // Everything was committed and the database closed: a fresh open sees the score.
    std::string error;
    auto store = scores::SqliteStore::Open(db, &error);
    ASSERT_TRUE(store) << error;
    scores::Boards boards;
    ASSERT_TRUE(store->ReadBoards(scores::kGameNumber, &boards));
    ASSERT_EQ(boards[0].top.size(), 1u);
    EXPECT_EQ(boards[0].top[0].score, 42);
  }
}

TEST(ProgramTest, APostgresUriSelectsPostgresAndThePasswordIsNeverShown) {
  const std::string uri = PostgresEnvironment::NewDatabase();
  ASSERT_FALSE(uri.empty());
  // The private cluster trusts its role, so any password gets in.
  const std::string withPassword = std::regex_replace(uri, std::regex("://skarnel@"), "://skarnel:Secret-Pw-2@");
  {
    Program p({"--listen", "127.0.0.1:0", "--database", withPassword});
    ASSERT_TRUE(p.WaitFor(", database ")) << p.output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(p.output, m, std::regex("listening on 127\\.0\\.0\\.1:(\\d+)")));
    const int port = std::stoi(m[1]);
    scores::Submission s = Player("20240309140507123", "Ada");
    s.scores[0] = {42, 1};
    ASSERT_EQ(Get(port, SubmitTarget(s)).status, 200);
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_NE(p.output.find("skarnel:***@"), std::string::npos) << p.output;
    EXPECT_EQ(p.output.find("Secret-Pw-2"), std::string::npos) << p.output;
  }
  // The score is in PostgreSQL (and no SQLite file was made in its place).
  std::string error;
  auto store = scores::PostgresStore::Open(uri, 1, &error);
  ASSERT_TRUE(store) << error;
  scores::Boards boards;
  ASSERT_TRUE(store->ReadBoards(scores::kGameNumber, &boards));
  ASSERT_EQ(boards[0].top.size(), 1u);
  EXPECT_EQ(boards[0].top[0].score, 42);
  EXPECT_FALSE(std::filesystem::exists(withPassword));

  // A database that cannot be reached: a clear error, without the password.
  Program refused({"--listen", "127.0.0.1:0", "--database",
                   "postgresql://skarnel:Secret-Pw-2@127.0.0.1:1/scores?password=Secret-Pw-2"});
  EXPECT_EQ(refused.Wait(), 1);
  EXPECT_NE(refused.output.find("cannot open the database postgresql://skarnel:***@127.0.0.1:1/scores?password=***"),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(refused.output.find("Secret-Pw-2"), std::string::npos) << refused.output;
}

}  // namespace
