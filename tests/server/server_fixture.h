// Test support for the score server: a clock the test moves, a scratch directory for
// the database, the server itself on an ephemeral port of 127.0.0.1 served from a
// thread of its own on either backend (an SQLite file, or a database of its own in the
// program's private PostgreSQL), a plain HTTP client over a real socket, and the
// payload of a submission built, scrambled and escaped as the game does.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "exchange/score_keyword.h"
#include "server/protocol.h"
#include "server/postgres_store.h"
#include "server/score_server.h"
#include "server/sqlite_store.h"
#include "server/submission_batcher.h"
#include "tests/support/postgres_cluster.h"

namespace servertest {

class ManualClock final : public scores::Clock {
 public:
  std::int64_t NowMs() override { return now.load(); }
  void Advance(std::int64_t ms) { now += ms; }
  std::atomic<std::int64_t> now{1'700'000'000'000};
};

class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/skarnel-scores-XXXXXX";
    if (mkdtemp(pattern)) path = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

struct Reply {
  int status = -1;  // -1: no status line (refused, closed, timed out)
  std::string head;
  std::string body;
  bool closed = false;  // the server closed the connection after the answer
  std::string raw;      // every byte received
};

// Sends `request` as raw bytes to 127.0.0.1:port and reads until the server closes
// (or `limit` passes).
inline Reply Exchange(int port, const std::string& request,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  Reply r;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return r;
  }
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string all;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[8192];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      r.closed = n == 0;
      break;
    }
    all.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  r.raw = all;
  const std::size_t end = all.find("\r\n\r\n");
  if (all.rfind("HTTP/1.", 0) == 0 && end != std::string::npos && all.size() > 12) {
    r.status = std::atoi(all.substr(9, 3).c_str());
    r.head = all.substr(0, end);
    r.body = all.substr(end + 4);
  }
  return r;
}

inline Reply Get(int port, const std::string& target, const char* version = "HTTP/1.0") {
  return Exchange(port, "GET " + target + " " + version + "\r\nHost: 127.0.0.1\r\n\r\n");
}

inline const std::string kKeyword = kDefaultScoreKeyword;

inline scores::Submission Player(const std::string& identity, const std::string& name) {
  scores::Submission s;
  s.identity = identity;
  s.name = (name + std::string(13, ' ')).substr(0, 13);
  s.game = scores::kGameNumber;
  s.version = 1;
  return s;
}

// Built, scrambled and escaped as the game does.
inline std::string WirePayload(const std::string& plain, const std::string& keyword = kKeyword) {
  return scores::Escape(scores::Scramble(scores::StepsFor(keyword, scores::kGameNumber), plain));
}
inline std::string SubmitTarget(const scores::Submission& s) {
  return "/Scores.php?Game=0518&Score=" + WirePayload(scores::BuildPayload(s));
}

// The answer split at "{".
inline std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '{') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}
// Name and score of rank k (0..4) on the board of game type t (1..17).
inline std::pair<std::string, std::string> Entry(const std::vector<std::string>& f, int t, int k) {
  const std::size_t i = static_cast<std::size_t>(1 + 22 * (t - 1) + 4 * k);
  if (i + 2 >= f.size()) return {"<missing>", "<missing>"};
  return {f[i + 1], f[i + 2]};
}

// The program's PostgreSQL: prepared before the first test, started by the first test
// that needs it (a run of SQLite cases alone never starts it), removed after the last
// test; the cluster's guardian removes it also when the program dies. A program that
// uses it registers the environment (see PostgresEnvironment::Register).
class PostgresEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string error;
    auto cluster = std::make_unique<pgtest::PostgresCluster>();
    ASSERT_TRUE(cluster->Prepare(&error)) << error;
    Cluster() = std::move(cluster);
  }
  void TearDown() override { Cluster().reset(); }

  // The running cluster, started on first use; null (with a failure recorded) when it
  // cannot start.
  static pgtest::PostgresCluster* Running() {
    std::string error;
    if (!Cluster() || !Cluster()->Create(&error)) {
      ADD_FAILURE() << "the private PostgreSQL did not start: " << error;
      return nullptr;
    }
    return Cluster().get();
  }

  static std::unique_ptr<pgtest::PostgresCluster>& Cluster() {
    static std::unique_ptr<pgtest::PostgresCluster> cluster;
    return cluster;
  }
  // A fresh database of the cluster for one test, as a URI; empty (with a failure
  // recorded) when there is no cluster.
  static std::string NewDatabase() {
    static int counter = 0;
    pgtest::PostgresCluster* cluster = Running();
    if (!cluster) return {};
    const std::string name = "scores_" + std::to_string(++counter);
    std::string error;
    if (!cluster->CreateDatabase(name, &error)) {
      ADD_FAILURE() << error;
      return {};
    }
    return cluster->Uri(name);
  }
  static bool Register() {
    ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);
    return true;
  }
};

enum class Backend { kSqlite, kPostgres };
inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::kSqlite ? "Sqlite" : "Postgres";
}

// Opens the store of `backend` at `database` (a file path or a URI).
inline std::unique_ptr<scores::ScoreStore> OpenStore(Backend backend, const std::string& database, int connections,
                                                     std::string* error) {
  if (backend == Backend::kPostgres) return scores::PostgresStore::Open(database, connections, error);
  return scores::SqliteStore::Open(database, error);
}

// One server on its own store, served from a thread of its own.
class RunningServer {
 public:
  RunningServer(scores::ScoreStore& store, scores::Clock& clock, scores::ServerOptions options) {
    std::string error;
    options.port = 0;
    options.log = nullptr;
    server_ = std::make_unique<scores::ScoreServer>(store, clock, options);
    if (!server_->Bind(&error)) {
      ADD_FAILURE() << error;
      return;
    }
    thread_ = std::thread([this] { server_->Run(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->Running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(server_->Running());
  }
  ~RunningServer() {
    server_->Stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return server_->Port(); }

 private:
  std::unique_ptr<scores::ScoreServer> server_;
  std::thread thread_;
};

// The server on its database (a file in a scratch directory, or a database of its own
// in the private PostgreSQL); Restart stops it, closes the database and opens both
// again.
class ServerTest : public ::testing::Test {
 protected:
  ServerTest() { options_.rateLimitPerMinute = 0; }  // the rate limit's own test sets one
  void SetUp() override {
    if (backend() == Backend::kPostgres) {
      database_ = PostgresEnvironment::NewDatabase();
      ASSERT_FALSE(database_.empty());
    } else {
      database_ = dir_.path + "/scores.db";
    }
    Start();
  }
  void TearDown() override { Stop(); }
  virtual Backend backend() const { return Backend::kSqlite; }

  void Start() {
    std::string error;
    store_ = OpenStore(backend(), database_, options_.workers, &error);
    ASSERT_TRUE(store_) << error;
    options_.port = 0;
    options_.keyword = kKeyword;
    options_.log = nullptr;
    server_ = std::make_unique<scores::ScoreServer>(*store_, clock_, options_);
    ASSERT_TRUE(server_->Bind(&error)) << error;
    thread_ = std::thread([this] { server_->Run(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->Running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(server_->Running());
  }
  void Stop() {
    if (!server_) return;
    server_->Stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
    store_.reset();
  }
  void Restart() {
    Stop();
    Start();
  }
  const std::string& Database() const { return database_; }
  int port() const { return server_->Port(); }

  std::string Json() { return Get(port(), "/scores.json").body; }

  ScratchDir dir_;
  std::string database_;
  ManualClock clock_;
  scores::ServerOptions options_;
  std::unique_ptr<scores::ScoreStore> store_;
  std::unique_ptr<scores::ScoreServer> server_;
  std::thread thread_;
};

// The same cases on every backend.
class BackendTest : public ServerTest, public ::testing::WithParamInterface<Backend> {
 protected:
  Backend backend() const override { return GetParam(); }
};

}  // namespace servertest
