// The operator's commands against a running skarnel-scores program: a backup taken
// while clients submit is whole and holds every acknowledged score, and
// remove-player takes a player off the boards of a server that keeps running (on
// SQLite and on PostgreSQL), with its identity checked before any query.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "program.h"
#include "server_fixture.h"
#include "tests/support/log_text.h"

namespace {

using namespace servertest;
using scores::Submission;

// The server program on `database`, with its port; port() is -1 when it did not start.
class ServerProgram {
 public:
  explicit ServerProgram(const std::string& database)
      : program_({"--listen", "127.0.0.1:0", "--database", database, "--rate-limit", "0"}) {
    if (program_.WaitFor("listening on 127.0.0.1:") && program_.WaitFor(", database")) {
      port_ = testsupport::NumberAfter(program_.output, "listening on 127.0.0.1:");
    }
  }
  int port() const { return port_; }
  const std::string& output() const { return program_.output; }

 private:
  Program program_;
  int port_ = -1;
};

std::string Identity(int n) {
  char identity[32];  // 17 digits while n stays under 10^9
  std::snprintf(identity, sizeof identity, "20240309%09d", n);
  return identity;
}

TEST(BackupCommandTest, ACopyTakenWhileClientsSubmitHoldsEveryAcknowledgedScore) {
  constexpr int kClients = 16;
  constexpr int kBeforeBackup = 200;  // acknowledged submissions before the backup starts
  ScratchDir dir;
  const std::string db = dir.path + "/scores.db", copy = dir.path + "/copy.db";
  ServerProgram server(db);
  ASSERT_GT(server.port(), 0) << server.output();

  // Each client raises its own player's score; `acked` holds each player's highest
  // score answered with 200, and `snapshot` what it held when the backup started.
  std::mutex mutex;
  std::map<std::string, int> acked, snapshot;
  std::atomic<int> total{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      const std::string identity = Identity(c);
      for (int score = 1; !stop; ++score) {
        Submission s = Player(identity, "client " + std::to_string(c));
        s.scores[0] = {score, 1};
        if (Get(server.port(), SubmitTarget(s)).status != 200) continue;
        std::lock_guard<std::mutex> lock(mutex);
        acked[identity] = score;
        ++total;
      }
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (total < kBeforeBackup && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    snapshot = acked;
  }
  Program backup({"backup", "--database", db, copy});
  const int status = backup.Wait();
  const int atEnd = total;
  stop = true;
  for (std::thread& t : clients) t.join();
  ASSERT_EQ(status, 0) << backup.output;
  EXPECT_NE(backup.output.find("copied"), std::string::npos) << backup.output;
  EXPECT_GE(static_cast<int>(snapshot.size()), kClients / 2);
  EXPECT_GT(atEnd, kBeforeBackup);  // the clients were still submitting during the copy

  sqlite3* c = nullptr;
  ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &c, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(c, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_prepare_v2(c, "SELECT best FROM scores WHERE identity = ?1 AND type = 1", -1, &st, nullptr),
            SQLITE_OK);
  for (const auto& [identity, score] : snapshot) {
    sqlite3_bind_text(st, 1, identity.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << identity << " is missing from the copy";
    EXPECT_GE(sqlite3_column_int64(st, 0), score) << identity;
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(c);
}

TEST(BackupCommandTest, RefusesPostgresAndMissingDatabases) {
  ScratchDir dir;
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"backup", "--database", "postgresql://u:secret@127.0.0.1:1/scores", dir.path + "/copy.db"}, "pg_dump"},
      {{"backup", "--database", dir.path + "/none.db", dir.path + "/copy.db"}, "cannot open"},
      {{"backup", "--database", dir.path + "/none.db"}, "missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Program p(c.args);
    EXPECT_NE(p.Wait(), 0);
    EXPECT_NE(p.output.find(c.says), std::string::npos) << p.output;
    EXPECT_EQ(p.output.find("secret"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path + "/copy.db"));
  EXPECT_FALSE(std::filesystem::exists(dir.path + "/none.db"));
}

// remove-player against a server that keeps running on `database`: its next answers,
// the page's data and a submission's, no longer show the player, and the counts drop.
void RemoveWhileServing(const std::string& database, std::chrono::milliseconds within) {
  ServerProgram server(database);
  ASSERT_GT(server.port(), 0) << server.output();
  const std::string cheat = Identity(1), honest = Identity(2);
  Submission s = Player(cheat, "Cheater");
  s.scores[0] = {999999, 1};
  s.scores[4] = {5000, 2};
  ASSERT_EQ(Get(server.port(), SubmitTarget(s)).status, 200);
  Submission h = Player(honest, "Honest");
  h.scores[0] = {100, 1};
  ASSERT_EQ(Get(server.port(), SubmitTarget(h)).status, 200);
  ASSERT_NE(Get(server.port(), "/scores.json").body.find("Cheater"), std::string::npos);

  for (const char* bad : {"2024030914050712", "2024130914050712x", "20241309140507123", "1 OR 1=1"}) {
    Program p({"remove-player", "--database", database, bad});
    EXPECT_NE(p.Wait(), 0) << bad;
    EXPECT_NE(p.output.find("not a player identity"), std::string::npos) << p.output;
  }
  Program remove({"remove-player", "--database", database, cheat});
  ASSERT_EQ(remove.Wait(), 0) << remove.output;
  EXPECT_NE(remove.output.find("removed: game 518, type 1 (Ea5y), score 999999, name \"Cheater\""), std::string::npos)
      << remove.output;
  EXPECT_NE(remove.output.find("removed: game 518, type 5 (Survive), score 5000, name \"Cheater\""), std::string::npos)
      << remove.output;
  EXPECT_NE(remove.output.find("2 rows of player " + cheat), std::string::npos) << remove.output;

  // The page's data, then a submission's answer.
  std::string json;
  const auto deadline = std::chrono::steady_clock::now() + within;
  do {
    json = Get(server.port(), "/scores.json").body;
  } while (json.find("Cheater") != std::string::npos && std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(json.find("Cheater"), std::string::npos) << json;
  h.scores[0] = {200, 1};
  const Reply answer = Get(server.port(), SubmitTarget(h));
  ASSERT_EQ(answer.status, 200);
  const std::vector<std::string> f = Fields(answer.body);
  EXPECT_EQ(Entry(f, 1, 0), std::make_pair(std::string("Honest       "), std::string("200")));
  EXPECT_EQ(Entry(f, 1, 1).first, "");
  EXPECT_EQ(f[21], "1");           // one player left on the first board
  EXPECT_EQ(f[4 * 22 + 21], "0");  // none on the fifth

  // Removing again finds nothing and still succeeds.
  Program again({"remove-player", "--database", database, cheat});
  EXPECT_EQ(again.Wait(), 0);
  EXPECT_NE(again.output.find("0 rows of player"), std::string::npos) << again.output;
}

TEST(RemovePlayerCommandTest, TakesThePlayerOffARunningServerOnSqlite) {
  ScratchDir dir;
  // From the very next answer: the server's freshness check sees the other commit.
  RemoveWhileServing(dir.path + "/scores.db", std::chrono::milliseconds(0));
}

TEST(RemovePlayerCommandTest, TakesThePlayerOffARunningServerOnPostgres) {
  const std::string uri = PostgresEnvironment::NewDatabase();
  ASSERT_FALSE(uri.empty());
  RemoveWhileServing(uri, std::chrono::seconds(2));
}

}  // namespace
