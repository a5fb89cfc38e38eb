// The PostgreSQL score store. A submission is one short transaction sent in one round
// trip (libpq's pipeline): the rename of the player, which first locks the player's
// rows in key order, so that two submissions of one player queue instead of
// deadlocking; one upsert for all its game types that keeps the maximum in the
// statement itself; and the read of the answer's boards, one statement, so the
// counts and the tops are of the same moment. The server hands the store batches of
// the submissions that arrived meanwhile: a batch is the same transaction for all of
// them, with the renames in key order and one upsert for every score of the batch,
// so that the player counts, which a trigger keeps once per statement, grow once per
// batch, each batch in a shard of every board chosen by its transaction. Two
// instances' batches seldom meet on a shard, and when they do, they lock the counts
// in one order (the trigger adds in key order), so they wait for each other rather
// than deadlock. What can still deadlock is rare: rows that appear between a batch's
// renames and its upsert (a player's first scores, sent to two instances at once).
// PostgreSQL then ends one of the transactions, which is tried again.
//
// A connection is put back into the pool only after a use without any error. A use
// whose pooled connection turns out dead (the database restarted, the network cut) is
// tried once more on a fresh connection, so a restart costs no failed request once the
// database is back; nothing is ever half-written, as every write is one transaction.
//
// The page's boards come from memory. A watcher connection of each instance looks a
// few times a second whether the database's snapshot has moved since the boards were
// read: when no transaction has ended or begun writing since, nothing anyone wrote
// can have become visible, and the look costs one trivial query; otherwise the boards
// are read again. This sees every writer (another instance, an admin command, a
// hand-made fix) without costing the writers anything: a trigger's NOTIFY would hold
// a database-wide lock through every submission's commit, which halved the rate of
// submissions where it was measured. While the watcher's connection is down the
// boards are read from the database instead.
#include "server/postgres_store.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <tuple>
#include <utility>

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
// Step 2: the player counts grow once per statement, by what it inserted, instead of
// once per inserted row: a batch of submissions adds to each count it touches once.
constexpr const char* kStep2[] = {
    "DROP TRIGGER scores_count_players ON scores",
    "DROP FUNCTION scores_count_player()",
    "CREATE FUNCTION scores_count_players() RETURNS trigger LANGUAGE plpgsql AS $$"
    " BEGIN"
    "  INSERT INTO boards (game, type, shard, players)"
    "  SELECT game, type, hashtext(identity) & 15, count(*) FROM inserted"
    "  GROUP BY 1, 2, 3 ORDER BY 1, 2, 3"
    "  ON CONFLICT (game, type, shard) DO UPDATE SET players = boards.players + excluded.players;"
    "  RETURN NULL;"
    " END $$",
    ("CREATE TRIGGER scores_count_players AFTER INSERT ON scores"
     " REFERENCING NEW TABLE AS inserted FOR EACH STATEMENT EXECUTE FUNCTION scores_count_players()"),
};
// Step 3: a statement adds what it inserted to one shard of each board, chosen by its
// transaction's number, in place of each player's own shard. A batch of a few dozen
// new players locked nearly every shard of the boards they share until its commit,
// so two instances' batches took turns; now two batches meet on a shard one time in
// 16. A board's count is the sum of its shards either way, so the counts made by the
// earlier steps stay right.
constexpr const char* kStep3[] = {
    "CREATE OR REPLACE FUNCTION scores_count_players() RETURNS trigger LANGUAGE plpgsql AS $$"
    " BEGIN"
    "  INSERT INTO boards (game, type, shard, players)"
    "  SELECT game, type, (pg_current_xact_id()::text::bigint) & 15, count(*) FROM inserted"
    "  GROUP BY 1, 2, 3 ORDER BY 1, 2, 3"
    "  ON CONFLICT (game, type, shard) DO UPDATE SET players = boards.players + excluded.players;"
    "  RETURN NULL;"
    " END $$",
};
constexpr SchemaStep kSchemaSteps[] = {
    {kStep1, std::size(kStep1)},
    {kStep2, std::size(kStep2)},
    {kStep3, std::size(kStep3)},
};
constexpr int kSchemaVersion = static_cast<int>(std::size(kSchemaSteps));

// The connection parameters the store adds where the operator's URI leaves them out,
// so that a dead database host fails a request within seconds rather than hours: TCP
// keepalives notice a silent peer after about idle + interval * count seconds, the
// user timeout bounds data left unacknowledged, and the statement timeout bounds a
// query the server is slow to finish (set through "options", added to the
// operator's own unless those name a statement timeout themselves).
constexpr const char kConnectTimeoutSeconds[] = "5";  // libpq's own minimum is 2
constexpr const char kKeepaliveIdleSeconds[] = "3";
constexpr const char kKeepaliveIntervalSeconds[] = "1";
constexpr const char kKeepaliveCount[] = "3";
constexpr const char kTcpUserTimeoutMs[] = "6000";
constexpr const char kStatementTimeoutMs[] = "5000";
constexpr const char kApplicationName[] = "skarnel-scores";
constexpr const char kWatcherApplicationName[] = "skarnel-scores-watcher";
// Session settings sent with every connection: the statement timeout above, and the
// generic plan of each prepared statement from its first use. The statements are
// small and their best plan does not depend on the values bound, so planning them
// again for each of the first executions on every connection only costs the
// database time.
constexpr std::pair<const char*, const char*> kSessionSettings[] = {
    {"statement_timeout", kStatementTimeoutMs},
    {"plan_cache_mode", "force_generic_plan"},
};

// The watcher: a look for changes every kWatchIntervalMs (a change shows within about
// this much plus the time of one read of the boards), a new try every
// kWatcherRetryMs while the database is away, and a bound on the games kept (the
// server asks for one).
constexpr int kWatchIntervalMs = 100;
constexpr int kWatcherRetryMs = 200;
constexpr std::size_t kMaxCachedGames = 8;

// How long Ping waits for a pooled connection before answering from the watcher's
// state: every connection busy means the database is answering.
constexpr std::chrono::milliseconds kPingWait{200};

// How long the boards of the page wait for the watcher to read again after this
// store's own submissions, before reading the database themselves.
constexpr std::chrono::seconds kOwnWritesWait{1};

// What is shown of a URI that libpq cannot parse, or whose parse does not look right.
constexpr const char kUnshownUri[] = "(a URI that does not parse; not shown, as it may hold a password)";

// Parameter types, as the server's catalogue numbers them.
constexpr Oid kInt4 = 23, kInt8 = 20, kText = 25, kInt4Array = 1007, kInt8Array = 1016, kTextArray = 1009;

struct Prepared {
  const char* name;
  const char* sql;
  int params;
  Oid types[7];
};

// $1 game, $2 identity, $3 name, $4 now: every row of the player, locked first in
// key order. An UPDATE alone locks rows in the order its scan meets them, which for
// two statements is not the same once rows have moved in the table (a scan of the
// table rather than of the key, as on a small one); rows locked in two orders
// deadlock.
constexpr Prepared kRename{
    "rename",
    "UPDATE scores SET name = $3, last_at = GREATEST(last_at, $4) WHERE game = $1 AND identity = $2"
    " AND type = ANY (ARRAY(SELECT type FROM scores WHERE game = $1 AND identity = $2 ORDER BY type FOR UPDATE))",
    4,
    {kInt4, kText, kText, kInt8}};
// What an upsert does to a row that is already there. All SET expressions see the row
// as it was, so second and best_at follow the best only when the new score is strictly
// higher. (A macro: both upserts below share the text.)
#define SKARNEL_KEEP_THE_MAXIMUM                                                                  \
  " ON CONFLICT (game, identity, type) DO UPDATE SET"                                             \
  "  second = CASE WHEN excluded.best > scores.best THEN excluded.second ELSE scores.second END,"  \
  "  best_at = CASE WHEN excluded.best > scores.best THEN excluded.best_at ELSE scores.best_at END," \
  "  best = GREATEST(scores.best, excluded.best),"                                                \
  "  name = excluded.name,"                                                                       \
  "  last_at = GREATEST(scores.last_at, excluded.last_at)"
// $5, $6, $7: the types (ascending), bests and second values of the submission.
constexpr Prepared kUpsert{
    "upsert",
    "INSERT INTO scores (game, identity, type, best, second, name, first_at, last_at, best_at)"
    " SELECT $1, $2, v.type, v.best, v.second, $3, $4, $4, $4"
    " FROM unnest($5::integer[], $6::bigint[], $7::bigint[]) AS v (type, best, second)" SKARNEL_KEEP_THE_MAXIMUM,
    7,
    {kInt4, kText, kText, kInt8, kInt4Array, kInt8Array, kInt8Array}};
// The batch form of kUpsert: one row of the arrays per score, in key order.
// $1 games, $2 identities, $3 types, $4 bests, $5 seconds, $6 names, $7 nows.
constexpr Prepared kUpsertMany{
    "upsert_many",
    "INSERT INTO scores (game, identity, type, best, second, name, first_at, last_at, best_at)"
    " SELECT v.game, v.identity, v.type, v.best, v.second, v.name, v.now, v.now, v.now"
    " FROM unnest($1::integer[], $2::text[], $3::integer[], $4::bigint[], $5::bigint[], $6::text[], $7::bigint[])"
    "   AS v (game, identity, type, best, second, name, now)" SKARNEL_KEEP_THE_MAXIMUM,
    7,
    {kInt4Array, kTextArray, kInt4Array, kInt8Array, kInt8Array, kTextArray, kInt8Array}};
#undef SKARNEL_KEEP_THE_MAXIMUM
// $1 game, $2 game types, $3 ranks: per type one row with the count and no entry,
// or one row per entry, best first. (A macro: the statements below share the text.)
#define SKARNEL_ALL_BOARDS                                                                          \
  " FROM generate_series(1, $2) AS t (type)"                                                        \
  " LEFT JOIN (SELECT type, sum(players) AS players FROM boards WHERE game = $1 GROUP BY type) b"    \
  "   ON b.type = t.type"                                                                           \
  " LEFT JOIN LATERAL (SELECT name, best, second, identity, best_at FROM scores"                    \
  "   WHERE game = $1 AND type = t.type ORDER BY best DESC, best_at, identity LIMIT $3) e ON true"  \
  " ORDER BY t.type, e.best DESC, e.best_at, e.identity"
constexpr Prepared kBoards{
    "boards", "SELECT t.type, coalesce(b.players, 0), e.name, e.best, e.second, e.identity" SKARNEL_ALL_BOARDS, 3,
    {kInt4, kInt4, kInt8}};
// The same for the listed game types only ($2, ascending): the boards a submission
// touched, when the others come from memory.
constexpr Prepared kTouchedBoards{
    "touched_boards",
    "SELECT t.type, coalesce(b.players, 0), e.name, e.best, e.second, e.identity"
    " FROM unnest($2::integer[]) AS t (type)"
    " LEFT JOIN (SELECT type, sum(players) AS players FROM boards WHERE game = $1 AND type = ANY ($2::integer[])"
    "   GROUP BY type) b ON b.type = t.type"
    " LEFT JOIN LATERAL (SELECT name, best, second, identity, best_at FROM scores"
    "   WHERE game = $1 AND type = t.type ORDER BY best DESC, best_at, identity LIMIT $3) e ON true"
    " ORDER BY t.type, e.best DESC, e.best_at, e.identity",
    3,
    {kInt4, kInt4Array, kInt8}};
// kBoards with, on every row, the snapshot the statement read them in.
constexpr Prepared kBoardsAt{
    "boards_at",
    "SELECT t.type, coalesce(b.players, 0), e.name, e.best, e.second, e.identity, pg_current_snapshot()::text"
    SKARNEL_ALL_BOARDS,
    3,
    {kInt4, kInt4, kInt8}};
#undef SKARNEL_ALL_BOARDS
// The snapshot a statement now reads in: which transactions have ended, which are
// running, and where the next one begins.
constexpr Prepared kSnapshot{"snapshot", "SELECT pg_current_snapshot()::text", 0, {}};
constexpr Prepared kVersion{"version", "SELECT version FROM skarnel_schema_version", 0, {}};

constexpr Prepared kPing{"ping", "SELECT 1", 0, {}};

constexpr const Prepared* kStatements[] = {&kRename,    &kUpsert,   &kUpsertMany, &kBoards, &kTouchedBoards,
                                           &kBoardsAt, &kSnapshot, &kVersion,    &kPing};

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

// True when the failure that `r` reports (null: no result at hand) ended the connection
// itself: libpq lost it, or the server said it was going away (SQLSTATE class 08, a
// connection exception, or 57P01..57P03, a shutdown or a restart).
bool ConnectionLost(PGconn* pg, const PGresult* r) {
  if (PQstatus(pg) == CONNECTION_OK) {
    // The goodbye may be read already while the end of the stream is not yet.
    pollfd p{PQsocket(pg), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) PQconsumeInput(pg);
  }
  if (PQstatus(pg) != CONNECTION_OK) return true;
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (!state) return false;
  return std::strncmp(state, "08", 2) == 0 || std::strcmp(state, "57P01") == 0 ||
         std::strcmp(state, "57P02") == 0 || std::strcmp(state, "57P03") == 0;
}

// True when the peer of `socket` has hung up: what the watcher would read next is
// the end of its connection.
bool HungUp(int socket) {
  pollfd p{socket, POLLRDHUP, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// --- The URI as libpq reads it ---------------------------------------------------

// The parameters a URI sets, in libpq's order of keywords; false when libpq cannot
// parse it. libpq's own message is dropped: it may quote the password.
bool ParseUri(const std::string& uri, std::vector<std::pair<std::string, std::string>>* out) {
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), &message);
  if (message) PQfreemem(message);
  if (!options) return false;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (o->val) out->emplace_back(o->keyword, o->val);
  }
  PQconninfoFree(options);
  return true;
}

std::string Lookup(const std::vector<std::pair<std::string, std::string>>& params, std::string_view key) {
  for (const auto& [k, v] : params) {
    if (k == key) return v;
  }
  return {};
}

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == ',') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

bool AllOf(const std::string& text, const char* allowed) {
  return text.find_first_not_of(allowed) == std::string::npos;
}

constexpr const char kDigits[] = "0123456789";
constexpr const char kHostChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_";
constexpr const char kAddressChars[] = "0123456789abcdefABCDEF.:%";

// A password written with an unescaped '/' or '@' spills, in libpq's reading, into
// the host, the port or the database name; such a parse is not shown at all.
bool LooksRight(const std::vector<std::pair<std::string, std::string>>& params) {
  for (const std::string& host : SplitCommas(Lookup(params, "host"))) {
    if (!host.empty() && host[0] != '/' && !AllOf(host, kHostChars) && !AllOf(host, kAddressChars)) return false;
  }
  for (const std::string& address : SplitCommas(Lookup(params, "hostaddr"))) {
    if (!AllOf(address, kAddressChars)) return false;
  }
  for (const std::string& port : SplitCommas(Lookup(params, "port"))) {
    if (!AllOf(port, kDigits)) return false;
  }
  return Lookup(params, "dbname").find('@') == std::string::npos;
}

// Percent-encodes all but the unreserved characters and `keep`.
std::string Encode(const std::string& text, const char* keep = "") {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (c && std::strchr(keep, c))) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

// What the failure that `r` reports (null: no result at hand) came to: the connection
// lost, a deadlock or a serialization failure (SQLSTATE 40P01, 40001) that ended the
// transaction and leaves trying it again to the client, or a plain failure.
PostgresStore::Outcome PostgresStore::FailureOf(PGconn* pg, const PGresult* r) {
  if (ConnectionLost(pg, r)) return Outcome::kLost;
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (state && (std::strcmp(state, "40P01") == 0 || std::strcmp(state, "40001") == 0)) return Outcome::kConflict;
  return Outcome::kFailed;
}

bool IsPostgresUri(const std::string& database) {
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::string RedactUri(const std::string& uri) {
  const std::string scheme = uri.rfind("postgres://", 0) == 0 ? "postgres://" : "postgresql://";
  std::vector<std::pair<std::string, std::string>> params;
  if (!ParseUri(uri, &params) || !LooksRight(params)) return scheme + kUnshownUri;

  const std::string user = Lookup(params, "user"), password = Lookup(params, "password");
  const bool hasUser = !Lookup(params, "user").empty();
  const bool hasPassword = std::any_of(params.begin(), params.end(), [](const auto& p) { return p.first == "password"; });
  // Hosts go into the authority when each has its port (or none has one) and none is
  // a socket directory; otherwise into the parameters, as libpq lists them.
  const std::vector<std::string> hosts = SplitCommas(Lookup(params, "host")),
                                 ports = SplitCommas(Lookup(params, "port"));
  const bool anyPort = !Lookup(params, "port").empty();
  bool hostsInAuthority = !anyPort || ports.size() == hosts.size();
  for (const std::string& h : hosts) hostsInAuthority = hostsInAuthority && (h.empty() || h[0] != '/');

  std::string out = scheme;
  if (hasUser) out += Encode(user) + (hasPassword ? ":***" : "") + "@";
  if (hostsInAuthority) {
    for (std::size_t i = 0; i < hosts.size(); ++i) {
      if (i) out += ',';
      out += hosts[i].find(':') != std::string::npos ? "[" + hosts[i] + "]" : Encode(hosts[i]);
      if (anyPort && !ports[i].empty()) out += ":" + ports[i];
    }
  }
  const std::string dbname = Lookup(params, "dbname");
  if (!dbname.empty() || params.size() > 0) out += "/" + Encode(dbname);
  char separator = '?';
  for (const auto& [key, value] : params) {
    if (key == "dbname" || (key == "user" && hasUser)) continue;
    if ((key == "host" || key == "port") && hostsInAuthority) continue;
    if (key == "password" && hasUser) continue;
    out += separator + key + "=" + (key == "password" ? std::string("***") : Encode(value, "/:,"));
    separator = '&';
  }
  return out;
}

struct PostgresStore::Connection {
  explicit Connection(PGconn* pg) : pg(pg) {}
  ~Connection() { PQfinish(pg); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  PGconn* pg;
  bool reused = false;  // taken from the pool, so it may have died since its last use
  bool failed = false;  // a use failed: never back into the pool
};

class PostgresStore::Lease {
 public:
  explicit Lease(PostgresStore& store, bool fresh = false) : store_(store), c_(store.Acquire(fresh)) {}
  ~Lease() {
    if (c_) store_.Release(std::move(c_));
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  PGconn* get() const { return c_ ? c_->pg : nullptr; }
  bool reused() const { return c_ && c_->reused; }
  // Keeps the connection out of the pool: its state after a failure is not trusted.
  void Discard() {
    if (c_) c_->failed = true;
  }

 private:
  PostgresStore& store_;
  std::unique_ptr<Connection> c_;
};

PostgresStore::PostgresStore(std::string uri, int connections)
    : uri_(std::move(uri)), capacity_(connections < 1 ? 1 : connections) {
  std::vector<std::pair<std::string, std::string>> params;
  ParseUri(uri_, &params);
  // The server settings of our own, each unless the operator's options name it.
  std::string ours;
  std::string* operatorOptions = nullptr;
  for (auto& [key, value] : params) {
    if (key == "password" && !value.empty()) secrets_.push_back(value);
    if (key == "options") operatorOptions = &value;
  }
  for (const auto& [setting, value] : kSessionSettings) {
    if (operatorOptions && operatorOptions->find(setting) != std::string::npos) continue;
    ours += std::string(ours.empty() ? "" : " ") + "-c " + setting + "=" + value;
  }
  if (operatorOptions && !ours.empty()) {
    *operatorOptions += " " + ours;
    ours.clear();
  }
  // What the operator wrote wins; ours fill in what is left out.
  const std::pair<const char*, std::string> defaults[] = {
      {"connect_timeout", kConnectTimeoutSeconds},
      {"keepalives", "1"},
      {"keepalives_idle", kKeepaliveIdleSeconds},
      {"keepalives_interval", kKeepaliveIntervalSeconds},
      {"keepalives_count", kKeepaliveCount},
      {"tcp_user_timeout", kTcpUserTimeoutMs},
      {"application_name", kApplicationName},
      {"options", ours},
  };
  for (const auto& [key, value] : defaults) {
    if (Lookup(params, key).empty() && !value.empty()) params.emplace_back(key, value);
  }
  for (auto& [key, value] : params) {
    keys_.push_back(key);
    values_.push_back(value);
  }
}

PostgresStore::~PostgresStore() {
  if (watcher_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(cacheMutex_);
      stopping_ = true;
    }
    Wake();
    watcher_.join();
  }
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& uri, int connections, std::string* error) {
  std::vector<std::pair<std::string, std::string>> params;
  if (!ParseUri(uri, &params) || !LooksRight(params)) {
    // libpq's message would quote the part it stumbled on, which may be the password.
    *error = "the database URI does not parse";
    return nullptr;
  }
  std::unique_ptr<PostgresStore> store(new PostgresStore(uri, connections));
  std::unique_ptr<Connection> c = store->Connect(kApplicationName);
  if (!c) {
    *error = store->lastError_;
    return nullptr;
  }
  if (!store->Migrate(c->pg, error)) {
    *error = store->Scrub(*error);
    return nullptr;
  }
  // The statements are prepared after the migration: they name its tables.
  if (!store->Prepare(c->pg)) {
    *error = store->lastError_;
    return nullptr;
  }
  store->open_ = 1;
  store->idle_.push_back(std::move(c));
  store->wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (store->wakeFd_ < 0) {
    *error = "cannot make the watcher's event";
    return nullptr;
  }
  store->watcher_ = std::thread([s = store.get()] { s->Watch(); });
  return store;
}

std::string PostgresStore::Scrub(std::string text) const {
  for (const std::string& secret : secrets_) {
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
      text.replace(at, secret.size(), "***");
    }
  }
  if (const std::size_t at = text.find(uri_); at != std::string::npos) text.replace(at, uri_.size(), RedactUri(uri_));
  return text;
}

std::unique_ptr<PostgresStore::Connection> PostgresStore::Connect(const char* role) {
  std::vector<const char*> keys, values;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    keys.push_back(keys_[i].c_str());
    // The watcher names itself apart from the pool, unless the operator chose a name.
    values.push_back(keys_[i] == "application_name" && values_[i] == kApplicationName ? role : values_[i].c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // Not expanded: the parameters come from libpq's own parse already.
  auto c = std::make_unique<Connection>(PQconnectdbParams(keys.data(), values.data(), 0));
  if (!c->pg || PQstatus(c->pg) != CONNECTION_OK) {
    SetError("cannot connect to the database: " + FirstLine(c->pg ? PQerrorMessage(c->pg) : nullptr));
    return nullptr;
  }
  PQsetNoticeProcessor(c->pg, IgnoreNotice, nullptr);
  return c;
}

bool PostgresStore::Prepare(PGconn* pg) {
  for (const Prepared* p : kStatements) {
    Result r(PQprepare(pg, p->name, p->sql, p->params, p->types));
    if (!r.Ok()) {
      SetError("preparing a statement failed: " + FirstLine(PQerrorMessage(pg)));
      return false;
    }
  }
  return true;
}

bool PostgresStore::Migrate(PGconn* pg, std::string* error) {
  auto fail = [&](const std::string& why) {
    *error = why;
    RunOnce(pg, "ROLLBACK");
    return false;
  };
  auto failed = [&] { return fail(FirstLine(PQerrorMessage(pg))); };
  // Instances that start together wait here for the one that came first; the lock
  // ends with the transaction. A step may take long on a big table: no statement
  // timeout here.
  const std::string lock = "SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLockKey) + ")";
  if (!RunOnce(pg, "BEGIN") || !RunOnce(pg, "SET LOCAL statement_timeout = 0") || !RunOnce(pg, lock.c_str())) {
    return failed();
  }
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

std::unique_ptr<PostgresStore::Connection> PostgresStore::Acquire(bool fresh) {
  std::unique_ptr<Connection> c, stale;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    returned_.wait(lock, [this] { return !idle_.empty() || open_ < capacity_; });
    if (open_ < capacity_ && (fresh || idle_.empty())) {
      ++open_;
    } else {
      c = std::move(idle_.back());
      idle_.pop_back();
      if (fresh) stale = std::move(c);  // its place goes to the new one
    }
  }
  stale.reset();
  if (c) {
    // An idle connection whose server went away has the goodbye (or the end of the
    // stream) waiting on its socket: reading it marks the connection as lost.
    pollfd p{PQsocket(c->pg), POLLIN, 0};
    if (PQstatus(c->pg) == CONNECTION_OK && ::poll(&p, 1, 0) > 0) PQconsumeInput(c->pg);
    if (PQstatus(c->pg) == CONNECTION_OK && PQtransactionStatus(c->pg) == PQTRANS_IDLE) {
      c->reused = true;
      return c;
    }
    c.reset();
  }
  c = Connect(kApplicationName);
  if (c && !Prepare(c->pg)) c.reset();
  if (!c) {
    std::lock_guard<std::mutex> lock(mutex_);
    --open_;
    returned_.notify_one();
  }
  return c;
}

void PostgresStore::Release(std::unique_ptr<Connection> c) {
  // A connection is reused only after a use without any error (libpq clears its
  // message at the start of each query); whatever failed may have left it in a
  // state of its own.
  const bool sound = !c->failed && PQstatus(c->pg) == CONNECTION_OK && PQtransactionStatus(c->pg) == PQTRANS_IDLE &&
                     PQpipelineStatus(c->pg) == PQ_PIPELINE_OFF && *PQerrorMessage(c->pg) == '\0';
  std::unique_ptr<Connection> dropped;
  std::lock_guard<std::mutex> lock(mutex_);
  if (sound) {
    idle_.push_back(std::move(c));
  } else {
    dropped = std::move(c);
    --open_;  // the next Acquire connects anew
  }
  returned_.notify_one();
}

void PostgresStore::DropIdle() {
  std::vector<std::unique_ptr<Connection>> dropped;
  std::lock_guard<std::mutex> lock(mutex_);
  open_ -= static_cast<int>(idle_.size());
  dropped.swap(idle_);
  returned_.notify_all();
}

// A second try on a lost connection is safe because every write of the store is
// idempotent: the upsert keeps the maximum (and the second value and time of the best
// only follow a strictly higher score), the rename sets the same name again, and the
// player count grows only for a row inserted, so a first try that committed before
// its answer was lost changes nothing when done again. A transaction ended as a
// deadlock kept nothing, and is tried again up to kConflictTries times in all.
template <class Use>
bool PostgresStore::WithConnection(Use use) {
  constexpr int kConflictTries = 3;
  bool fresh = false;
  for (int conflicts = 0;;) {
    Lease lease(*this, fresh);
    PGconn* pg = lease.get();
    if (!pg) return false;
    const Outcome outcome = use(pg);
    if (outcome == Outcome::kDone) return true;
    lease.Discard();  // left inside its pipeline
    if (outcome == Outcome::kConflict && ++conflicts < kConflictTries) continue;
    if (outcome != Outcome::kLost || !lease.reused() || fresh) return false;
    // Its siblings in the pool went down with it, most likely.
    DropIdle();
    fresh = true;
  }
}

void PostgresStore::SetError(const std::string& text) {
  std::string scrubbed = Scrub(text);
  std::lock_guard<std::mutex> lock(mutex_);
  lastError_ = std::move(scrubbed);
}

bool PostgresStore::Submit(const Submission& s, std::int64_t nowMs, Snapshot* after) {
  if (after) after->reset();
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

  // With the game's boards in memory, only the touched ones are read with the
  // submission; the others are as the watcher last read them.
  const Snapshot cached = after && !types.empty() ? CachedBoards(s.game) : nullptr;
  const std::string touchedList = ArrayText(types);
  const char* const touchedValues[] = {game.c_str(), touchedList.c_str(), ranks.c_str()};

  return WithConnection([&](PGconn* pg) {
    // One round trip: the statements up to the sync form one implicit transaction,
    // committed at the sync, or rolled back whole when any of them fails. The boards
    // are read inside it, so they hold this submission; they are used only once the
    // commit has succeeded.
    std::vector<const Prepared*> sent;
    bool ok = PQenterPipelineMode(pg) == 1;
    auto send = [&](const Prepared& p, const char* const* v) {
      ok = ok && PQsendQueryPrepared(pg, p.name, p.params, v, nullptr, nullptr, 0) == 1;
      if (ok) sent.push_back(&p);
    };
    auto sync = [&] {
      ok = ok && PQpipelineSync(pg) == 1;
      if (ok) sent.push_back(nullptr);
    };
    send(kRename, values);
    if (!types.empty()) send(kUpsert, values);
    if (after) cached ? send(kTouchedBoards, touchedValues) : send(kBoards, boardValues);
    sync();

    Boards read;
    Outcome failure = Outcome::kFailed;
    for (std::size_t i = 0; ok && i < sent.size(); ++i) {
      const Prepared* p = sent[i];
      Result r(PQgetResult(pg));
      if (!p) {
        ok = r.r && PQresultStatus(r.r) == PGRES_PIPELINE_SYNC;
        continue;
      }
      ok = r.r && r.Ok();
      if (!ok) {
        failure = FailureOf(pg, r.r);
        break;
      }
      if (p == &kBoards || p == &kTouchedBoards) FillBoards(r.r, &read);
      Result end(PQgetResult(pg));  // null: the end of this statement's results
      ok = end.r == nullptr;
    }
    if (!ok) {
      if (ConnectionLost(pg, nullptr)) failure = Outcome::kLost;
      SetError("storing a submission failed: " + FirstLine(PQerrorMessage(pg)));
      return failure;  // a connection left inside the pipeline is not reused
    }
    PQexitPipelineMode(pg);
    ++ownWrites_;
    if (after) *after = Merged(cached, read, types);
    return Outcome::kDone;
  });
}

PostgresStore::Snapshot PostgresStore::CachedBoards(int game) {
  Snapshot cached;
  std::lock_guard<std::mutex> lock(cacheMutex_);
  if (watching_ && !HungUp(watchSocket_)) {
    if (const auto it = cache_.find(game); it != cache_.end()) cached = it->second.boards;
  }
  if (wanted_.size() < kMaxCachedGames && wanted_.insert(game).second) Wake();
  return cached;
}

PostgresStore::Snapshot PostgresStore::Merged(const Snapshot& cached, const Boards& read,
                                              const std::vector<std::int64_t>& touched) {
  auto boards = std::make_shared<Boards>(cached ? *cached : read);
  if (cached) {
    for (std::int64_t t : touched) (*boards)[static_cast<std::size_t>(t - 1)] = read[static_cast<std::size_t>(t - 1)];
  }
  return boards;
}

namespace {

// Submissions written in one transaction at most: a round trip of about 300 bytes per
// submission, and one refused submission makes the whole batch try each alone.
constexpr std::size_t kMaxBatch = 64;

// An array literal of texts, each quoted: {"a","b \"c\""}.
std::string TextArrayText(const std::vector<const std::string*>& values) {
  std::string out = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += '"';
    for (const char c : *values[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "}";
}

}  // namespace

void PostgresStore::SubmitBatch(std::vector<BatchEntry>& batch) {
  if (batch.size() > kMaxBatch) {
    for (std::size_t from = 0; from < batch.size(); from += kMaxBatch) {
      const auto first = batch.begin() + static_cast<std::ptrdiff_t>(from);
      const auto last = batch.begin() + static_cast<std::ptrdiff_t>(std::min(batch.size(), from + kMaxBatch));
      std::vector<BatchEntry> part(std::make_move_iterator(first), std::make_move_iterator(last));
      SubmitBatch(part);
      std::move(part.begin(), part.end(), first);
    }
    return;
  }
  // A player twice in one batch is submitted in turn, as the order of their two
  // submissions decides their name and their best's time; so is a batch of one.
  std::set<std::pair<int, std::string>> players;
  bool distinct = batch.size() > 1;
  for (const BatchEntry& e : batch) distinct = distinct && players.emplace(e.submission->game, e.submission->identity).second;
  if (!distinct) {
    ScoreStore::SubmitBatch(batch);
    return;
  }

  // Each player's rename as Submit makes it, in key order, as each rename locks its
  // player's rows in key order; then every score of the batch in one upsert over
  // arrays, also in key order, so that the player counts grow once for the whole
  // batch.
  std::vector<std::size_t> order(batch.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Submission &x = *batch[a].submission, &y = *batch[b].submission;
    return std::tie(x.game, x.identity) < std::tie(y.game, y.identity);
  });
  struct Rename {
    std::string game, now;
  };
  std::vector<Rename> renames;
  renames.reserve(batch.size());
  std::vector<std::int64_t> games, types, bests, seconds, nows;
  std::vector<const std::string*> identities, names;
  // Per game of the batch: the boards it touched, read inside the transaction, over
  // the others as the watcher last read them (all of them when it has none).
  struct GameBoards {
    std::vector<std::int64_t> touched;
    Snapshot cached;
    std::string game, touchedList;
    std::array<const char*, 3> values{};
    Boards read;
  };
  std::map<int, GameBoards> byGame;
  for (const std::size_t i : order) {
    BatchEntry& e = batch[i];
    e.ok = false;
    e.after.reset();
    const Submission& s = *e.submission;
    renames.push_back({std::to_string(s.game), std::to_string(e.nowMs)});
    GameBoards& g = byGame[s.game];
    for (int t = 1; t <= kGameTypes; ++t) {
      const TypeScore& score = s.scores[static_cast<std::size_t>(t - 1)];
      if (score.score <= 0) continue;
      games.push_back(s.game);
      identities.push_back(&s.identity);
      types.push_back(t);
      bests.push_back(score.score);
      seconds.push_back(score.second);
      names.push_back(&s.name);
      nows.push_back(e.nowMs);
      g.touched.push_back(t);
    }
  }
  const std::string boardTypes = std::to_string(kGameTypes), ranks = std::to_string(kBoardRanks);
  for (auto& [game, g] : byGame) {
    std::sort(g.touched.begin(), g.touched.end());
    g.touched.erase(std::unique(g.touched.begin(), g.touched.end()), g.touched.end());
    if (!g.touched.empty()) g.cached = CachedBoards(game);
    g.game = std::to_string(game);
    g.touchedList = ArrayText(g.touched);
    g.values = {g.game.c_str(), g.cached ? g.touchedList.c_str() : boardTypes.c_str(), ranks.c_str()};
  }
  const std::string gameList = ArrayText(games), identityList = TextArrayText(identities), typeList = ArrayText(types),
                    bestList = ArrayText(bests), secondList = ArrayText(seconds), nameList = TextArrayText(names),
                    nowList = ArrayText(nows);
  const char* const upsertValues[] = {gameList.c_str(),   identityList.c_str(), typeList.c_str(), bestList.c_str(),
                                      secondList.c_str(), nameList.c_str(),     nowList.c_str()};

  bool refused = false;  // a statement failed on a live connection
  const bool stored = WithConnection([&](PGconn* pg) {
    refused = false;
    // As in Submit: one round trip, one implicit transaction up to the sync.
    std::vector<GameBoards*> sent;  // null for a statement that reads no boards
    bool ok = PQenterPipelineMode(pg) == 1;
    auto send = [&](const Prepared& p, const char* const* v, GameBoards* g) {
      ok = ok && PQsendQueryPrepared(pg, p.name, p.params, v, nullptr, nullptr, 0) == 1;
      if (ok) sent.push_back(g);
    };
    for (std::size_t k = 0; k < order.size(); ++k) {
      const Submission& s = *batch[order[k]].submission;
      const char* const values[] = {renames[k].game.c_str(), s.identity.c_str(), s.name.c_str(), renames[k].now.c_str()};
      send(kRename, values, nullptr);
    }
    if (!games.empty()) send(kUpsertMany, upsertValues, nullptr);
    for (auto& [game, g] : byGame) send(g.cached ? kTouchedBoards : kBoards, g.values.data(), &g);
    ok = ok && PQpipelineSync(pg) == 1;

    Outcome failure = Outcome::kFailed;
    for (std::size_t i = 0; ok && i < sent.size(); ++i) {
      Result r(PQgetResult(pg));
      ok = r.r && r.Ok();
      if (!ok) {
        failure = FailureOf(pg, r.r);
        break;
      }
      if (sent[i]) FillBoards(r.r, &sent[i]->read);
      Result end(PQgetResult(pg));  // null: the end of this statement's results
      ok = end.r == nullptr;
    }
    if (ok) {
      Result sync(PQgetResult(pg));
      ok = sync.r && PQresultStatus(sync.r) == PGRES_PIPELINE_SYNC;
    }
    if (!ok) {
      if (ConnectionLost(pg, nullptr)) failure = Outcome::kLost;
      refused = failure != Outcome::kLost;
      SetError("storing a batch of submissions failed: " + FirstLine(PQerrorMessage(pg)));
      return failure;  // a connection left inside the pipeline is not reused
    }
    PQexitPipelineMode(pg);
    ++ownWrites_;
    return Outcome::kDone;
  });
  if (!stored) {
    // Nothing of the batch was kept. A refused statement may be one submission's
    // doing, and a batch may meet deadlocks its submissions alone would not: each is
    // tried alone, so only one at fault fails. A database that is away fails them all
    // at once, without a try each.
    if (refused) ScoreStore::SubmitBatch(batch);
    return;
  }
  for (auto& [game, g] : byGame) {
    const Snapshot snapshot = Merged(g.cached, g.read, g.touched);
    for (BatchEntry& e : batch) {
      if (e.submission->game != game) continue;
      e.after = snapshot;
      e.ok = true;
    }
  }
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
  {
    std::unique_lock<std::mutex> lock(cacheMutex_);
    const std::uint64_t own = ownWrites_;
    const auto current = [&] {
      const auto it = cache_.find(game);
      return it != cache_.end() && it->second.ownWrites >= own ? it->second.boards : nullptr;
    };
    // The watcher may not have read its connection's end yet: a peer that hung up
    // already makes the cache untrusted.
    if (watching_ && !HungUp(watchSocket_)) {
      if (Snapshot boards = current()) return boards;
      if (cache_.count(game)) {
        // Read before one of this store's own submissions: the watcher reads again.
        Wake();
        cacheChanged_.wait_for(lock, kOwnWritesWait, [&] { return !watching_ || current(); });
        if (Snapshot boards = current(); boards && watching_) return boards;
      }
    }
    if (wanted_.size() < kMaxCachedGames && wanted_.insert(game).second) Wake();
  }
  auto boards = std::make_shared<Boards>();
  const bool ok = WithConnection([&](PGconn* pg) {
    if (ReadFrom(pg, game, boards.get())) return Outcome::kDone;
    return ConnectionLost(pg, nullptr) ? Outcome::kLost : Outcome::kFailed;
  });
  if (!ok) return nullptr;
  return boards;
}

int PostgresStore::SchemaVersion() {
  int version = -1;
  WithConnection([&](PGconn* pg) {
    Result r = Run(pg, kVersion);
    if (r.Ok() && PQntuples(r.r) == 1) {
      version = static_cast<int>(Integer(r.r, 0, 0));
      return Outcome::kDone;
    }
    return ConnectionLost(pg, r.r) ? Outcome::kLost : Outcome::kFailed;
  });
  return version;
}

bool PostgresStore::Ping() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!returned_.wait_for(lock, kPingWait, [this] { return !idle_.empty() || open_ < capacity_; })) {
      lock.unlock();
      std::lock_guard<std::mutex> cacheLock(cacheMutex_);
      return watching_ && !HungUp(watchSocket_);
    }
  }
  return WithConnection([&](PGconn* pg) {
    Result r = Run(pg, kPing);
    if (r.Ok()) return Outcome::kDone;
    return ConnectionLost(pg, r.r) ? Outcome::kLost : Outcome::kFailed;
  });
}

std::string PostgresStore::LastError() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastError_;
}

// --- The watcher -------------------------------------------------------------------

void PostgresStore::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

// Waits for the event or the time; true unless the store is stopping.
bool PostgresStore::WaitForWake(int timeoutMs) {
  pollfd p{wakeFd_, POLLIN, 0};
  ::poll(&p, 1, timeoutMs);
  std::uint64_t count;
  [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
  std::lock_guard<std::mutex> lock(cacheMutex_);
  return !stopping_;
}

void PostgresStore::Watch() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(cacheMutex_);
      if (stopping_) return;
    }
    std::unique_ptr<Connection> c = Connect(kWatcherApplicationName);
    if (c && Prepare(c->pg)) {
      {
        // What was read before is not known to be current: everything is read anew.
        std::lock_guard<std::mutex> lock(cacheMutex_);
        cache_.clear();
        watchSocket_ = PQsocket(c->pg);
        watching_ = true;
      }
      if (!WatchOnce(c->pg)) return;
      std::lock_guard<std::mutex> lock(cacheMutex_);
      watching_ = false;
      watchSocket_ = -1;
      cache_.clear();
      cacheChanged_.notify_all();
    }
    c.reset();
    if (!WaitForWake(kWatcherRetryMs)) return;
  }
}

// Keeps the cache while the connection lasts; false when the store is stopping.
//
// A change that is visible now but was not when a game's boards were read was made
// by a transaction that was running then (in the snapshot's list) or had not begun
// writing yet (at or past its end); it has ended since, so the snapshot now differs.
// An equal snapshot therefore proves the boards current.
bool PostgresStore::WatchOnce(PGconn* pg) {
  std::map<int, std::string> readAt;  // per game in cache_, the snapshot it was read in
  for (;;) {
    std::set<int> wanted, behind;
    {
      std::lock_guard<std::mutex> lock(cacheMutex_);
      wanted = wanted_;
      for (const auto& [game, cached] : cache_) {
        if (cached.ownWrites < ownWrites_) behind.insert(game);
      }
    }
    std::string now;
    for (int game : wanted) {
      if (const auto it = readAt.find(game); it != readAt.end() && !behind.count(game)) {
        if (now.empty()) {
          Result r = Run(pg, kSnapshot);
          if (!r.Ok() || PQntuples(r.r) != 1) return true;
          now = PQgetvalue(r.r, 0, 0);
        }
        if (now == it->second) continue;
      }
      const std::string g = std::to_string(game), types = std::to_string(kGameTypes),
                        ranks = std::to_string(kBoardRanks);
      const char* const values[] = {g.c_str(), types.c_str(), ranks.c_str()};
      const std::uint64_t own = ownWrites_;
      Result r = Run(pg, kBoardsAt, values);
      if (!r.Ok() || PQntuples(r.r) < 1) return true;
      auto boards = std::make_shared<Boards>();
      FillBoards(r.r, boards.get());
      readAt[game] = PQgetvalue(r.r, 0, 6);
      std::lock_guard<std::mutex> lock(cacheMutex_);
      cache_[game] = {std::move(boards), own};
      cacheChanged_.notify_all();
    }
    // The database's goodbye, or the store's event, cuts the wait short.
    pollfd p[2] = {{PQsocket(pg), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    ::poll(p, 2, kWatchIntervalMs);
    if (p[1].revents) {
      std::uint64_t count;
      [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
      std::lock_guard<std::mutex> lock(cacheMutex_);
      if (stopping_) return false;
    }
    if (p[0].revents && PQconsumeInput(pg) != 1) return true;
    if (PQstatus(pg) != CONNECTION_OK) return true;
  }
}

// One statement, so one transaction: the rows go, and each board they were on counts
// one less. The one less goes to this transaction's shard, as counts are added: the
// player may have been counted in any shard, and only a board's sum means anything.
bool PostgresStore::RemovePlayer(const std::string& identity, std::vector<RemovedRow>* removed) {
  removed->clear();
  Lease lease(*this);
  PGconn* pg = lease.get();
  if (!pg) return false;
  static constexpr char kSql[] =
      "WITH gone AS (DELETE FROM scores WHERE identity = $1 RETURNING game, type, best, name),"
      " uncounted AS (INSERT INTO boards (game, type, shard, players)"
      "   SELECT game, type, pg_current_xact_id()::text::bigint & 15, -count(*) FROM gone"
      "   GROUP BY 1, 2, 3 ORDER BY 1, 2, 3"
      "   ON CONFLICT (game, type, shard) DO UPDATE SET players = boards.players + excluded.players RETURNING 1)"
      " SELECT game, type, best, name FROM gone ORDER BY game, type";
  const Oid types[] = {kText};
  const char* const values[] = {identity.c_str()};
  Result r(PQexecParams(pg, kSql, 1, types, values, nullptr, nullptr, 0));
  if (!r.Ok()) {
    SetError("removing a player failed: " + FirstLine(PQerrorMessage(pg)));
    lease.Discard();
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
  ++ownWrites_;  // this store's own readers see the change from their next read
  return true;
}

}  // namespace scores
