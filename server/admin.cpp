// backup and remove-player: each parses its own flags (--database, --help,
// --version), writes errors to standard error and exits non-zero on failure.
//
// backup copies through SQLite's online backup API in steps of a few hundred pages,
// inside one read transaction on the source: in WAL mode that transaction never
// blocks the server's writes, and it pins the snapshot, so the copy is of one moment
// and never restarts because the server committed in between.
#include "server/admin.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/board_names.h"
#include "server/options.h"  // kServerVersion
#include "server/postgres_store.h"
#include "server/sqlite_store.h"

namespace scores {
namespace {

constexpr int kBackupPagesPerStep = 256;
constexpr auto kBackupBusyPause = std::chrono::milliseconds(20);
constexpr int kBackupBusyRetries = 250;  // with the pause: gives up after about 5 s
constexpr int kBusyTimeoutMs = 5000;     // the copy's own connections wait this long for a lock

constexpr int kOk = 0, kFailed = 1, kUsage = 2;

struct Command {
  const char* name;
  const char* usage;
  int positionals;  // arguments after the flags
  int (*run)(const std::string& database, const std::vector<std::string>& args);
};

int Backup(const std::string& database, const std::vector<std::string>& args);
int RemovePlayer(const std::string& database, const std::vector<std::string>& args);

constexpr Command kCommands[] = {
    {"backup",
     "Usage: skarnel-scores backup --database PATH DEST\n"
     "Copies the SQLite score database PATH to the file DEST, consistently, also while a\n"
     "server writes to it (SQLite's online backup). DEST is replaced only once the copy\n"
     "is complete and passes an integrity check. For PostgreSQL, use pg_dump.\n"
     "\n"
     "  --database PATH  the SQLite database file\n"
     "  --help           this text\n"
     "  --version        the version\n",
     1, Backup},
    {"remove-player",
     "Usage: skarnel-scores remove-player --database PATH|URI IDENTITY\n"
     "Removes every score of the player IDENTITY (the game's 17-digit player identity)\n"
     "from every board, fixes the boards' player counts, and prints each removed row:\n"
     "game, game type and board name, score, name. A running server stops showing the\n"
     "player with its next answer.\n"
     "\n"
     "  --database PATH  the SQLite database file\n"
     "  --database URI   a PostgreSQL database, as a libpq URI\n"
     "  --help           this text\n"
     "  --version        the version\n",
     1, RemovePlayer},
};

const Command* FindCommand(std::string_view word) {
  for (const Command& c : kCommands) {
    if (word == c.name) return &c;
  }
  return nullptr;
}

int UsageError(const Command& c, const std::string& why) {
  std::fprintf(stderr, "skarnel-scores %s: %s\n%s", c.name, why.c_str(), c.usage);
  return kUsage;
}

int Failure(const char* command, const std::string& why) {
  std::fprintf(stderr, "skarnel-scores %s: %s\n", command, why.c_str());
  return kFailed;
}

// Owns one SQLite connection.
struct Connection {
  ~Connection() { sqlite3_close(db); }
  bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
  sqlite3* db = nullptr;
};

// The first column of the first row of `sql`, as text; empty when there is none.
std::string QueryText(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st, 0);
    if (text) out = reinterpret_cast<const char*>(text);
  }
  sqlite3_finalize(st);
  return out;
}

// Copies every page of `source` (in a read transaction already) into `dest`.
bool CopyPages(sqlite3* source, sqlite3* dest, int* pages, std::string* error) {
  sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
  if (!backup) {
    *error = sqlite3_errmsg(dest);
    return false;
  }
  int rc = SQLITE_OK;
  for (int busy = 0; rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED;) {
    rc = sqlite3_backup_step(backup, kBackupPagesPerStep);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      if (++busy > kBackupBusyRetries) break;
      std::this_thread::sleep_for(kBackupBusyPause);
    }
  }
  *pages = sqlite3_backup_pagecount(backup);
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    *error = sqlite3_errstr(rc);
    return false;
  }
  return true;
}

int Backup(const std::string& database, const std::vector<std::string>& args) {
  const std::string& dest = args[0];
  if (IsPostgresUri(database)) {
    return Failure("backup", "copies SQLite databases only; for PostgreSQL use pg_dump (and pg_restore)");
  }
  Connection source;
  if (sqlite3_open_v2(database.c_str(), &source.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    return Failure("backup", "cannot open " + database + ": " + source.Error());
  }
  sqlite3_busy_timeout(source.db, kBusyTimeoutMs);
  // The read transaction starts with the first read and lasts until COMMIT.
  if (!source.Exec("BEGIN") || !source.Exec("SELECT count(*) FROM sqlite_schema")) {
    return Failure("backup", "cannot read " + database + ": " + source.Error());
  }
  // The copy is made beside DEST and renamed over it once it is whole, so DEST is
  // either the old file or the complete new copy.
  const std::string partial = dest + ".partial-" + std::to_string(::getpid());
  std::error_code ignored;
  std::filesystem::remove(partial, ignored);
  std::string error;
  int pages = 0;
  bool ok = false;
  {
    Connection copy;
    if (sqlite3_open_v2(partial.c_str(), &copy.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      error = "cannot create " + partial + ": " + copy.Error();
    } else if (!CopyPages(source.db, copy.db, &pages, &error)) {
      error = "the copy failed: " + error;
    } else if (!copy.Exec("PRAGMA journal_mode = DELETE")) {
      // A copy in one file, with no WAL file beside it to carry along.
      error = "cannot finish the copy: " + copy.Error();
    } else if (const std::string check = QueryText(copy.db, "PRAGMA integrity_check"); check != "ok") {
      error = "the copy fails its integrity check: " + check;
    } else {
      ok = true;
    }
  }
  source.Exec("COMMIT");
  if (ok) {
    std::filesystem::rename(partial, dest, ignored);
    if (ignored) {
      ok = false;
      error = "cannot move the copy to " + dest + ": " + ignored.message();
    }
  }
  if (!ok) {
    std::filesystem::remove(partial, ignored);
    return Failure("backup", error);
  }
  std::printf("skarnel-scores backup: copied %s to %s (%d pages)\n", database.c_str(), dest.c_str(), pages);
  return kOk;
}

// A name as the boards store it (padded to 13), without the padding.
std::string Trimmed(const std::string& name) {
  std::string out = SafeName(name);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

int RemovePlayer(const std::string& database, const std::vector<std::string>& args) {
  const std::string& identity = args[0];
  // Checked before any connection is made: only a well-formed identity reaches a query.
  if (!IsPlayerIdentity(identity)) {
    std::string why = SafeName(identity.substr(0, kIdentityLength + 8));
    why.insert(why.begin(), '"');
    why += "\" is not a player identity (17 digits, the first eight a date)";
    return Failure("remove-player", why);
  }
  const bool postgres = IsPostgresUri(database);
  const std::string shown = postgres ? RedactUri(database) : database;
  std::string error;
  std::unique_ptr<ScoreStore> store;
  if (postgres) {
    store = PostgresStore::Open(database, 1, &error);
  } else if (!std::filesystem::is_regular_file(database)) {
    // Opening would create an empty database.
    return Failure("remove-player", "no database file " + database);
  } else {
    store = SqliteStore::Open(database, &error);
  }
  if (!store) return Failure("remove-player", "cannot open the database " + shown + ": " + error);
  std::vector<ScoreStore::RemovedRow> removed;
  if (!store->RemovePlayer(identity, &removed)) {
    return Failure("remove-player", "the database failed, nothing was removed: " + store->LastError());
  }
  for (const ScoreStore::RemovedRow& row : removed) {
    const std::string_view board =
        row.type >= 1 && row.type <= kGameTypes ? kBoardNames[static_cast<std::size_t>(row.type - 1)] : "?";
    std::printf("removed: game %d, type %d (%.*s), score %lld, name \"%s\"\n", row.game, row.type,
                static_cast<int>(board.size()), board.data(), static_cast<long long>(row.score),
                Trimmed(row.name).c_str());
  }
  std::printf("skarnel-scores remove-player: %zu row%s of player %s removed from %s\n", removed.size(),
              removed.size() == 1 ? "" : "s", identity.c_str(), shown.c_str());
  return kOk;
}

}  // namespace

bool IsAdminCommand(const char* word) { return word && FindCommand(word); }

int RunAdminCommand(int argc, char** argv) {
  const Command* c = argc > 1 ? FindCommand(argv[1]) : nullptr;
  if (!c) return kUsage;
  std::string database;
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(c->usage, stdout);
      return kOk;
    }
    if (arg == "--version") {
      std::printf("skarnel-scores %s\n", kServerVersion);
      return kOk;
    }
    if (arg == "--database") {
      if (i + 1 >= argc) return UsageError(*c, "--database needs a value");
      database = argv[++i];
    } else if (arg.rfind("--database=", 0) == 0) {
      database = arg.substr(std::string_view("--database=").size());
    } else if (arg.rfind("--", 0) == 0) {
      return UsageError(*c, "unknown argument \"" + arg + "\"");
    } else {
      args.push_back(arg);
    }
  }
  if (database.empty()) return UsageError(*c, "--database is required");
  if (static_cast<int>(args.size()) != c->positionals) {
    return UsageError(*c, args.size() < static_cast<std::size_t>(c->positionals) ? "an argument is missing"
                                                                                 : "too many arguments");
  }
  return c->run(database, args);
}

}  // namespace scores
