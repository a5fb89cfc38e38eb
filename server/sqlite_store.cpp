// The SQLite score store. Submissions are written in IMMEDIATE transactions (one or
// several submissions each): per submission the rename of the player, then one upsert
// per game type with a score, each keeping the maximum in the statement itself, so no
// read-then-write race can lower a best score.
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

namespace scores {
namespace {

constexpr int kBusyTimeoutMs = 5000;
// The WAL file grows while readers keep a checkpoint from reaching its end; once a
// checkpoint has copied everything, the next write starts the file over and cuts it
// back to this size, so a burst never leaves a large file behind for good.
constexpr long long kWalSizeLimitBytes = 16LL * 1024 * 1024;
constexpr long long kWalFrameBytes = 4096 + 24;  // a page of the default size and its frame header
constexpr int kRestartWaitMs = 100;  // how long a restarting checkpoint waits for the writer
constexpr auto kCheckpointInterval = std::chrono::milliseconds(250);

// The schema, one step per entry, applied in order inside one transaction; a step is
// never changed once released, later changes are new steps.
constexpr const char* kSchemaSteps[] = {
    // 1: the scores, one row per game, player and game type; the board index serves
    // the top-five reads; the player counts are kept by a trigger on new rows.
    "CREATE TABLE scores ("
    "  game INTEGER NOT NULL, identity TEXT NOT NULL, type INTEGER NOT NULL,"
    "  best INTEGER NOT NULL, second INTEGER NOT NULL, name TEXT NOT NULL,"
    "  first_at INTEGER NOT NULL, last_at INTEGER NOT NULL, best_at INTEGER NOT NULL,"
    "  PRIMARY KEY (game, identity, type)) WITHOUT ROWID;"
    "CREATE INDEX scores_by_board ON scores (game, type, best DESC, best_at, identity);"
    "CREATE TABLE boards ("
    "  game INTEGER NOT NULL, type INTEGER NOT NULL, players INTEGER NOT NULL,"
    "  PRIMARY KEY (game, type)) WITHOUT ROWID;"
    "CREATE TRIGGER scores_count_players AFTER INSERT ON scores BEGIN"
    "  INSERT INTO boards (game, type, players) VALUES (new.game, new.type, 1)"
    "  ON CONFLICT (game, type) DO UPDATE SET players = players + 1;"
    "END;",
};
constexpr int kSchemaVersion = static_cast<int>(std::size(kSchemaSteps));

// All SET expressions see the row as it was, so second and best_at follow the best
// only when the new score is strictly higher.
constexpr const char kUpsertSql[] =
    "INSERT INTO scores (game, identity, type, best, second, name, first_at, last_at, best_at)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?7)"
    " ON CONFLICT (game, identity, type) DO UPDATE SET"
    "  second = CASE WHEN excluded.best > best THEN excluded.second ELSE second END,"
    "  best_at = CASE WHEN excluded.best > best THEN excluded.best_at ELSE best_at END,"
    "  best = max(best, excluded.best),"
    "  name = excluded.name,"
    "  last_at = max(last_at, excluded.last_at)";
constexpr const char kRenameSql[] =
    "UPDATE scores SET name = ?3, last_at = max(last_at, ?4) WHERE game = ?1 AND identity = ?2";
constexpr const char kTopSql[] =
    "SELECT name, best, second, identity FROM scores WHERE game = ?1 AND type = ?2"
    " ORDER BY best DESC, best_at ASC, identity ASC LIMIT ?3";
constexpr const char kCountsSql[] = "SELECT type, players FROM boards WHERE game = ?1";
// Taking a player off the boards: what is removed, then one count less on each board
// the player is on, then the rows.
constexpr const char kPlayerRowsSql[] =
    "SELECT game, type, best, name FROM scores WHERE identity = ?1 ORDER BY game, type";
constexpr const char kUncountSql[] =
    "UPDATE boards SET players = players - 1 WHERE EXISTS (SELECT 1 FROM scores s"
    " WHERE s.identity = ?1 AND s.game = boards.game AND s.type = boards.type)";
constexpr const char kRemoveRowsSql[] = "DELETE FROM scores WHERE identity = ?1";

// Resets a statement whatever way its use ends.
class Reset {
 public:
  explicit Reset(SqliteStatement& s) : stmt_(s.get()) {}
  ~Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Reset(const Reset&) = delete;
  Reset& operator=(const Reset&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

bool BindText(sqlite3_stmt* s, int i, const std::string& text) {
  return sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool StepDone(SqliteStatement& s) { return sqlite3_step(s.get()) == SQLITE_DONE; }

}  // namespace

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

bool SqliteStatement::Prepare(sqlite3* db, const char* sql) {
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK;
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, std::string* error) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<SqliteStore> store(new SqliteStore(db));
  if (!store->Configure(error) || !store->Migrate(error) || !store->Prepare(error) ||
      !store->StartCheckpoints(path, error)) {
    return nullptr;
  }
  return store;
}

SqliteStore::~SqliteStore() { StopCheckpoints(); }

bool SqliteStore::StartCheckpoints(const std::string& path, std::string* error) {
  if (sqlite3_open_v2(path.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    *error = checkpointDb_ ? sqlite3_errmsg(checkpointDb_) : "cannot open the database for checkpoints";
    sqlite3_close(checkpointDb_);
    checkpointDb_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(checkpointDb_, kRestartWaitMs);
  // A connection opens the WAL with its first read; until then a checkpoint through it
  // does nothing at all, and the WAL would grow without end.
  if (sqlite3_exec(checkpointDb_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
    *error = sqlite3_errmsg(checkpointDb_);
    sqlite3_close(checkpointDb_);
    checkpointDb_ = nullptr;
    return false;
  }
  checkpointer_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(checkpointMutex_);
    while (!checkpointWake_.wait_for(lock, kCheckpointInterval, [this] { return checkpointStop_; })) {
      lock.unlock();
      // PASSIVE: copies what no reader still needs and never waits for the writer.
      int frames = 0;
      sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, nullptr);
      // The WAL starts over only when a write begins with every frame copied, which a
      // steady stream of writes never leaves room for. Past the limit, RESTART waits
      // (briefly) for the writer and makes the next write start the file over, which
      // cuts it back to the limit.
      if (static_cast<long long>(frames) * kWalFrameBytes > kWalSizeLimitBytes) {
        sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
      }
      lock.lock();
    }
  });
  return true;
}

void SqliteStore::StopCheckpoints() {
  if (checkpointer_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(checkpointMutex_);
      checkpointStop_ = true;
    }
    checkpointWake_.notify_all();
    checkpointer_.join();
  }
  sqlite3_close(checkpointDb_);
  checkpointDb_ = nullptr;
}

void SqliteStore::CloseDatabase::operator()(sqlite3* db) const { sqlite3_close(db); }

bool SqliteStore::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool SqliteStore::Fail() {
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

bool SqliteStore::Finish(bool ok) {
  if (ok) {
    Reset r(commit_);
    ok = StepDone(commit_);
  }
  if (!ok) {
    lastError_ = sqlite3_errmsg(db_);
    Reset rb(rollback_);
    StepDone(rollback_);
  }
  return ok;
}

bool SqliteStore::Configure(std::string* error) {
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // WAL: readers never wait for the writer; NORMAL syncs at checkpoints, which keeps
  // every commit across a crash of the server (not of the machine's power). The
  // checkpoints themselves are left to the checkpoint thread.
  // PRAGMA takes no parameters; the value is our own constant.
  const std::string walLimit = "PRAGMA journal_size_limit = " + std::to_string(kWalSizeLimitBytes);
  if (!Exec("PRAGMA journal_mode = WAL") || !Exec("PRAGMA synchronous = NORMAL") ||
      !Exec("PRAGMA wal_autocheckpoint = 0") || !Exec(walLimit.c_str())) {
    *error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

int SqliteStore::SchemaVersion() {
  std::unique_lock<std::mutex> lock(mutex_);
  AwaitConnection(lock);
  SqliteStatement s;
  if (!s.Prepare(db_, "PRAGMA user_version") || sqlite3_step(s.get()) != SQLITE_ROW) return -1;
  return sqlite3_column_int(s.get(), 0);
}

bool SqliteStore::Migrate(std::string* error) {
  if (!Exec("BEGIN IMMEDIATE")) {
    *error = sqlite3_errmsg(db_);
    return false;
  }
  auto fail = [&](const std::string& why) {
    *error = why;
    Exec("ROLLBACK");
    return false;
  };
  int version = -1;
  {
    SqliteStatement s;
    if (!s.Prepare(db_, "PRAGMA user_version") || sqlite3_step(s.get()) != SQLITE_ROW) {
      return fail(sqlite3_errmsg(db_));
    }
    version = sqlite3_column_int(s.get(), 0);
  }
  if (version > kSchemaVersion) {
    return fail("the database has schema " + std::to_string(version) + ", this server knows up to " +
                std::to_string(kSchemaVersion));
  }
  for (int step = version; step < kSchemaVersion; ++step) {
    if (!Exec(kSchemaSteps[step])) return fail(sqlite3_errmsg(db_));
  }
  // PRAGMA takes no parameters; the value is our own constant.
  const std::string mark = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  if (!Exec(mark.c_str()) || !Exec("COMMIT")) return fail(sqlite3_errmsg(db_));
  return true;
}

bool SqliteStore::Prepare(std::string* error) {
  const bool ok = begin_.Prepare(db_, "BEGIN IMMEDIATE") && commit_.Prepare(db_, "COMMIT") &&
                  rollback_.Prepare(db_, "ROLLBACK") && upsert_.Prepare(db_, kUpsertSql) &&
                  rename_.Prepare(db_, kRenameSql) && top_.Prepare(db_, kTopSql) && counts_.Prepare(db_, kCountsSql) &&
                  dataVersion_.Prepare(db_, "PRAGMA data_version") && playerRows_.Prepare(db_, kPlayerRowsSql) &&
                  uncount_.Prepare(db_, kUncountSql) && removeRows_.Prepare(db_, kRemoveRowsSql);
  if (!ok) *error = sqlite3_errmsg(db_);
  return ok;
}

bool SqliteStore::Submit(const Submission& s, std::int64_t nowMs, Snapshot* after) {
  std::vector<BatchEntry> batch(1);
  batch[0].submission = &s;
  batch[0].nowMs = nowMs;
  SubmitBatch(batch);
  if (after) *after = batch[0].after;
  return batch[0].ok;
}

void SqliteStore::SubmitBatch(std::vector<BatchEntry>& batch) {
  if (batch.empty()) return;
  std::vector<BatchEntry*> entries;
  entries.reserve(batch.size());
  for (BatchEntry& e : batch) {
    e.ok = false;
    e.after = nullptr;
    entries.push_back(&e);
  }
  std::unique_lock<std::mutex> lock(mutex_);
  AwaitConnection(lock);
  writing_ = true;
  lock.unlock();
  // The connection is this thread's until writing_ is cleared; readers meanwhile get
  // the published boards.
  const bool ok = WriteBatch(entries);
  if (!ok && entries.size() > 1) {
    // One bad submission must not fail the others: each alone, then.
    for (BatchEntry* e : entries) e->ok = WriteBatch({e});
  } else {
    for (BatchEntry* e : entries) e->ok = ok;
  }
  // The copy is made before taking the mutex, which readers need.
  Snapshot boards = cachedGame_ >= 0 ? std::make_shared<const scores::Boards>(cache_) : nullptr;
  lock.lock();
  if (boards) {
    published_ = std::move(boards);
    publishedGame_ = cachedGame_;
  }
  writing_ = false;
  for (BatchEntry* e : entries) {
    if (!e->ok) continue;
    if (cachedGame_ == e->submission->game) {
      e->after = published_;
    } else {
      // The boards were not read back with the write (another connection had made the
      // cache stale, or the batch held several games): read from the database, never
      // the published boards, which may be older than this submission.
      e->after = ReadCurrent(e->submission->game, lock);
    }
  }
  if (waiting_ > 0) idle_.notify_all();
}

void SqliteStore::AwaitConnection(std::unique_lock<std::mutex>& lock) {
  ++waiting_;
  idle_.wait(lock, [this] { return !writing_; });
  --waiting_;
}

void SqliteStore::Publish() {
  published_ = std::make_shared<const scores::Boards>(cache_);
  publishedGame_ = cachedGame_;
}

bool SqliteStore::WriteBatch(const std::vector<BatchEntry*>& batch) {
  {
    Reset r(begin_);
    if (!StepDone(begin_)) return Fail();
  }
  // The write lock is held from here on, so no other connection commits until this
  // transaction ends: whether the cache is still the database's is decided now, and
  // the boards are read back inside the transaction, which spares the locking of a
  // read transaction per statement afterwards.
  const int game = batch.front()->submission->game;
  const bool fresh = CacheIsFresh(game);
  std::int64_t version = 0;
  const bool versioned = fresh || ReadDataVersion(&version);
  if (!fresh) {
    // The published boards are older than another connection's commit: a reader must
    // not be given them while this batch is written, but wait for the boards it reads.
    std::lock_guard<std::mutex> lock(mutex_);
    published_ = nullptr;
  }
  cachedGame_ = -1;  // until the refresh below is committed
  bool ok = true;
  for (const BatchEntry* e : batch) ok = ok && WriteOne(*e->submission, e->nowMs);
  // A cache that another connection made stale is read again whole, still inside the
  // transaction: every submitter's answer then holds its own score, whoever else
  // wrote before.
  bool refreshed = false;
  if (ok && fresh) {
    refreshed = Refresh(batch);
  } else if (ok && versioned && OneGame(batch)) {
    refreshed = ReadBoardsInto(game);
    if (refreshed) cachedDataVersion_ = version;
  }
  if (!Finish(ok)) return false;
  if (refreshed) cachedGame_ = batch.front()->submission->game;
  return true;
}

bool SqliteStore::WriteOne(const Submission& s, std::int64_t nowMs) {
  {
    Reset r(rename_);
    sqlite3_stmt* st = rename_.get();
    if (sqlite3_bind_int(st, 1, s.game) != SQLITE_OK || !BindText(st, 2, s.identity) || !BindText(st, 3, s.name) ||
        sqlite3_bind_int64(st, 4, nowMs) != SQLITE_OK || !StepDone(rename_)) {
      return false;
    }
  }
  for (int t = 1; t <= kGameTypes; ++t) {
    const TypeScore& score = s.scores[static_cast<std::size_t>(t - 1)];
    if (score.score <= 0) continue;
    Reset r(upsert_);
    sqlite3_stmt* st = upsert_.get();
    if (sqlite3_bind_int(st, 1, s.game) != SQLITE_OK || !BindText(st, 2, s.identity) ||
        sqlite3_bind_int(st, 3, t) != SQLITE_OK || sqlite3_bind_int64(st, 4, score.score) != SQLITE_OK ||
        sqlite3_bind_int64(st, 5, score.second) != SQLITE_OK || !BindText(st, 6, s.name) ||
        sqlite3_bind_int64(st, 7, nowMs) != SQLITE_OK || !StepDone(upsert_)) {
      return false;
    }
  }
  return true;
}

bool SqliteStore::OneGame(const std::vector<BatchEntry*>& batch) {
  for (const BatchEntry* e : batch) {
    if (e->submission->game != batch.front()->submission->game) return false;
  }
  return true;
}

bool SqliteStore::Refresh(const std::vector<BatchEntry*>& batch) {
  // Only the batch's players changed: their boards and the counts are read again, the
  // rest of the cache stays (scores never fall, so no one else enters a top five). A
  // rename may have touched any board a player is listed on.
  const int game = batch.front()->submission->game;
  if (!OneGame(batch)) return false;  // the cache holds one game
  if (!ReadCounts(game, &cache_)) return false;
  for (int t = 1; t <= kGameTypes; ++t) {
    Board& board = cache_[static_cast<std::size_t>(t - 1)];
    bool touched = false;
    for (const BatchEntry* e : batch) {
      const Submission& s = *e->submission;
      touched = touched || s.scores[static_cast<std::size_t>(t - 1)].score > 0;
      for (const BoardEntry& e : board.top) touched = touched || e.identity == s.identity;
    }
    if (touched && !ReadTop(game, t, &board)) return false;
  }
  return true;
}

bool SqliteStore::ReadDataVersion(std::int64_t* version) {
  Reset r(dataVersion_);
  if (sqlite3_step(dataVersion_.get()) != SQLITE_ROW) return Fail();
  *version = sqlite3_column_int64(dataVersion_.get(), 0);
  return true;
}

bool SqliteStore::CacheIsFresh(int game) {
  std::int64_t version = 0;
  return cachedGame_ == game && ReadDataVersion(&version) && version == cachedDataVersion_;
}

bool SqliteStore::ReadCounts(int game, scores::Boards* boards) {
  for (Board& b : *boards) b.players = 0;
  Reset r(counts_);
  sqlite3_bind_int(counts_.get(), 1, game);
  int rc;
  while ((rc = sqlite3_step(counts_.get())) == SQLITE_ROW) {
    const int t = sqlite3_column_int(counts_.get(), 0);
    if (t >= 1 && t <= kGameTypes) (*boards)[static_cast<std::size_t>(t - 1)].players = sqlite3_column_int64(counts_.get(), 1);
  }
  return rc == SQLITE_DONE || Fail();
}

bool SqliteStore::ReadTop(int game, int type, Board* board) {
  Reset r(top_);
  sqlite3_stmt* st = top_.get();
  sqlite3_bind_int(st, 1, game);
  sqlite3_bind_int(st, 2, type);
  sqlite3_bind_int(st, 3, kBoardRanks);
  board->top.clear();
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    BoardEntry e;
    const unsigned char* name = sqlite3_column_text(st, 0);
    e.name.assign(name ? reinterpret_cast<const char*>(name) : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    e.score = sqlite3_column_int64(st, 1);
    e.second = sqlite3_column_int64(st, 2);
    const unsigned char* identity = sqlite3_column_text(st, 3);
    e.identity.assign(identity ? reinterpret_cast<const char*>(identity) : "",
                      static_cast<std::size_t>(sqlite3_column_bytes(st, 3)));
    board->top.push_back(std::move(e));
  }
  return rc == SQLITE_DONE || Fail();
}

bool SqliteStore::ReadBoardsInto(int game) {
  bool ok = ReadCounts(game, &cache_);
  for (int t = 1; ok && t <= kGameTypes; ++t) ok = ReadTop(game, t, &cache_[static_cast<std::size_t>(t - 1)]);
  return ok;
}

bool SqliteStore::ReadAll(int game) {
  cachedGame_ = -1;
  // Read before the boards: a commit in between only makes the next check re-read.
  if (!ReadDataVersion(&cachedDataVersion_)) return false;
  // One read transaction, so the counts and the tops are of the same moment.
  if (!Exec("BEGIN")) return Fail();
  const bool ok = ReadBoardsInto(game);
  Exec(ok ? "COMMIT" : "ROLLBACK");
  if (ok) cachedGame_ = game;
  return ok;
}

SqliteStore::Snapshot SqliteStore::CurrentBoards(int game) {
  std::unique_lock<std::mutex> lock(mutex_);
  // While a batch is being written its writer owns the connection; the last published
  // boards are then the answer (the writer publishes newer ones when it is done).
  if (writing_ && published_ && publishedGame_ == game) return published_;
  return ReadCurrent(game, lock);
}

SqliteStore::Snapshot SqliteStore::ReadCurrent(int game, std::unique_lock<std::mutex>& lock) {
  AwaitConnection(lock);
  if (!published_ || publishedGame_ != game || !CacheIsFresh(game)) {
    if (!ReadAll(game)) return nullptr;
    Publish();
  }
  return published_;
}

bool SqliteStore::RemovePlayer(const std::string& identity, std::vector<RemovedRow>* removed) {
  std::unique_lock<std::mutex> lock(mutex_);
  AwaitConnection(lock);
  removed->clear();
  // This connection's own commit leaves data_version as it was: the cache is dropped
  // here, and the published boards with it.
  cachedGame_ = -1;
  published_ = nullptr;
  {
    Reset r(begin_);
    if (!StepDone(begin_)) return Fail();
  }
  bool ok = true;
  {
    Reset r(playerRows_);
    sqlite3_stmt* st = playerRows_.get();
    ok = BindText(st, 1, identity);
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
      RemovedRow row;
      row.game = sqlite3_column_int(st, 0);
      row.type = sqlite3_column_int(st, 1);
      row.score = sqlite3_column_int64(st, 2);
      const unsigned char* name = sqlite3_column_text(st, 3);
      row.name.assign(name ? reinterpret_cast<const char*>(name) : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 3)));
      removed->push_back(std::move(row));
    }
    ok = ok && rc == SQLITE_DONE;
  }
  for (SqliteStatement* step : {&uncount_, &removeRows_}) {
    if (!ok) break;
    Reset r(*step);
    ok = BindText(step->get(), 1, identity) && StepDone(*step);
  }
  ok = Finish(ok);
  if (!ok) removed->clear();
  return ok;
}

bool SqliteStore::SetPageLimit(long long pages) {
  constexpr long long kSqliteMaxPages = 4294967294LL;  // SQLite's own ceiling
  std::unique_lock<std::mutex> lock(mutex_);
  AwaitConnection(lock);
  const std::string sql = "PRAGMA max_page_count = " + std::to_string(pages > 0 ? pages : kSqliteMaxPages);
  return Exec(sql.c_str());
}

std::string SqliteStore::LastError() {
  std::unique_lock<std::mutex> lock(mutex_);
  AwaitConnection(lock);
  return lastError_;
}

}  // namespace scores
