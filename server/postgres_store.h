// The PostgreSQL backend of the score store, for several server instances sharing one
// database: a pool of libpq connections (one per worker), prepared statements only,
// and a schema every instance creates or upgrades on start under an advisory lock.
// The boards for the page are kept in memory and read again by a watcher connection
// soon after any writer (another instance, an admin command) changes them; a
// submitter's own boards are read inside its own transaction.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/score_store.h"

typedef struct pg_conn PGconn;      // libpq's connection and result, kept out of this header
typedef struct pg_result PGresult;

namespace scores {

// True for a libpq connection URI (postgresql:// or postgres://); anything else is
// a path of an SQLite database.
bool IsPostgresUri(const std::string& database);
// The URI as it may be shown, rebuilt from libpq's own parse of it: a password is
// shown as "***"; a URI that libpq cannot parse, or whose parts do not look like what
// they name (a mistyped password may have spilled into the host), shows nothing of
// itself beyond the scheme.
std::string RedactUri(const std::string& uri);

class PostgresStore final : public ScoreStore {
 public:
  // Connects to `uri`, applies the schema steps the database lacks and keeps up to
  // `connections` connections; null with `error` set when that fails (also for a
  // database of a newer schema). No error text holds the password.
  static std::unique_ptr<PostgresStore> Open(const std::string& uri, int connections, std::string* error);
  ~PostgresStore() override;

  bool Submit(const Submission& s, std::int64_t nowMs, Snapshot* after) override;
  // Up to 64 submissions in one round trip and one transaction: the players' renames,
  // one upsert of all their scores, and the boards they touched, read once per game
  // inside it. When a statement fails, each submission is tried alone, so a refused
  // one fails only itself; a player twice in the batch is submitted in turn.
  void SubmitBatch(std::vector<BatchEntry>& batch) override;
  bool PrefersBatches() const override { return true; }
  Snapshot CurrentBoards(int game) override;
  std::string LastError() override;
  int SchemaVersion() override;
  bool Ping() override;
  bool RemovePlayer(const std::string& identity, std::vector<RemovedRow>* removed) override;

 private:
  struct Connection;
  // A pooled connection for the span of one use; returns it to the pool.
  class Lease;
  // What a use of a connection came to; kLost when the connection itself failed, so
  // that the same request may be tried again on a fresh one; kConflict when the
  // database ended the transaction as a deadlock, so that it may be tried again.
  enum class Outcome { kDone, kFailed, kLost, kConflict };

  PostgresStore(std::string uri, int connections);
  // A connection in working order with the statements prepared: an idle one of the
  // pool (unless `fresh`), else a new one; null when the database cannot be reached.
  std::unique_ptr<Connection> Acquire(bool fresh);
  void Release(std::unique_ptr<Connection> c);
  std::unique_ptr<Connection> Connect(const char* role);
  bool Prepare(PGconn* pg);
  static Outcome FailureOf(PGconn* pg, const PGresult* r);
  // Runs `use` on a pooled connection and, when that connection turns out dead, once
  // more on a fresh one.
  template <class Use>
  bool WithConnection(Use use);
  void DropIdle();
  bool Migrate(PGconn* pg, std::string* error);
  bool ReadFrom(PGconn* pg, int game, Boards* out);
  static void FillBoards(const PGresult* r, Boards* out);
  // The watcher's boards of `game` while it is watching, else null; asks the watcher to
  // keep the game from now on.
  Snapshot CachedBoards(int game);
  // The boards `read` in a transaction for the `touched` game types, over `cached` for
  // the others; `read` alone without `cached`.
  static Snapshot Merged(const Snapshot& cached, const Boards& read, const std::vector<std::int64_t>& touched);
  void SetError(const std::string& text);
  // `text` without the password, whatever form it took.
  std::string Scrub(std::string text) const;

  // The watcher: its own connection and thread, keeping cache_ current.
  void Watch();
  bool WatchOnce(PGconn* pg);
  void Wake();
  bool WaitForWake(int timeoutMs);

  const std::string uri_;
  std::vector<std::string> keys_, values_;  // the connection parameters, the operator's and ours
  std::vector<std::string> secrets_;        // the password, as libpq reads it
  const int capacity_;

  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_ = 0;  // connections handed out or idle
  std::string lastError_;

  // The cache, guarded by cacheMutex_. Entries are written only by the watcher, and
  // are read only while `watching_`: a change may have been missed otherwise.
  struct Cached {
    Snapshot boards;
    std::uint64_t ownWrites;  // ownWrites_ as it was before the boards were read
  };
  std::mutex cacheMutex_;
  std::condition_variable cacheChanged_;
  std::map<int, Cached> cache_;
  // The submissions this store has committed: boards read before the latest of them
  // are not shown by this store, which answers its own writes at once.
  std::atomic<std::uint64_t> ownWrites_{0};
  std::set<int> wanted_;  // the games asked for; the watcher reads and keeps these
  bool watching_ = false;
  int watchSocket_ = -1;  // the watcher connection's socket while watching_
  bool stopping_ = false;
  int wakeFd_ = -1;  // an eventfd: stop, or a game newly wanted
  std::thread watcher_;
};

}  // namespace scores
