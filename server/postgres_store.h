// The PostgreSQL backend of the score store, for several server instances sharing one
// database: a pool of libpq connections (one per worker), prepared statements only,
// and a schema every instance creates or upgrades on start under an advisory lock.
// It keeps no boards in memory: another instance may have written since.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/score_store.h"

typedef struct pg_conn PGconn;      // libpq's connection and result, kept out of this header
typedef struct pg_result PGresult;

namespace scores {

// True for a libpq connection URI (postgresql:// or postgres://); anything else is
// a path of an SQLite database.
bool IsPostgresUri(const std::string& database);
// The URI as it may be shown: a password in the user part or among the parameters is
// replaced by "***".
std::string RedactUri(const std::string& uri);

class PostgresStore final : public ScoreStore {
 public:
  // Connects to `uri`, applies the schema steps the database lacks and keeps up to
  // `connections` connections; null with `error` set when that fails (also for a
  // database of a newer schema). No error text holds the password.
  static std::unique_ptr<PostgresStore> Open(const std::string& uri, int connections, std::string* error);
  ~PostgresStore() override;

  bool Submit(const Submission& s, std::int64_t nowMs, Snapshot* after) override;
  Snapshot CurrentBoards(int game) override;
  std::string LastError() override;
  int SchemaVersion() override;
  bool RemovePlayer(const std::string& identity, std::vector<RemovedRow>* removed) override;

 private:
  struct Connection;
  // A pooled connection for the span of one use; returns it to the pool.
  class Lease;

  PostgresStore(std::string uri, int connections);
  // A connection in working order with the statements prepared, connecting anew when
  // the one at hand was lost; null when the database cannot be reached.
  std::unique_ptr<Connection> Acquire();
  void Release(std::unique_ptr<Connection> c);
  std::unique_ptr<Connection> Connect();
  bool Migrate(PGconn* pg, std::string* error);
  bool ReadFrom(PGconn* pg, int game, Boards* out);
  static void FillBoards(const PGresult* r, Boards* out);
  void SetError(const std::string& text);
  // `text` without the password, whatever form it took.
  std::string Scrub(std::string text) const;

  const std::string uri_;
  std::vector<std::string> secrets_;  // the password as written in the URI and decoded
  const int capacity_;

  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_ = 0;  // connections handed out or idle
  std::string lastError_;
};

}  // namespace scores
