// Several score servers on one PostgreSQL, as behind a load balancer: what one takes
// the others show, concurrent rising and falling scores of the same players keep the
// true maximum, instances starting together migrate once, and the database going away
// gives 503 (never a 200 for a score that was not stored) until it is back, when the
// servers recover without a restart. Also: the password stays out of every text, and
// the program selects PostgreSQL by a URI.
#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "program.h"
#include "server_fixture.h"

namespace {

using namespace servertest;
using scores::ScoreStore;
using scores::Submission;

// Instances of the server, each with its own store (its own connection pool) on one
// database.
class Instances {
 public:
  Instances(const std::string& uri, int count, scores::Clock& clock) {
    scores::ServerOptions options;
    options.keyword = kKeyword;
    options.rateLimitPerMinute = 0;
    for (int i = 0; i < count; ++i) {
      std::string error;
      stores_.push_back(scores::PostgresStore::Open(uri, options.workers, &error));
      if (!stores_.back()) {
        ADD_FAILURE() << error;
        return;
      }
      servers_.push_back(std::make_unique<RunningServer>(*stores_.back(), clock, options));
    }
  }
  bool ok() const { return !servers_.empty() && servers_.size() == stores_.size(); }
  int port(int i) const { return servers_[static_cast<std::size_t>(i)]->port(); }
  scores::ScoreStore& store(int i) { return *stores_[static_cast<std::size_t>(i)]; }

 private:
  std::vector<std::unique_ptr<scores::PostgresStore>> stores_;  // outlive their servers
  std::vector<std::unique_ptr<RunningServer>> servers_;
};

class PostgresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uri_ = PostgresEnvironment::NewDatabase();
    ASSERT_FALSE(uri_.empty());
  }
  // The identities stored for one game type, read with a plain connection.
  std::map<std::string, long long> StoredBests(int type) {
    std::map<std::string, long long> out;
    PGconn* c = PQconnectdb(uri_.c_str());
    const std::string sql = "SELECT identity, best FROM scores WHERE type = " + std::to_string(type);
    PGresult* r = PQexec(c, sql.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
    for (int i = 0; i < PQntuples(r); ++i) out[PQgetvalue(r, i, 0)] = std::atoll(PQgetvalue(r, i, 1));
    PQclear(r);
    PQfinish(c);
    return out;
  }

  // Runs `sql` on a plain connection of the test's own; the first column of each row.
  std::vector<std::string> Sql(const std::string& sql) {
    std::vector<std::string> out;
    PGconn* c = PQconnectdb(uri_.c_str());
    PGresult* r = PQexec(c, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    EXPECT_TRUE(status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) << sql << ": " << PQerrorMessage(c);
    for (int i = 0; i < PQntuples(r); ++i) out.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    PQfinish(c);
    return out;
  }
  // The server processes of the stores' connection pools (not their watchers).
  std::set<std::string> PoolBackends() {
    const std::vector<std::string> pids = Sql(
        "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND application_name = 'skarnel-scores'");
    return {pids.begin(), pids.end()};
  }
  // Polls `store`'s boards until `holds` is true of them, or the deadline passes.
  template <class Holds>
  bool EventuallyShows(scores::ScoreStore& store, Holds holds) {
    const auto deadline = std::chrono::steady_clock::now() + kShowsWithin;
    while (std::chrono::steady_clock::now() < deadline) {
      const scores::ScoreStore::Snapshot boards = store.CurrentBoards(scores::kGameNumber);
      if (boards && holds(*boards)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // A change shows within about a quarter of a second; the deadline is generous for a
  // loaded machine and the sanitizer build.
  static constexpr std::chrono::seconds kShowsWithin{10};

  std::string uri_;
  ManualClock clock_;
};

// The best score of `identity` on the board of game type 1, or -1.
long long BestOf(const scores::Boards& boards, const std::string& identity) {
  for (const scores::BoardEntry& e : boards[0].top) {
    if (e.identity == identity) return e.score;
  }
  return -1;
}

TEST_F(PostgresTest, ASubmissionThroughOneInstanceShowsInTheOthers) {
  Instances servers(uri_, 2, clock_);
  ASSERT_TRUE(servers.ok());
  Submission ada = Player("20240309140507123", "Ada at one");
  ada.scores[0] = {1234, 7};
  ASSERT_EQ(Get(servers.port(0), SubmitTarget(ada)).status, 200);

  Submission bob = Player("20240309140507124", "Bob at two");
  bob.scores[0] = {999, 1};
  const Reply r = Get(servers.port(1), SubmitTarget(bob));
  ASSERT_EQ(r.status, 200) << r.body;
  const std::vector<std::string> f = Fields(r.body);
  EXPECT_EQ(Entry(f, 1, 0), std::make_pair(ada.name, std::string("1234")));
  EXPECT_EQ(Entry(f, 1, 1), std::make_pair(bob.name, std::string("999")));
  EXPECT_EQ(f[21], "2");
  const std::string page = Get(servers.port(1), "/").body;
  EXPECT_NE(page.find("Ada at one"), std::string::npos);
  EXPECT_NE(page.find("1234"), std::string::npos);
  // And the way back: the first instance, which keeps its boards in memory, shows the
  // second's player within the second that instances promise each other.
  constexpr auto kOtherInstanceShowsWithin = std::chrono::seconds(1);
  const auto by = std::chrono::steady_clock::now() + kOtherInstanceShowsWithin;
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() < by) {
    shown = Get(servers.port(0), "/scores.json").body.find("Bob at two") != std::string::npos;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(shown) << "the first instance did not show the second's submission within a second";
}

TEST_F(PostgresTest, FourInstancesUnderConcurrentSubmissionsKeepTheTrueMaximum) {
  constexpr int kInstances = 4, kClientsEach = 16, kRounds = 6, kPlayers = 5;
  constexpr int kTotal = kInstances * kClientsEach * kRounds;  // 384, coprime to 37
  Instances servers(uri_, kInstances, clock_);
  ASSERT_TRUE(servers.ok());
  // Submission k carries value v = 37k mod kTotal: every value once, in a scattered
  // order, so each player's scores rise and fall. Type 1 scores rise with v, type 2
  // scores fall with it; the second value is v on both.
  auto valueOf = [](int k) { return (k * 37) % kTotal; };
  auto identityOf = [](int player) { return "2024030914050" + std::to_string(7000 + player); };
  std::atomic<int> ok{0};
  std::vector<std::string> failures;
  std::mutex failuresMutex;
  std::vector<std::thread> clients;
  for (int c = 0; c < kInstances * kClientsEach; ++c) {
    clients.emplace_back([&, c] {
      const int port = servers.port(c % kInstances);
      for (int round = 0; round < kRounds; ++round) {
        const int k = c * kRounds + round;
        const int v = valueOf(k);
        Submission s = Player(identityOf(k % kPlayers), "player " + std::to_string(k % kPlayers));
        s.scores[0] = {1000 + v, v};
        s.scores[1] = {5000 - v, v};
        const Reply r = Get(port, SubmitTarget(s));
        if (r.status == 200) {
          ++ok;
        } else {
          std::lock_guard<std::mutex> lock(failuresMutex);
          failures.push_back(std::to_string(r.status) + " " + r.body);
        }
      }
    });
  }
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(ok, kTotal);
  if (!failures.empty()) {
    std::string why;
    for (int i = 0; i < kInstances; ++i) why += "\n  instance " + std::to_string(i) + ": " + servers.store(i).LastError();
    ADD_FAILURE() << failures.size() << " failed, the first with " << failures.front() << why;
  }

  std::map<std::string, int> highest, lowest;  // the true extremes of v per player
  for (int k = 0; k < kTotal; ++k) {
    const std::string id = identityOf(k % kPlayers);
    const int v = valueOf(k);
    highest[id] = highest.count(id) ? std::max(highest[id], v) : v;
    lowest[id] = lowest.count(id) ? std::min(lowest[id], v) : v;
  }
  // An instance's boards in memory follow the others' last writes within a moment.
  auto holdsTheTrueMaximum = [&](const scores::Boards& boards) {
    for (int t = 0; t < 2; ++t) {
      const scores::Board& b = boards[static_cast<std::size_t>(t)];
      if (b.players != kPlayers || b.top.size() != static_cast<std::size_t>(kPlayers)) return false;
      for (const scores::BoardEntry& e : b.top) {
        const int v = t == 0 ? highest[e.identity] : lowest[e.identity];
        if (e.score != (t == 0 ? 1000 + v : 5000 - v) || e.second != v) return false;
      }
    }
    return true;
  };
  EventuallyShows(servers.store(2), holdsTheTrueMaximum);
  scores::Boards boards;
  ASSERT_TRUE(servers.store(2).ReadBoards(scores::kGameNumber, &boards));
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(t + 1);
    const scores::Board& b = boards[static_cast<std::size_t>(t)];
    EXPECT_EQ(b.players, kPlayers);
    ASSERT_EQ(b.top.size(), static_cast<std::size_t>(kPlayers));
    for (const scores::BoardEntry& e : b.top) {
      const int v = t == 0 ? highest[e.identity] : lowest[e.identity];
      EXPECT_EQ(e.score, t == 0 ? 1000 + v : 5000 - v) << e.identity;
      EXPECT_EQ(e.second, v) << e.identity;
    }
  }
}

TEST_F(PostgresTest, InstancesStartingTogetherMigrateOnce) {
  constexpr int kStarting = 6;
  std::vector<std::unique_ptr<scores::PostgresStore>> stores(kStarting);
  std::vector<std::string> errors(kStarting);
  std::vector<std::thread> threads;
  for (int i = 0; i < kStarting; ++i) {
    threads.emplace_back([&, i] { stores[i] = scores::PostgresStore::Open(uri_, 2, &errors[i]); });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kStarting; ++i) {
    ASSERT_TRUE(stores[i]) << errors[i];
    EXPECT_EQ(stores[i]->SchemaVersion(), 3);
  }
}

// A database made by the first schema, which counted players with a trigger per row
// in each player's shard, moves to the last, which counts once per statement in a
// shard of the transaction's: the counts it holds stay, new players, alone or in a
// batch, are each counted once, and a player removed counts one less wherever it was
// counted.
TEST_F(PostgresTest, TheLaterSchemaStepsKeepThePlayerCounts) {
  std::string error;
  {
    auto store = scores::PostgresStore::Open(uri_, 1, &error);
    ASSERT_TRUE(store) << error;
  }
  // The database as the first step left it.
  Sql("DROP TRIGGER scores_count_players ON scores");
  Sql("DROP FUNCTION scores_count_players()");
  Sql("CREATE FUNCTION scores_count_player() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
      " INSERT INTO boards (game, type, shard, players) VALUES (NEW.game, NEW.type, hashtext(NEW.identity) & 15, 1)"
      " ON CONFLICT (game, type, shard) DO UPDATE SET players = boards.players + 1; RETURN NULL; END $$");
  Sql("CREATE TRIGGER scores_count_players AFTER INSERT ON scores FOR EACH ROW EXECUTE FUNCTION scores_count_player()");
  Sql("UPDATE skarnel_schema_version SET version = 1");
  Sql("INSERT INTO scores SELECT 518, '2024030914050' || i, 1, 10 * i, 0, 'early', 0, 0, 0 FROM generate_series(1000, 1002) i");

  auto store = scores::PostgresStore::Open(uri_, 1, &error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->SchemaVersion(), 3);
  Submission alone = Player("20240309140500001", "alone");
  alone.scores[0] = {5, 1};
  ScoreStore::Snapshot after;
  ASSERT_TRUE(store->Submit(alone, 1, &after));
  std::vector<Submission> players;
  for (int i = 2; i <= 4; ++i) {
    players.push_back(Player("2024030914050000" + std::to_string(i), "batch"));
    players.back().scores[0] = {i, 1};
    players.back().scores[1] = {i, 1};
  }
  std::vector<ScoreStore::BatchEntry> batch(players.size());
  for (std::size_t i = 0; i < players.size(); ++i) batch[i].submission = &players[i];
  store->SubmitBatch(batch);
  for (const auto& e : batch) EXPECT_TRUE(e.ok);
  ASSERT_TRUE(store->Submit(alone, 2, &after));  // known: not counted again
  scores::Boards boards;
  ASSERT_TRUE(store->ReadBoards(scores::kGameNumber, &boards));
  EXPECT_EQ(boards[0].players, 3 + 1 + 3);
  EXPECT_EQ(boards[1].players, 3);

  // One counted by the first schema, one by the last.
  std::vector<ScoreStore::RemovedRow> removed;
  ASSERT_TRUE(store->RemovePlayer("20240309140501000", &removed)) << store->LastError();
  EXPECT_EQ(removed.size(), 1u);
  ASSERT_TRUE(store->RemovePlayer("20240309140500003", &removed)) << store->LastError();
  EXPECT_EQ(removed.size(), 2u);
  ASSERT_TRUE(store->ReadBoards(scores::kGameNumber, &boards));
  EXPECT_EQ(boards[0].players, 3 + 1 + 3 - 2);
  EXPECT_EQ(boards[1].players, 2);
}

// One submission that the database refuses (a trigger of the test's own stands for any
// failure of one row) fails alone: the others of its batch are stored and answered
// with boards that hold them.
TEST_F(PostgresTest, ARefusedSubmissionFailsAloneInItsBatch) {
  std::string error;
  auto store = scores::PostgresStore::Open(uri_, 2, &error);
  ASSERT_TRUE(store) << error;
  Sql("CREATE FUNCTION refuse_one() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
      " IF NEW.identity = '20240309140500002' THEN RAISE EXCEPTION 'refused by the test'; END IF; RETURN NEW; END $$");
  Sql("CREATE TRIGGER refuse_one BEFORE INSERT ON scores FOR EACH ROW EXECUTE FUNCTION refuse_one()");
  std::vector<Submission> players;
  for (int i = 1; i <= 4; ++i) {
    players.push_back(Player("2024030914050000" + std::to_string(i), "batch " + std::to_string(i)));
    players.back().scores[0] = {100 * i, i};
  }
  std::vector<ScoreStore::BatchEntry> batch(players.size());
  for (std::size_t i = 0; i < players.size(); ++i) batch[i].submission = &players[i];
  store->SubmitBatch(batch);
  const std::map<std::string, long long> stored = StoredBests(1);
  for (std::size_t i = 0; i < players.size(); ++i) {
    SCOPED_TRACE(players[i].identity);
    const bool refused = i == 1;
    EXPECT_EQ(batch[i].ok, !refused);
    EXPECT_EQ(stored.count(players[i].identity), refused ? 0u : 1u);
    if (refused) continue;
    ASSERT_TRUE(batch[i].after);
    EXPECT_EQ(BestOf(*batch[i].after, players[i].identity), 100 * static_cast<long long>(i + 1));
  }
  EXPECT_NE(store->LastError().find("refused by the test"), std::string::npos) << store->LastError();
}

TEST_F(PostgresTest, TheDatabaseGoingAwayGives503UntilItIsBack) {
  Instances servers(uri_, 2, clock_);
  ASSERT_TRUE(servers.ok());
  pgtest::PostgresCluster* cluster = PostgresEnvironment::Running();
  ASSERT_TRUE(cluster);

  // Clients submit fresh players throughout, each with two game types; every answer
  // is kept.
  struct Sent {
    std::string identity;
    int status;
  };
  std::mutex sentMutex;
  std::vector<Sent> sent;
  std::atomic<bool> stop{false};
  std::atomic<int> sequence{0};
  auto submitOne = [&](int port) {
    const int n = sequence++;
    Submission s = Player("20240309" + std::to_string(100000000 + n), "player");
    s.scores[0] = {100 + n, 1};
    s.scores[4] = {200 + n, 2};
    const int status = Get(port, SubmitTarget(s)).status;
    std::lock_guard<std::mutex> lock(sentMutex);
    sent.push_back({s.identity, status});
    return status;
  };
  std::vector<std::thread> clients;
  for (int c = 0; c < 4; ++c) {
    clients.emplace_back([&, c] {
      while (!stop) submitOne(servers.port(c % 2));
    });
  }
  auto waitForStatus = [&](int port, int status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (submitOne(port) == status) return true;
    }
    return false;
  };
  ASSERT_TRUE(waitForStatus(servers.port(0), 200));

  ASSERT_TRUE(cluster->Stop()) << cluster->Log();
  // With the database down, every request of every kind is refused as unavailable.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(submitOne(servers.port(i)), 503);
    const Reply page = Get(servers.port(i), "/");
    EXPECT_EQ(page.status, 503);
    EXPECT_EQ(page.body, "storage unavailable, try again later\n");
    EXPECT_EQ(Get(servers.port(i), "/healthz").status, 503);
  }

  ASSERT_TRUE(cluster->Start()) << cluster->Log();
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(waitForStatus(servers.port(i), 200)) << i;
    EXPECT_EQ(Get(servers.port(i), "/").status, 200);
    EXPECT_EQ(Get(servers.port(i), "/healthz").status, 200);
  }
  stop = true;
  for (std::thread& t : clients) t.join();

  const std::map<std::string, long long> first = StoredBests(1), fifth = StoredBests(5);
  int answered = 0, refused = 0;
  for (const Sent& s : sent) {
    SCOPED_TRACE(s.identity);
    EXPECT_TRUE(s.status == 200 || s.status == 503) << s.status;
    if (s.status == 200) {
      ++answered;
      EXPECT_EQ(first.count(s.identity), 1u);  // a 200 is only given for what was stored
    } else {
      ++refused;
    }
    // Both game types or neither: nothing half-written.
    EXPECT_EQ(first.count(s.identity), fifth.count(s.identity));
  }
  EXPECT_GT(answered, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(PostgresTest, AConnectionIsDroppedAfterAnErrorAndKeptAfterSuccess) {
  std::string error;
  auto store = scores::PostgresStore::Open(uri_, 1, &error);
  ASSERT_TRUE(store) << error;
  Submission s = Player("20240309140507123", "Ada");
  s.scores[0] = {10, 1};
  ScoreStore::Snapshot after;
  ASSERT_TRUE(store->Submit(s, 1, &after));
  const std::set<std::string> first = PoolBackends();
  ASSERT_EQ(first.size(), 1u);
  s.scores[0] = {11, 1};
  ASSERT_TRUE(store->Submit(s, 2, &after));
  EXPECT_EQ(PoolBackends(), first);  // reused while nothing failed

  // A statement-level failure: the connection is sound, but is not trusted again.
  Sql("ALTER TABLE scores ADD CONSTRAINT refuse_all CHECK (best < 0) NOT VALID");
  s.scores[0] = {12, 1};
  EXPECT_FALSE(store->Submit(s, 3, &after));
  EXPECT_FALSE(after);
  EXPECT_NE(store->LastError().find("refuse_all"), std::string::npos) << store->LastError();
  Sql("ALTER TABLE scores DROP CONSTRAINT refuse_all");
  ASSERT_TRUE(store->Submit(s, 4, &after));
  // The dropped connection's server process ends a moment after the store lets go of
  // it, and is listed until then.
  std::set<std::string> later = PoolBackends();
  const auto deadline = std::chrono::steady_clock::now() + kShowsWithin;
  while (later.count(*first.begin()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    later = PoolBackends();
  }
  ASSERT_EQ(later.size(), 1u);
  EXPECT_NE(later, first);
  ASSERT_TRUE(after);
  EXPECT_EQ(BestOf(*after, s.identity), 12);
}

// Another transaction holds one of a player's rows and then asks for one the store
// holds: PostgreSQL ends the store's transaction as a deadlock (the test's own waits
// 60 s before it looks for one), and the store tries it again, which then waits its
// turn and stores the submission.
//
// A waiting session looks for a deadlock once, deadlock_timeout after its wait began,
// so the test's request must come before the store's look: the store's sessions are
// given 3 s (1 s by default, too short for a loaded machine), below the store's own
// 5 s statement timeout.
TEST_F(PostgresTest, ASubmissionCaughtInADeadlockIsTriedAgain) {
  const std::vector<std::string> database = Sql("SELECT current_database()");
  ASSERT_EQ(database.size(), 1u);
  Sql("ALTER DATABASE \"" + database[0] + "\" SET deadlock_timeout = '3s'");
  std::string error;
  auto store = scores::PostgresStore::Open(uri_, 2, &error);
  ASSERT_TRUE(store) << error;
  Submission ada = Player("20240309140500001", "Ada"), bob = Player("20240309140500002", "Bob");
  for (Submission* s : {&ada, &bob}) {
    s->scores[0] = {10, 1};
    s->scores[1] = {10, 1};
    ASSERT_TRUE(store->Submit(*s, 1, nullptr)) << store->LastError();
  }
  const struct {
    const char* name;
    bool batch;
  } cases[] = {{"alone", false}, {"in a batch", true}};
  long long best = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++best;
    ada.scores[0].score = ada.scores[1].score = bob.scores[0].score = best;
    PGconn* holder = PQconnectdb(uri_.c_str());
    const std::string row = "SELECT 1 FROM scores WHERE identity = '" + ada.identity + "' AND type = ";
    PQclear(PQexec(holder, "BEGIN"));
    PQclear(PQexec(holder, "SET LOCAL deadlock_timeout = '60s'"));
    PQclear(PQexec(holder, (row + "2 FOR UPDATE").c_str()));

    bool stored = false;
    std::vector<ScoreStore::BatchEntry> batch(2);
    batch[0].submission = &ada;
    batch[1].submission = &bob;
    std::thread submitter([&] {
      if (c.batch) {
        store->SubmitBatch(batch);
        stored = batch[0].ok && batch[1].ok;
      } else {
        stored = store->Submit(ada, 2, nullptr);
      }
    });
    // The store holds Ada's first row and waits for her second.
    const auto by = std::chrono::steady_clock::now() + kShowsWithin;
    while (std::chrono::steady_clock::now() < by &&
           Sql("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'skarnel-scores'"
               " AND wait_event_type = 'Lock'") != std::vector<std::string>{"1"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(PQsendQuery(holder, (row + "1 FOR UPDATE").c_str()), 1);
    PGresult* r = PQgetResult(holder);  // once the store's transaction has ended
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(holder);
    PQclear(r);
    while ((r = PQgetResult(holder))) PQclear(r);
    PQclear(PQexec(holder, "COMMIT"));
    PQfinish(holder);
    submitter.join();
    EXPECT_TRUE(stored) << store->LastError();
    EXPECT_EQ(StoredBests(1)[ada.identity], best);
    EXPECT_EQ(StoredBests(2)[ada.identity], best);
    EXPECT_NE(store->LastError().find("deadlock"), std::string::npos) << store->LastError();
  }
}

// A database that holds a statement back (here: a row lock the test keeps) fails the
// request after the statement timeout instead of holding the worker: the store's own
// when the URI sets none, the operator's when it does.
TEST_F(PostgresTest, AStatementHeldBackFailsAfterTheStatementTimeout) {
  // The store's own timeout is 5 s; the operator's here is 2 s, which leaves a loaded
  // machine room to prepare the statements and still tells the two apart.
  const struct {
    const char* parameters;
    std::chrono::milliseconds atLeast, before;
  } cases[] = {
      {"", std::chrono::milliseconds(4500), std::chrono::milliseconds(60000)},
      {"&options=-c%20statement_timeout%3D2000", std::chrono::milliseconds(1800), std::chrono::milliseconds(4500)},
  };
  Submission s = Player("20240309140507123", "Ada");
  s.scores[0] = {10, 1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    std::string error;
    auto store = scores::PostgresStore::Open(uri_ + c.parameters, 1, &error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Submit(s, 1, nullptr)) << store->LastError();
    PGconn* holder = PQconnectdb(uri_.c_str());
    PQclear(PQexec(holder, "BEGIN"));
    PQclear(PQexec(holder, ("SELECT 1 FROM scores WHERE identity = '" + s.identity + "' FOR UPDATE").c_str()));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store->Submit(s, 2, nullptr));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, c.atLeast);
    EXPECT_LT(took, c.before);
    EXPECT_NE(store->LastError().find("statement timeout"), std::string::npos) << store->LastError();
    PQclear(PQexec(holder, "ROLLBACK"));
    PQfinish(holder);
    EXPECT_TRUE(store->Submit(s, 3, nullptr)) << store->LastError();
  }
}

// The database restarts under a store whose pool holds several connections, all dead
// afterwards: the first request of each kind is answered, not failed.
TEST_F(PostgresTest, APoolOfDeadConnectionsCostsNoFailedRequest) {
  pgtest::PostgresCluster* cluster = PostgresEnvironment::Running();
  ASSERT_TRUE(cluster);
  constexpr int kConnections = 4;
  std::string error;
  auto store = scores::PostgresStore::Open(uri_, kConnections, &error);
  ASSERT_TRUE(store) << error;
  // Every connection of the pool opened and in use at once: the submitters of one
  // player wait on its row, which another session holds, so each keeps its own
  // connection until the row is let go.
  Submission held = Player("20240309140507100", "before");
  held.scores[0] = {100, 1};
  ASSERT_TRUE(store->Submit(held, 1, nullptr)) << store->LastError();
  PGconn* holder = PQconnectdb(uri_.c_str());
  PQclear(PQexec(holder, "BEGIN"));
  PQclear(PQexec(holder, ("SELECT 1 FROM scores WHERE identity = '" + held.identity + "' FOR UPDATE").c_str()));
  std::vector<std::thread> threads;
  for (int i = 0; i < kConnections; ++i) {
    threads.emplace_back([&, i] {
      Submission s = held;
      s.scores[0] = {101 + i, 1};
      EXPECT_TRUE(store->Submit(s, 1, nullptr)) << store->LastError();
    });
  }
  const auto allOpen = std::chrono::steady_clock::now() + kShowsWithin;
  while (PoolBackends().size() < static_cast<std::size_t>(kConnections) && std::chrono::steady_clock::now() < allOpen) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(PoolBackends().size(), static_cast<std::size_t>(kConnections));
  PQclear(PQexec(holder, "ROLLBACK"));
  PQfinish(holder);
  for (std::thread& t : threads) t.join();

  ASSERT_TRUE(cluster->Stop()) << cluster->Log();
  ASSERT_TRUE(cluster->Start()) << cluster->Log();
  Submission s = Player("20240309140507200", "after");
  s.scores[0] = {500, 1};
  ScoreStore::Snapshot after;
  EXPECT_TRUE(store->Submit(s, 2, &after)) << store->LastError();
  ASSERT_TRUE(after);
  EXPECT_EQ(BestOf(*after, s.identity), 500);
  EXPECT_GE(store->SchemaVersion(), 1) << store->LastError();
  EXPECT_TRUE(store->Ping()) << store->LastError();

  // And the boards of the page, from a store that only ever served them.
  auto reader = scores::PostgresStore::Open(uri_, kConnections, &error);
  ASSERT_TRUE(reader) << error;
  ASSERT_TRUE(reader->CurrentBoards(scores::kGameNumber));
  ASSERT_TRUE(cluster->Stop()) << cluster->Log();
  EXPECT_FALSE(reader->CurrentBoards(scores::kGameNumber));  // never the boards of before
  ASSERT_TRUE(cluster->Start()) << cluster->Log();
  const ScoreStore::Snapshot boards = reader->CurrentBoards(scores::kGameNumber);
  ASSERT_TRUE(boards) << reader->LastError();
  EXPECT_EQ(BestOf(*boards, s.identity), 500);
}

TEST_F(PostgresTest, AChangeByAnyWriterShowsInTheOtherStoresBoards) {
  std::string error;
  auto one = scores::PostgresStore::Open(uri_, 2, &error);
  auto two = scores::PostgresStore::Open(uri_, 2, &error);
  ASSERT_TRUE(one && two) << error;
  ASSERT_TRUE(one->CurrentBoards(scores::kGameNumber));  // from now on kept in memory
  Submission ada = Player("20240309140507123", "Ada");
  ada.scores[0] = {1234, 7};
  ASSERT_TRUE(two->Submit(ada, 1, nullptr));
  EXPECT_TRUE(EventuallyShows(*one, [&](const scores::Boards& b) { return BestOf(b, ada.identity) == 1234; }));
  // Served from memory while nothing changes: the very same boards each time.
  EXPECT_TRUE(EventuallyShows(*one, [&](const scores::Boards& b) {
    return &b == one->CurrentBoards(scores::kGameNumber).get();
  }));

  // A writer that is not a store at all, as an admin's hand-made fix.
  Sql("UPDATE scores SET best = 4321 WHERE identity = '" + ada.identity + "'");
  EXPECT_TRUE(EventuallyShows(*one, [&](const scores::Boards& b) { return BestOf(b, ada.identity) == 4321; }));

  // Changes made while the store could not have watched: after a restart of the
  // database, what was written before the store is back shows too.
  pgtest::PostgresCluster* cluster = PostgresEnvironment::Running();
  ASSERT_TRUE(cluster->Stop()) << cluster->Log();
  ASSERT_TRUE(cluster->Start()) << cluster->Log();
  Sql("DELETE FROM scores WHERE identity = '" + ada.identity + "'");
  EXPECT_TRUE(EventuallyShows(*one, [&](const scores::Boards& b) { return BestOf(b, ada.identity) == -1; }));
  EXPECT_TRUE(EventuallyShows(*one, [&](const scores::Boards& b) {
    return &b == one->CurrentBoards(scores::kGameNumber).get();
  }));
}

// The parameters libpq reads from `uri`, keyword to value; false when it cannot.
bool Parsed(const std::string& uri, std::map<std::string, std::string>* out) {
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), &message);
  if (message) PQfreemem(message);
  if (!options) return false;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (o->val) (*out)[o->keyword] = o->val;
  }
  PQconninfoFree(options);
  return true;
}

// The shown URI reads, to libpq, as the URI itself with the password replaced: no
// parameter lost, moved or changed, and the password nowhere, neither decoded nor as
// written.
TEST(PostgresUriTest, TheShownUriIsLibpqsOwnReadingWithoutThePassword) {
  const struct {
    const char* uri;
    std::vector<std::string> secrets;  // as written and decoded
  } cases[] = {
      {"postgresql://scores:Pw-Plain-1@db.example:5432/scores", {"Pw-Plain-1"}},
      {"postgresql://scores:Pw?Query-2@db/scores", {"Pw?Query-2"}},
      {"postgresql://scores:Pw#Frag-3@db/scores?sslmode=require", {"Pw#Frag-3"}},
      {"postgresql://scores:Pw%2FSlash-4@db/scores", {"Pw%2FSlash-4", "Pw/Slash-4"}},
      {"postgresql://scores:Pw%40At-5@db/scores", {"Pw%40At-5", "Pw@At-5"}},
      {"postgresql://scores:Pw%3FQ%23H-6@db/scores", {"Pw%3FQ%23H-6", "Pw?Q#H-6"}},
      {"postgres://scores:p%40ss:Word-7@10.0.0.5/scores", {"p%40ss:Word-7", "p@ss:Word-7"}},
      {"postgresql://scores@db/scores?sslmode=require&password=Pw-Param-8", {"Pw-Param-8"}},
      {"postgresql://scores@db/scores?password=Pw-Param-9#fragment", {"Pw-Param-9"}},
      {"postgresql://scores@db/scores?password=Pw%23Param-10", {"Pw%23Param-10", "Pw#Param-10"}},
      {"postgresql://u:Pw-User-11@h1:5432,h2:5433/db?password=Pw-Param-11", {"Pw-User-11", "Pw-Param-11"}},
      {"postgresql:///scores?host=/run/pg&password=Pw-Socket-12", {"Pw-Socket-12"}},
      {"postgresql://u:Pw-Six-13@[::1]:5432/db?application_name=a%20b", {"Pw-Six-13"}},
      {"postgresql://scores@db/scores", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    const std::string shown = scores::RedactUri(c.uri);
    for (const std::string& secret : c.secrets) EXPECT_EQ(shown.find(secret), std::string::npos) << shown;
    std::map<std::string, std::string> original, reread;
    ASSERT_TRUE(Parsed(c.uri, &original));
    ASSERT_TRUE(Parsed(shown, &reread)) << shown;
    if (original.count("password")) original["password"] = "***";
    EXPECT_EQ(reread, original) << shown;
  }
  EXPECT_EQ(scores::RedactUri("postgresql://scores:Pw-Plain-1@db.example:5432/scores"),
            "postgresql://scores:***@db.example:5432/scores");
  EXPECT_TRUE(scores::IsPostgresUri("postgresql://h/db"));
  EXPECT_TRUE(scores::IsPostgresUri("postgres://h/db"));
  EXPECT_FALSE(scores::IsPostgresUri("./scores.db"));
  EXPECT_FALSE(scores::IsPostgresUri("postgresql.db"));
}

// A URI libpq cannot parse, or one where an unescaped '/' or '@' pushed part of the
// password into the host, port or database name, shows nothing beyond its scheme,
// and the store refuses it without quoting it.
TEST(PostgresUriTest, AUriThatDoesNotParseRightShowsNothingOfItself) {
  const char* const cases[] = {
      "postgresql://scores:Pw/Slash-1@db/scores",  // libpq: host "scores", port "Pw"
      "postgresql://scores:12/Slash-2@db/scores",  // libpq: port 12, database "Slash-2@db/scores"
      "postgresql://scores:Pw@At-3@db/scores",     // libpq: host "At-3@db"
      "postgresql://scores:Pw%zzBad-4@db/scores",  // not percent-encoding
      "postgresql://scores:Pw-Bracket-5@[::1/db",  // an address never closed
      "postgresql://db/scores?password=Pw-Key-6&bogus=1",
  };
  for (const char* uri : cases) {
    SCOPED_TRACE(uri);
    const std::string shown = scores::RedactUri(uri);
    EXPECT_EQ(shown, scores::RedactUri("postgresql://[")) << shown;
    EXPECT_EQ(shown.find("Pw"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Slash"), std::string::npos) << shown;
    std::string error;
    EXPECT_FALSE(scores::PostgresStore::Open(uri, 1, &error));
    EXPECT_EQ(error.find("Pw"), std::string::npos) << error;
    EXPECT_EQ(error.find("Slash"), std::string::npos) << error;
  }
}

TEST_F(PostgresTest, ErrorsNeverCarryThePassword) {
  // The cluster's URI with another user or password, or a database it does not have.
  const std::string missing = PostgresEnvironment::Running()->Uri("no_such_database");
  auto as = [](std::string uri, const std::string& userInfo) {
    return uri.replace(uri.find("://skarnel@"), 11, "://" + userInfo + "@");
  };
  const std::string cases[] = {
      as(missing, "skarnel:Secret-Pw-1"),
      as(uri_, "nobody:Secret-Pw-1"),
      missing + "&password=Secret-Pw-1",
      "postgresql://skarnel:Secret-Pw-1@127.0.0.1:1/scores?connect_timeout=2",
      as(missing, "skarnel:Secret?Pw#1"),
  };
  for (const std::string& uri : cases) {
    SCOPED_TRACE(scores::RedactUri(uri));
    std::string error;
    EXPECT_FALSE(scores::PostgresStore::Open(uri, 2, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("Secret"), std::string::npos) << error;
  }
}

// The program itself on a URI.
TEST(PostgresProgramTest, APostgresUriSelectsPostgresAndThePasswordIsNeverShown) {
  // The program must scramble with the keyword the test's payloads use, not with one
  // the contributor's environment may set.
  ::unsetenv("SKARNEL_SCORE_KEYWORD");
  const std::string uri = PostgresEnvironment::NewDatabase();
  ASSERT_FALSE(uri.empty());
  // The private cluster trusts its role, so any password gets in.
  std::string withPassword = uri;
  withPassword.replace(withPassword.find("://skarnel@"), 11, "://skarnel:Secret-Pw-2@");
  {
    Program p({"--listen", "127.0.0.1:0", "--database", withPassword});
    ASSERT_TRUE(p.WaitFor(", database ")) << p.output;
    const std::size_t at = p.output.find("listening on 127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << p.output;
    const int port = std::atoi(p.output.c_str() + at + 23);
    scores::Submission s = Player("20240309140507123", "Ada");
    s.scores[0] = {42, 1};
    ASSERT_EQ(Get(port, SubmitTarget(s)).status, 200);
    // The database restarts under the idle program: its next requests are answered.
    pgtest::PostgresCluster* cluster = PostgresEnvironment::Running();
    ASSERT_TRUE(cluster->Stop()) << cluster->Log();
    ASSERT_TRUE(cluster->Start()) << cluster->Log();
    s.scores[0] = {43, 1};
    const Reply again = Get(port, SubmitTarget(s));
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(Get(port, "/").status, 200);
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
  EXPECT_EQ(boards[0].top[0].score, 43);
  EXPECT_FALSE(std::filesystem::exists(withPassword));

  // A database that cannot be reached: a clear error, without the password.
  Program refused({"--listen", "127.0.0.1:0", "--database",
                   "postgresql://skarnel:Secret-Pw-2@127.0.0.1:1/scores?password=Secret-Pw-2"});
  EXPECT_EQ(refused.Wait(), 1);
  EXPECT_NE(refused.output.find("cannot open the database postgresql://skarnel:***@127.0.0.1:1/scores"),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(refused.output.find("Secret-Pw-2"), std::string::npos) << refused.output;
}

}  // namespace
