// The SQLite backend of the score store: one database file in WAL mode with a busy
// timeout, prepared statements only, and a schema the server creates and upgrades
// itself (PRAGMA user_version counts the steps applied).
#pragma once

#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#include <string>

#include "server/score_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace scores {

// One prepared statement, finalised with its owner.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  bool Prepare(sqlite3* db, const char* sql);
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteStore final : public ScoreStore {
 public:
  // Opens or creates the database at `path` and applies the schema steps it lacks;
  // null with `error` set when that fails (also for a database of a newer schema).
  static std::unique_ptr<SqliteStore> Open(const std::string& path, std::string* error);
  ~SqliteStore() override;

  bool Submit(const Submission& s, std::int64_t nowMs, Snapshot* after) override;
  // The whole batch in one transaction (each submission alone when one of them fails),
  // and the boards read back inside it: every entry's answer holds its own score.
  void SubmitBatch(std::vector<BatchEntry>& batch) override;
  bool PrefersBatches() const override { return true; }
  Snapshot CurrentBoards(int game) override;
  std::string LastError() override;

  int SchemaVersion() override;
  bool RemovePlayer(const std::string& identity, std::vector<RemovedRow>* removed) override;
  // Caps the database at `pages` pages on this store's own connection, as a full disk
  // would (0: no cap of ours); for the tests of a full database. False when refused.
  bool SetPageLimit(long long pages);

 private:
  struct CloseDatabase {
    void operator()(sqlite3* db) const;
  };
  explicit SqliteStore(sqlite3* db) : owner_(db), db_(db) {}
  bool Configure(std::string* error);
  bool StartCheckpoints(const std::string& path, std::string* error);
  void StopCheckpoints();
  bool Migrate(std::string* error);
  bool Prepare(std::string* error);
  bool Exec(const char* sql);
  bool Fail();
  // Ends the open write transaction: commits it when `ok`, else (or when the commit
  // fails) rolls it back and keeps the error; true when it was committed.
  bool Finish(bool ok);
  // The boards are kept in memory between reads: a submission re-reads only the boards
  // it touched, and a commit by another connection (another server process on the same
  // file) sends the next read to the database for everything.
  bool CacheIsFresh(int game);
  bool ReadDataVersion(std::int64_t* version);
  bool ReadTop(int game, int type, Board* board);
  bool ReadCounts(int game, scores::Boards* boards);
  // Every board of `game` into the cache, inside the caller's transaction.
  bool ReadBoardsInto(int game);
  bool ReadAll(int game);
  // The boards as the database holds them now: waits, with `lock` on mutex_, for the
  // connection, then reads unless the cache is fresh.
  Snapshot ReadCurrent(int game, std::unique_lock<std::mutex>& lock);
  bool WriteBatch(const std::vector<BatchEntry*>& batch);
  bool WriteOne(const Submission& s, std::int64_t nowMs);
  // Reads back, inside the batch's transaction, what its writes changed in the cache.
  bool Refresh(const std::vector<BatchEntry*>& batch);
  static bool OneGame(const std::vector<BatchEntry*>& batch);
  void Publish();
  // Waits, with `lock` on mutex_, until no batch is being written.
  void AwaitConnection(std::unique_lock<std::mutex>& lock);

  // Declared first, so it closes the connection after every statement is finalised.
  std::unique_ptr<sqlite3, CloseDatabase> owner_;
  sqlite3* db_;
  // One connection, one statement set. The connection and the cache belong to the
  // thread that set writing_, or else to whoever holds the mutex while writing_ is
  // false. The upsert itself keeps the maximum even across processes.
  std::mutex mutex_;
  std::condition_variable idle_;  // threads wait here for the connection
  int waiting_ = 0;                // how many
  bool writing_ = false;

  // Checkpoints (copying the WAL back into the database, with its syncs) run on a
  // connection and a thread of their own, so no submission waits for one.
  sqlite3* checkpointDb_ = nullptr;
  std::thread checkpointer_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool checkpointStop_ = false;
  std::string lastError_;
  SqliteStatement begin_, commit_, rollback_, upsert_, rename_, top_, counts_, dataVersion_;
  SqliteStatement playerRows_, uncount_, removeRows_;
  scores::Boards cache_{};  // the connection owner's working copy
  int cachedGame_ = -1;      // -1: nothing cached
  Snapshot published_;       // the last complete cache, under the mutex
  int publishedGame_ = -1;   // its game, under the mutex
  std::int64_t cachedDataVersion_ = 0;
};

}  // namespace scores
