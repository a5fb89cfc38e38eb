// The SQLite store alone: answers that hold their own submission while another
// connection (another server process on the same file) commits, the operator's
// commands (backup, remove-player) beside a running server program, and write
// failures (a lock held too long, a read-only file, a full database) answered with
// 503 until their cause is gone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/worker_pool.h"
#include "server_fixture.h"

namespace {

using namespace servertest;
using scores::Submission;

// Submitters that each rise on a board of their own, while a second store on the same
// file commits between their writes: the first store's cache goes stale again and
// again, and each answer must still lead with the submitter's score. Once with each
// submitter calling the store itself (a transaction each), once through the server's
// batcher (several submitters to a transaction).
class SqliteStaleAnswerTest : public ::testing::TestWithParam<bool> {};

TEST_P(SqliteStaleAnswerTest, EveryAnswerHoldsItsOwnScoreWhileAnotherStoreCommits) {
  const bool batched = GetParam();
  constexpr int kThreads = 14;  // each on a board of its own (types 3..16)
  constexpr int kEach = 200;    // submissions per thread
  constexpr int kIntruders = 4;  // threads committing through the other store
  constexpr int kMaxPauseUs = 200;
  ScratchDir dir;
  std::string error;
  auto store = scores::SqliteStore::Open(dir.path + "/scores.db", &error);
  auto other = scores::SqliteStore::Open(dir.path + "/scores.db", &error);
  ASSERT_TRUE(store && other) << error;
  scores::WorkerPool pool(2, 256);
  scores::SubmissionBatcher batcher(*store, pool, 256);

  std::atomic<bool> stop{false};
  std::atomic<int> otherCommits{0};
  std::vector<std::thread> intruders;
  for (int k = 0; k < kIntruders; ++k) {
    intruders.emplace_back([&, k] {
      for (int i = 1; !stop; ++i) {
        Submission s = Player("2024010100000000" + std::to_string(k), "intruder");
        s.scores[0] = {i, 1};
        if (other->Submit(s, i, nullptr)) ++otherCommits;
      }
    });
  }
  std::atomic<int> stale{0}, failed{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < kThreads; ++c) {
    threads.emplace_back([&, c] {
      char identity[18];
      std::snprintf(identity, sizeof identity, "2024030914%07d", c);
      const std::size_t own = 2 + static_cast<std::size_t>(c);
      for (int i = 1; i <= kEach; ++i) {
        Submission s = Player(identity, "rising " + std::to_string(c));
        s.scores[own] = {i, i};
        scores::ScoreStore::Snapshot after;
        const bool ok = batched ? batcher.SubmitAndWait(s, i, &after) : store->Submit(s, i, &after);
        if (!ok || !after) {
          ++failed;
          continue;
        }
        const scores::Board& mine = (*after)[own];
        if (mine.top.empty() || mine.top[0].identity != identity || mine.top[0].score != i) ++stale;
        // A pause of its own after each answer, as real clients have: the submitters
        // then arrive out of step, and writes follow each other while the answers of
        // the previous one are still being read.
        std::this_thread::sleep_for(std::chrono::microseconds((c * 37 + i * 11) % kMaxPauseUs));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  stop = true;
  for (std::thread& t : intruders) t.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(stale, 0) << "of " << kThreads * kEach << " answers, with " << otherCommits << " commits of the other store";
  EXPECT_GT(otherCommits, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, SqliteStaleAnswerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "ThroughTheBatcher" : "EachOnItsOwn");
                         });

}  // namespace

namespace {

// A raw connection of the test's own to the database file.
struct RawDb {
  explicit RawDb(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) sqlite3_busy_timeout(db, 10000);
  }
  ~RawDb() { sqlite3_close(db); }
  bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  long long Number(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    long long v = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      v = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    return v;
  }
  // The best of one player on one board; -1 when there is none.
  long long Best(const std::string& identity, int type) {
    sqlite3_stmt* st = nullptr;
    long long v = -1;
    if (sqlite3_prepare_v2(db, "SELECT best FROM scores WHERE identity = ?1 AND type = ?2", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_bind_text(st, 1, identity.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_bind_int(st, 2, type) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      v = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    return v;
  }
  sqlite3* db = nullptr;
};

}  // namespace

namespace {

// Sets or clears the immutable flag, which stops writes also for root; false when the
// file system or the process's capabilities do not allow it.
bool SetImmutable(const std::string& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

class SqliteWriteFailureTest : public ServerTest {
 protected:
  scores::SqliteStore& Store() { return static_cast<scores::SqliteStore&>(*store_); }
};

// Each cause of a failed write makes a submission's answer 503, never a 200 for a
// score that was not kept; once the cause is gone the same submission is stored and
// answered, and every score acknowledged before is still there.
TEST_F(SqliteWriteFailureTest, FailedWritesAnswer503AndTheServerRecovers) {
  RawDb raw(Database());
  ASSERT_TRUE(raw.db);
  const std::string wal = Database() + "-wal";
  struct Case {
    const char* what;
    std::function<bool()> cause;  // false: the cause cannot be made here, the case is skipped
    std::function<void()> cure;
  };
  const Case cases[] = {
      {"another connection holds the write lock past the busy timeout",
       [&] { return raw.Exec("BEGIN EXCLUSIVE"); }, [&] { raw.Exec("COMMIT"); }},
      {"the database files are immutable",
       [&] { return SetImmutable(Database(), true) && SetImmutable(wal, true); },
       [&] {
         SetImmutable(wal, false);
         SetImmutable(Database(), false);
       }},
      {"the database is full",
       [&] {
         // Room for a page or two more: a few new players fill it.
         return Store().SetPageLimit(raw.Number("PRAGMA page_count") + 1);
       },
       [&] { Store().SetPageLimit(0); }},
  };
  int player = 0;
  std::vector<std::string> acknowledged;
  auto submit = [&](const std::string& identity) {
    Submission s = Player(identity, "player");
    for (int t = 0; t < scores::kGameTypes; ++t) s.scores[static_cast<std::size_t>(t)] = {1000 + t, t};
    const Reply r = Get(port(), SubmitTarget(s));
    if (r.status == 200) acknowledged.push_back(identity);
    return r.status;
  };
  auto next = [&] {
    char identity[32];  // 17 digits while player stays under 10^9
    std::snprintf(identity, sizeof identity, "20240309%09d", ++player);
    return std::string(identity);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(submit(next()), 200);
    if (!c.cause()) {
      std::fprintf(stderr, "skipped, cannot be made here: %s\n", c.what);
      continue;
    }
    // A full database may still take a player or two: submit until it refuses.
    std::string refused;
    for (int i = 0; i < 200 && refused.empty(); ++i) {
      const std::string identity = next();
      const int status = submit(identity);
      if (status != 200) {
        EXPECT_EQ(status, 503);
        refused = identity;
      }
    }
    c.cure();
    ASSERT_FALSE(refused.empty()) << "no submission failed";
    EXPECT_EQ(raw.Best(refused, 1), -1) << "a refused submission left a row";
    EXPECT_EQ(submit(refused), 200);
  }
  for (const std::string& identity : acknowledged) EXPECT_EQ(raw.Best(identity, 17), 1016) << identity;
}

}  // namespace

namespace {

// A reader that holds its snapshot lets the WAL grow past its limit; once the reader
// is gone, the checkpoints bring the file back to its limit, also while writes go on
// without a pause.
TEST(SqliteStoreTest, TheWalFileShrinksBackToItsLimitAfterAGrowth) {
  constexpr std::uintmax_t kLimit = 16u << 20;  // the store's journal_size_limit
  ScratchDir dir;
  const std::string db = dir.path + "/scores.db", wal = db + "-wal";
  std::string error;
  auto store = scores::SqliteStore::Open(db, &error);
  ASSERT_TRUE(store) << error;
  RawDb reader(db);
  ASSERT_TRUE(reader.Exec("BEGIN") && reader.Number("SELECT count(*) FROM scores") == 0);
  int player = 0;
  auto submit = [&] {
    char identity[32];  // 17 digits while player stays under 10^9
    std::snprintf(identity, sizeof identity, "20240309%09d", ++player);
    Submission s = Player(identity, "filler");
    for (int t = 0; t < scores::kGameTypes; ++t) s.scores[static_cast<std::size_t>(t)] = {player, t};
    return store->Submit(s, player, nullptr);
  };
  auto walSize = [&] {
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(wal, ignored);
    return ignored ? 0 : size;
  };
  constexpr int kMaxFill = 50000;
  while (walSize() <= kLimit + (4u << 20) && player < kMaxFill) ASSERT_TRUE(submit());
  ASSERT_GT(walSize(), kLimit) << "the WAL did not grow past its limit";
  reader.Exec("COMMIT");
  // Writes without a pause, so no write finds the WAL wholly copied by chance.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (walSize() > kLimit && std::chrono::steady_clock::now() < deadline) ASSERT_TRUE(submit());
  EXPECT_LE(walSize(), kLimit);
}

}  // namespace

namespace {

// One submission that the database refuses (a trigger of the test's own stands for
// any failure of one row) fails alone: the others of its batch are stored and
// answered with boards that hold them.
TEST(SqliteBatchTest, ARefusedSubmissionFailsAloneInItsBatch) {
  ScratchDir dir;
  std::string error;
  auto store = scores::SqliteStore::Open(dir.path + "/scores.db", &error);
  ASSERT_TRUE(store) << error;
  RawDb raw(dir.path + "/scores.db");
  ASSERT_TRUE(raw.Exec("CREATE TRIGGER refuse_one BEFORE INSERT ON scores WHEN new.identity = '20240309140500002'"
                       " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
  std::vector<Submission> players;
  for (int i = 1; i <= 4; ++i) {
    players.push_back(Player("2024030914050000" + std::to_string(i), "batch " + std::to_string(i)));
    players.back().scores[0] = {100 * i, i};
  }
  std::vector<scores::ScoreStore::BatchEntry> batch(players.size());
  for (std::size_t i = 0; i < players.size(); ++i) {
    batch[i].submission = &players[i];
    batch[i].nowMs = 1;
  }
  store->SubmitBatch(batch);
  for (std::size_t i = 0; i < players.size(); ++i) {
    SCOPED_TRACE(players[i].identity);
    const bool refused = i == 1;
    EXPECT_EQ(batch[i].ok, !refused);
    EXPECT_EQ(raw.Best(players[i].identity, 1), refused ? -1 : 100 * static_cast<long long>(i + 1));
    if (refused) continue;
    ASSERT_TRUE(batch[i].after);
    const auto& top = (*batch[i].after)[0].top;
    EXPECT_TRUE(std::any_of(top.begin(), top.end(), [&](const scores::BoardEntry& e) {
      return e.identity == players[i].identity && e.score == players[i].scores[0].score;
    }));
  }
  EXPECT_NE(store->LastError().find("refused by the test"), std::string::npos) << store->LastError();
}

// The SQLite store, counting the batches it is given.
class CountingStore final : public scores::ScoreStore {
 public:
  explicit CountingStore(scores::ScoreStore& inner) : inner_(inner) {}
  bool Submit(const Submission& s, std::int64_t nowMs, Snapshot* after) override { return inner_.Submit(s, nowMs, after); }
  void SubmitBatch(std::vector<BatchEntry>& batch) override {
    ++batches;
    inner_.SubmitBatch(batch);
  }
  Snapshot CurrentBoards(int game) override { return inner_.CurrentBoards(game); }
  std::string LastError() override { return inner_.LastError(); }
  int SchemaVersion() override { return inner_.SchemaVersion(); }
  bool RemovePlayer(const std::string& identity, std::vector<RemovedRow>* removed) override {
    return inner_.RemovePlayer(identity, removed);
  }
  std::atomic<int> batches{0};

 private:
  scores::ScoreStore& inner_;
};

// While the store thread is busy (a job of the test's own holds it), submissions
// gather up to the batcher's bound and no further; then they are all written in one
// batch, and each is answered with boards that hold it.
TEST(SqliteBatchTest, SubmissionsGatherUpToTheBoundAndGoInOneBatch) {
  constexpr std::size_t kCapacity = 8;
  ScratchDir dir;
  std::string error;
  auto sqlite = scores::SqliteStore::Open(dir.path + "/scores.db", &error);
  ASSERT_TRUE(sqlite) << error;
  CountingStore store(*sqlite);
  scores::WorkerPool pool(1, 16);
  std::mutex mutex;
  std::condition_variable changed;
  bool busy = true;
  ASSERT_TRUE(pool.TryPost([&] {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return !busy; });
  }));
  scores::SubmissionBatcher batcher(store, pool, kCapacity);

  std::vector<std::pair<std::string, bool>> outcomes;  // identity, held in its own answer
  std::vector<Submission> players;
  for (std::size_t i = 0; i <= kCapacity; ++i) {
    players.push_back(Player("20240309141" + std::to_string(100000 + i), "gathered"));
    players.back().scores[0] = {static_cast<std::int64_t>(10 + i), 1};
  }
  auto add = [&](const Submission& s) {
    return batcher.TryAdd(s, 1, [&, identity = s.identity](bool ok, scores::ScoreStore::Snapshot boards) {
      bool held = false;
      if (ok && boards) {
        for (const auto& e : (*boards)[0].top) held = held || e.identity == identity;
      }
      std::lock_guard<std::mutex> lock(mutex);
      outcomes.emplace_back(identity, held);
      changed.notify_all();
    });
  };
  for (std::size_t i = 0; i < kCapacity; ++i) ASSERT_TRUE(add(players[i])) << i;
  EXPECT_FALSE(add(players[kCapacity])) << "more gathered than the bound allows";
  {
    std::lock_guard<std::mutex> lock(mutex);
    busy = false;
  }
  changed.notify_all();

  std::unique_lock<std::mutex> lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return outcomes.size() == kCapacity; }));
  // The board shows five; the first five players by score are the last five added.
  int held = 0;
  for (const auto& [identity, inAnswer] : outcomes) held += inAnswer ? 1 : 0;
  EXPECT_EQ(held, scores::kBoardRanks);
  EXPECT_EQ(store.batches, 1);
  EXPECT_EQ(sqlite->CurrentBoards(scores::kGameNumber)->at(0).players, static_cast<std::int64_t>(kCapacity));
}

}  // namespace
