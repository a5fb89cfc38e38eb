// The SQLite backend of the score store: one database file in WAL mode with a busy
// timeout, prepared statements only, and a schema the server creates and upgrades
// itself (PRAGMA user_version counts the steps applied).
#pragma once

#include <memory>
#include <mutex>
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

  bool Submit(const Submission& s, std::int64_t nowMs) override;
  bool ReadBoards(int game, Boards* out) override;
  std::string LastError() override;

  // The schema step the database is at (the number of steps applied).
  int SchemaVersion();

 private:
  struct CloseDatabase {
    void operator()(sqlite3* db) const;
  };
  explicit SqliteStore(sqlite3* db) : owner_(db), db_(db) {}
  bool Configure(std::string* error);
  bool Migrate(std::string* error);
  bool Prepare(std::string* error);
  bool Exec(const char* sql);
  bool Fail();

  // Declared first, so it closes the connection after every statement is finalised.
  std::unique_ptr<sqlite3, CloseDatabase> owner_;
  sqlite3* db_;
  // One connection, one statement set: the mutex keeps whole submissions and board
  // reads apart; the upsert itself keeps the maximum even across processes.
  std::mutex mutex_;
  std::string lastError_;
  SqliteStatement begin_, commit_, rollback_, upsert_, rename_, top_, counts_;
};

}  // namespace scores
