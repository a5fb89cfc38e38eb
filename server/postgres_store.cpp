// The PostgreSQL score store. A submission is one short transaction sent in one round
// trip (libpq's pipeline): the rename of the player (which also locks the player's
// rows, in key order, so two submissions of one player queue instead of deadlocking),
// one upsert for all its game types that keeps the maximum in the statement itself,
// and the read of the answer's boards, one statement, so the counts and the tops are
// of the same moment.
//
// A lost connection (the database restarted, the network cut) fails the use at hand;
// the next use connects anew, so the server recovers by itself once the database is
// back, without anything half-written: every write is inside a transaction.
#include "server/postgres_store.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cstdlib>
#include <iterator>

namespace scores {
namespace {

// Taken inside the migration's transaction, so instances starting together apply
// the steps one after the other; any 64-bit number that no other program of the
// database uses will do.
constexpr long long kMigrationLockKey = 0x536b61726e656c31;  // "Skarnel1"

// The schema, one step per entry, each step a list of single statements applied in
// order inside one transaction; a step is never changed once released, later changes
// are new steps. The same tables as the SQLite backend.
struct SchemaStep {
  const char* const* statements;
  std::size_t count;
};
constexpr const char* kStep1[] = {
    // The identity is digits only; "C" makes its ordering (the last tie-break) the
    // same as SQLite's on any database locale.
    "CREATE TABLE scores ("
    "  game integer NOT NULL, identity text COLLATE \"C\" NOT NULL, type integer NOT NULL,"
    "  best bigint NOT NULL, second bigint NOT NULL, name text NOT NULL,"
    "  first_at bigint NOT NULL, last_at bigint NOT NULL, best_at bigint NOT NULL,"
    "  PRIMARY KEY (game, identity, type))",
    "CREATE INDEX scores_by_board ON scores (game, type, best DESC, best_at, identity)",
    // The player counts in 16 shards per board, the player's by a hash of the
    // identity: every new player adds to a count, and a single row per board would
    // make all concurrent submissions of new players wait for each other's commits.
    "CREATE TABLE boards ("
    "  game integer NOT NULL, type integer NOT NULL, shard integer NOT NULL, players bigint NOT NULL,"
    "  PRIMARY KEY (game, type, shard))",
    // Fires for rows the upsert inserts, not for those it updates.
    "CREATE FUNCTION scores_count_player() RETURNS trigger LANGUAGE plpgsql AS $$"
    " BEGIN"
    "  INSERT INTO boards (game, type, shard, players)"
    "  VALUES (NEW.game, NEW.type, hashtext(NEW.identity) & 15, 1)"
    "  ON CONFLICT (game, type, shard) DO UPDATE SET players = boards.players + 1;"
    "  RETURN NULL;"
    " END $$",
    ("CREATE TRIGGER scores_count_players AFTER INSERT ON scores"
     " FOR EACH ROW EXECUTE FUNCTION scores_count_player()"),
};
constexpr SchemaStep kSchemaSteps[] = {
    {kStep1, std::size(kStep1)},
};
constexpr int kSchemaVersion = static_cast<int>(std::size(kSchemaSteps));

// Parameter types, as the server's catalogue numbers them.
constexpr Oid kInt4 = 23, kInt8 = 20, kText = 25, kInt4Array = 1007, kInt8Array = 1016;

struct Prepared {
  const char* name;
  const char* sql;
  int params;
  Oid types[7];
};

// $1 game, $2 identity, $3 name, $4 now; every row of the player, in key order.
constexpr Prepared kRename{
    "rename",
    "UPDATE scores SET name = $3, last_at = GREATEST(last_at, $4) WHERE game = $1 AND identity = $2",
    4,
    {kInt4, kText, kText, kInt8}};
// $5, $6, $7: the types (ascending), bests and second values of the submission. All
// SET expressions see the row as it was, so second and best_at follow the best only
// when the new score is strictly higher.
constexpr Prepared kUpsert{
    "upsert",
    "INSERT INTO scores (game, identity, type, best, second, name, first_at, last_at, best_at)"
    " SELECT $1, $2, v.type, v.best, v.second, $3, $4, $4, $4"
    " FROM unnest($5::integer[], $6::bigint[], $7::bigint[]) AS v (type, best, second)"
    " ON CONFLICT (game, identity, type) DO UPDATE SET"
    "  second = CASE WHEN excluded.best > scores.best THEN excluded.second ELSE scores.second END,"
    "  best_at = CASE WHEN excluded.best > scores.best THEN excluded.best_at ELSE scores.best_at END,"
    "  best = GREATEST(scores.best, excluded.best),"
    "  name = excluded.name,"
    "  last_at = GREATEST(scores.last_at, excluded.last_at)",
    7,
    {kInt4, kText, kText, kInt8, kInt4Array, kInt8Array, kInt8Array}};
// $1 game, $2 game types, $3 ranks: per type one row with the count and no entry,
// or one row per entry, best first.
constexpr Prepared kBoards{
    "boards",
    "SELECT t.type, coalesce(b.players, 0), e.name, e.best, e.second, e.identity"
    " FROM generate_series(1, $2) AS t (type)"
    " LEFT JOIN (SELECT type, sum(players) AS players FROM boards WHERE game = $1 GROUP BY type) b"
    "   ON b.type = t.type"
    " LEFT JOIN LATERAL (SELECT name, best, second, identity, best_at FROM scores"
    "   WHERE game = $1 AND type = t.type ORDER BY best DESC, best_at, identity LIMIT $3) e ON true"
    " ORDER BY t.type, e.best DESC, e.best_at, e.identity",
    3,
    {kInt4, kInt4, kInt8}};
constexpr Prepared kVersion{"version", "SELECT version FROM skarnel_schema_version", 0, {}};

constexpr const Prepared* kStatements[] = {&kRename, &kUpsert, &kBoards, &kVersion};

// Owns a result.
struct Result {
  explicit Result(PGresult* r) : r(r) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  bool Ok() const {
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
  PGresult* r;
};

Result Run(PGconn* pg, const Prepared& p, const char* const* values = nullptr) {
  return Result(PQexecPrepared(pg, p.name, p.params, values, nullptr, nullptr, 0));
}

// A statement used once (the migration's): prepared unnamed, then run.
bool RunOnce(PGconn* pg, const char* sql, int params = 0, const char* const* values = nullptr) {
  Result prepared(PQprepare(pg, "", sql, params, nullptr));
  if (!prepared.Ok()) return false;
  Result done(PQexecPrepared(pg, "", params, values, nullptr, nullptr, 0));
  return done.Ok();
}

// libpq prints server notices ("relation already exists, skipping") to standard
// error unless told otherwise; the server's log is its own.
void IgnoreNotice(void*, const char*) {}

std::string FirstLine(const char* text) {
  std::string s = text ? text : "";
  const std::size_t end = s.find('\n');
  if (end != std::string::npos) s.resize(end);
  return s.empty() ? "the database connection failed" : s;
}

// An array literal of integers: {1,2,3}.
std::string ArrayText(const std::vector<std::int64_t>& values) {
  std::string out = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(values[i]);
  }
  return out + "}";
}

std::int64_t Integer(const PGresult* r, int row, int column) {
  return std::strtoll(PQgetvalue(r, row, column), nullptr, 10);
}

}  // namespace

bool IsPostgresUri(const std::string& database) {
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

namespace {

// Where the password sits in a URI: [begin, end) ranges, the user part's first, then
// each "password=" parameter's value.
std::vector<std::pair<std::size_t, std::size_t>> PasswordRanges(const std::string& uri) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  const std::size_t scheme = uri.find("://");
  if (scheme == std::string::npos) return out;
  const std::size_t start = scheme + 3;
  const std::size_t authorityEnd = std::min(uri.find_first_of("/?#", start), uri.size());
  const std::size_t at = uri.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
  if (at != std::string::npos && at >= start) {
    const std::size_t colon = uri.find(':', start);
    if (colon != std::string::npos && colon < at) out.emplace_back(colon + 1, at);
  }
  std::size_t q = uri.find('?', start);
  while (q != std::string::npos && q < uri.size()) {
    const std::size_t begin = q + 1;
    const std::size_t end = std::min(uri.find_first_of("&#", begin), uri.size());
    constexpr std::string_view kKey = "password=";
    if (uri.compare(begin, kKey.size(), kKey) == 0) out.emplace_back(begin + kKey.size(), end);
    q = end < uri.size() && uri[end] == '&' ? end : std::string::npos;
  }
  return out;
}

}  // namespace

std::string RedactUri(const std::string& uri) {
  std::string out = uri;
  const auto ranges = PasswordRanges(uri);
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) out.replace(it->first, it->second - it->first, "***");
  return out;
}

struct PostgresStore::Connection {
  explicit Connection(PGconn* pg) : pg(pg) {}
  ~Connection() { PQfinish(pg); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  PGconn* pg;
};

class PostgresStore::Lease {
 public:
  explicit Lease(PostgresStore& store) : store_(store), c_(store.Acquire()) {}
  ~Lease() {
    if (c_) store_.Release(std::move(c_));
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  PGconn* get() const { return c_ ? c_->pg : nullptr; }

 private:
  PostgresStore& store_;
  std::unique_ptr<Connection> c_;
};

PostgresStore::PostgresStore(std::string uri, int connections)
    : uri_(std::move(uri)), capacity_(connections < 1 ? 1 : connections) {
  for (const auto& [begin, end] : PasswordRanges(uri_)) {
    if (end > begin) secrets_.push_back(uri_.substr(begin, end - begin));
  }
  if (PQconninfoOption* options = PQconninfoParse(uri_.c_str(), nullptr)) {
    for (PQconninfoOption* o = options; o->keyword; ++o) {
      if (std::string_view(o->keyword) == "password" && o->val && *o->val) secrets_.emplace_back(o->val);
    }
    PQconninfoFree(options);
  }
}

PostgresStore::~PostgresStore() = default;

std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& uri, int connections, std::string* error) {
  std::unique_ptr<PostgresStore> store(new PostgresStore(uri, connections));
  std::unique_ptr<Connection> c = store->Connect();
  if (!c) {
    *error = store->lastError_;
    return nullptr;
  }
  if (!store->Migrate(c->pg, error)) {
    *error = store->Scrub(*error);
    return nullptr;
  }
  // The statements are prepared after the migration: they name its tables.
  for (const Prepared* p : kStatements) {
    Result r(PQprepare(c->pg, p->name, p->sql, p->params, p->types));
    if (!r.Ok()) {
      *error = store->Scrub(FirstLine(PQerrorMessage(c->pg)));
      return nullptr;
    }
  }
  store->open_ = 1;
  store->idle_.push_back(std::move(c));
  return store;
}

std::string PostgresStore::Scrub(std::string text) const {
  for (const std::string& secret : secrets_) {
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
      text.replace(at, secret.size(), "***");
    }
  }
  return text;
}

std::unique_ptr<PostgresStore::Connection> PostgresStore::Connect() {
  // The URI comes last, so what it sets wins over these defaults: a dead address or a
  // silent peer fails the request at hand within seconds instead of holding a worker.
  const char* const keys[] = {"connect_timeout", "tcp_user_timeout", "application_name", "dbname", nullptr};
  const char* const values[] = {"5", "10000", "skarnel-scores", uri_.c_str(), nullptr};
  auto c = std::make_unique<Connection>(PQconnectdbParams(keys, values, 1));
  if (!c->pg || PQstatus(c->pg) != CONNECTION_OK) {
    SetError("cannot connect to the database: " + FirstLine(c->pg ? PQerrorMessage(c->pg) : nullptr));
    return nullptr;
  }
  PQsetNoticeProcessor(c->pg, IgnoreNotice, nullptr);
  return c;
}

bool PostgresStore::Migrate(PGconn* pg, std::string* error) {
  auto fail = [&](const std::string& why) {
    *error = why;
    RunOnce(pg, "ROLLBACK");
    return false;
  };
  auto failed = [&] { return fail(FirstLine(PQerrorMessage(pg))); };
  // Instances that start together wait here for the one that came first; the lock
  // ends with the transaction.
  const std::string lock = "SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLockKey) + ")";
  if (!RunOnce(pg, "BEGIN") || !RunOnce(pg, lock.c_str())) return failed();
  if (!RunOnce(pg, "CREATE TABLE IF NOT EXISTS skarnel_schema_version (version integer NOT NULL)")) return failed();
  int version = 0;
  {
    Result prepared(PQprepare(pg, "", "SELECT version FROM skarnel_schema_version", 0, nullptr));
    if (!prepared.Ok()) return failed();
    Result r(PQexecPrepared(pg, "", 0, nullptr, nullptr, nullptr, 0));
    if (!r.Ok()) return failed();
    if (PQntuples(r.r) == 0) {
      if (!RunOnce(pg, "INSERT INTO skarnel_schema_version (version) VALUES (0)")) return failed();
    } else {
      version = static_cast<int>(Integer(r.r, 0, 0));
    }
  }
  if (version > kSchemaVersion) {
    return fail("the database has schema " + std::to_string(version) + ", this server knows up to " +
                std::to_string(kSchemaVersion));
  }
  for (int step = version; step < kSchemaVersion; ++step) {
    const SchemaStep& s = kSchemaSteps[step];
    for (std::size_t i = 0; i < s.count; ++i) {
      if (!RunOnce(pg, s.statements[i])) return failed();
    }
  }
  const std::string mark = std::to_string(kSchemaVersion);
  const char* const values[] = {mark.c_str()};
  if (!RunOnce(pg, "UPDATE skarnel_schema_version SET version = $1::integer", 1, values) || !RunOnce(pg, "COMMIT")) {
    return failed();
  }
  return true;
}

std::unique_ptr<PostgresStore::Connection> PostgresStore::Acquire() {
  std::unique_ptr<Connection> c;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    returned_.wait(lock, [this] { return !idle_.empty() || open_ < capacity_; });
    if (!idle_.empty()) {
      c = std::move(idle_.back());
      idle_.pop_back();
    } else {
      ++open_;
    }
  }
  if (c) {
    // An idle connection whose server went away has the goodbye (or the end of the
    // stream) waiting on its socket: reading it marks the connection as lost.
    pollfd p{PQsocket(c->pg), POLLIN, 0};
    if (PQstatus(c->pg) == CONNECTION_OK && ::poll(&p, 1, 0) > 0) PQconsumeInput(c->pg);
    if (PQstatus(c->pg) == CONNECTION_OK && PQtransactionStatus(c->pg) == PQTRANS_IDLE) return c;
    c.reset();
  }
  c = Connect();
  for (const Prepared* p : kStatements) {
    if (!c) break;
    Result r(PQprepare(c->pg, p->name, p->sql, p->params, p->types));
    if (!r.Ok()) {
      SetError("preparing a statement failed: " + FirstLine(PQerrorMessage(c->pg)));
      c.reset();
    }
  }
  if (!c) {
    std::lock_guard<std::mutex> lock(mutex_);
    --open_;
    returned_.notify_one();
  }
  return c;
}

void PostgresStore::Release(std::unique_ptr<Connection> c) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (PQstatus(c->pg) == CONNECTION_OK && PQtransactionStatus(c->pg) == PQTRANS_IDLE &&
      PQpipelineStatus(c->pg) == PQ_PIPELINE_OFF) {
    idle_.push_back(std::move(c));
  } else {
    --open_;  // lost: the next Acquire connects anew
  }
  returned_.notify_one();
}

void PostgresStore::SetError(const std::string& text) {
  std::string scrubbed = Scrub(text);
  std::lock_guard<std::mutex> lock(mutex_);
  lastError_ = std::move(scrubbed);
}

bool PostgresStore::Submit(const Submission& s, std::int64_t nowMs, Snapshot* after) {
  if (after) after->reset();
  Lease lease(*this);
  PGconn* pg = lease.get();
  if (!pg) return false;

  std::vector<std::int64_t> types, bests, seconds;
  for (int t = 1; t <= kGameTypes; ++t) {
    const TypeScore& score = s.scores[static_cast<std::size_t>(t - 1)];
    if (score.score <= 0) continue;
    types.push_back(t);
    bests.push_back(score.score);
    seconds.push_back(score.second);
  }
  const std::string game = std::to_string(s.game), now = std::to_string(nowMs);
  const std::string typeList = ArrayText(types), bestList = ArrayText(bests), secondList = ArrayText(seconds);
  const char* const values[] = {game.c_str(),     s.identity.c_str(), s.name.c_str(),    now.c_str(),
                                typeList.c_str(), bestList.c_str(),   secondList.c_str()};

  const std::string boardTypes = std::to_string(kGameTypes), ranks = std::to_string(kBoardRanks);
  const char* const boardValues[] = {game.c_str(), boardTypes.c_str(), ranks.c_str()};

  // One round trip: the statements up to the sync form one implicit transaction,
  // committed at the sync, or rolled back whole when any of them fails. The boards are
  // read inside it, so they hold this submission; they are used only once the commit
  // has succeeded.
  std::vector<const Prepared*> sent;
  bool ok = PQenterPipelineMode(pg) == 1;
  auto send = [&](const Prepared& p, const char* const* v) {
    ok = ok && PQsendQueryPrepared(pg, p.name, p.params, v, nullptr, nullptr, 0) == 1;
    if (ok) sent.push_back(&p);
  };
  send(kRename, values);
  if (!types.empty()) send(kUpsert, values);
  if (after) send(kBoards, boardValues);
  ok = ok && PQpipelineSync(pg) == 1;

  auto boards = std::make_shared<Boards>();
  std::string error;
  for (const Prepared* p : sent) {
    if (!ok) break;
    Result r(PQgetResult(pg));
    ok = r.r && r.Ok();
    if (!ok) break;
    if (p == &kBoards) FillBoards(r.r, boards.get());
    Result end(PQgetResult(pg));  // null: the end of this statement's results
    ok = end.r == nullptr;
  }
  if (ok) {
    Result sync(PQgetResult(pg));
    ok = sync.r && PQresultStatus(sync.r) == PGRES_PIPELINE_SYNC;
  }
  if (!ok) {
    SetError("storing a submission failed: " + FirstLine(PQerrorMessage(pg)));
    // A connection left inside the pipeline is not reused (see Release).
    return false;
  }
  PQexitPipelineMode(pg);
  if (after) *after = std::move(boards);
  return true;
}

void PostgresStore::FillBoards(const PGresult* r, Boards* out) {
  for (Board& b : *out) {
    b.players = 0;
    b.top.clear();
  }
  for (int row = 0; row < PQntuples(r); ++row) {
    const std::int64_t t = Integer(r, row, 0);
    if (t < 1 || t > kGameTypes) continue;
    Board& b = (*out)[static_cast<std::size_t>(t - 1)];
    b.players = Integer(r, row, 1);
    if (PQgetisnull(r, row, 2)) continue;  // a board without entries
    BoardEntry e;
    e.name.assign(PQgetvalue(r, row, 2), static_cast<std::size_t>(PQgetlength(r, row, 2)));
    e.score = Integer(r, row, 3);
    e.second = Integer(r, row, 4);
    e.identity.assign(PQgetvalue(r, row, 5), static_cast<std::size_t>(PQgetlength(r, row, 5)));
    b.top.push_back(std::move(e));
  }
}

bool PostgresStore::ReadFrom(PGconn* pg, int game, Boards* out) {
  const std::string g = std::to_string(game), types = std::to_string(kGameTypes), ranks = std::to_string(kBoardRanks);
  const char* const values[] = {g.c_str(), types.c_str(), ranks.c_str()};
  Result r = Run(pg, kBoards, values);
  if (!r.Ok()) {
    SetError("reading the boards failed: " + FirstLine(PQerrorMessage(pg)));
    return false;
  }
  FillBoards(r.r, out);
  return true;
}

PostgresStore::Snapshot PostgresStore::CurrentBoards(int game) {
  Lease lease(*this);
  if (!lease.get()) return nullptr;
  auto boards = std::make_shared<Boards>();
  if (!ReadFrom(lease.get(), game, boards.get())) return nullptr;
  return boards;
}

int PostgresStore::SchemaVersion() {
  Lease lease(*this);
  if (!lease.get()) return -1;
  Result r = Run(lease.get(), kVersion);
  if (!r.Ok() || PQntuples(r.r) != 1) return -1;
  return static_cast<int>(Integer(r.r, 0, 0));
}

std::string PostgresStore::LastError() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastError_;
}

// One statement, so one transaction: the rows go, and the player's shard of each
// board they were on counts one less.
bool PostgresStore::RemovePlayer(const std::string& identity, std::vector<RemovedRow>* removed) {
  removed->clear();
  Lease lease(*this);
  PGconn* pg = lease.get();
  if (!pg) return false;
  static constexpr char kSql[] =
      "WITH gone AS (DELETE FROM scores WHERE identity = $1 RETURNING game, type, best, name),"
      " uncounted AS (UPDATE boards b SET players = b.players - 1 FROM gone g"
      "   WHERE b.game = g.game AND b.type = g.type AND b.shard = hashtext($1) & 15 RETURNING 1)"
      " SELECT game, type, best, name FROM gone ORDER BY game, type";
  const Oid types[] = {kText};
  const char* const values[] = {identity.c_str()};
  Result r(PQexecParams(pg, kSql, 1, types, values, nullptr, nullptr, 0));
  if (!r.Ok()) {
    SetError("removing a player failed: " + FirstLine(PQerrorMessage(pg)));
    return false;
  }
  for (int row = 0; row < PQntuples(r.r); ++row) {
    RemovedRow out;
    out.game = static_cast<int>(Integer(r.r, row, 0));
    out.type = static_cast<int>(Integer(r.r, row, 1));
    out.score = Integer(r.r, row, 2);
    out.name.assign(PQgetvalue(r.r, row, 3), static_cast<std::size_t>(PQgetlength(r.r, row, 3)));
    removed->push_back(std::move(out));
  }
  return true;
}

}  // namespace scores
