// Flags: --listen, --database, --rate-limit, --workers, --trust-proxy, --admin-allow,
// --help, --version; each value
// either as the next argument or after "=".
#include "server/options.h"

#include <cstdlib>

#include "exchange/score_keyword.h"  // kDefaultScoreKeyword, the game's own
#include "server/client_address.h"

namespace scores {
namespace {

bool ParseInt(const std::string& s, int lo, int hi, int* out) {
  if (s.empty() || s.size() > 9) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

bool ParseListen(const std::string& text, std::string* host, int* port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string h = text.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h.empty() || !ParseInt(text.substr(colon + 1), 0, 65535, port)) return false;
  *host = h;
  return true;
}

std::string Usage() {
  return "Usage: skarnel-scores [--listen ADDRESS:PORT] [--database PATH|URI] [--rate-limit N] [--workers N]\n"
         "                      [--trust-proxy ADDRESS] [--admin-allow ADDRESS[,ADDRESS...]]\n"
         "The score server of Skarnel: takes the game's score submissions, answers with the\n"
         "online boards, and shows them at / (HTML) and /scores.json.\n"
         "\n"
         "  --listen ADDRESS:PORT  where to listen (default 127.0.0.1:8518)\n"
         "  --database PATH        the SQLite database file (default ./scores.db)\n"
         "  --database URI         a PostgreSQL database, as a libpq URI\n"
         "                         (postgresql://USER:PASSWORD@HOST:PORT/DBNAME); several\n"
         "                         servers may share one, each keeps --workers connections\n"
         "  --rate-limit N         submissions per minute per client address, 0 for no limit\n"
         "                         (default 30)\n"
         "  --workers N            store threads (default 16)\n"
         "  --trust-proxy ADDRESS  a balancer: on its connections the client address is the\n"
         "                         last entry of X-Forwarded-For\n"
         "  --admin-allow LIST     addresses (comma-separated) that may read /healthz and\n"
         "                         /metrics; others get 403 (default: everyone)\n"
         "  --help                 this text\n"
         "  --version              the version\n"
         "\n"
         "Environment: SKARNEL_SCORE_KEYWORD, the scrambler keyword shared with the game\n"
         "(default: the game's built-in keyword).\n";
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error) {
  CommandLine c;
  const char* keyword = std::getenv(kKeywordVariable);
  c.server.keyword = keyword && *keyword ? keyword : kDefaultScoreKeyword;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasValue = false;
    const std::size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    auto take = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      value = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      c.help = true;
    } else if (arg == "--version") {
      c.version = true;
    } else if (arg == "--listen") {
      if (!take()) return false;
      if (!ParseListen(value, &c.server.host, &c.server.port)) {
        *error = "--listen expects ADDRESS:PORT, got \"" + value + "\"";
        return false;
      }
    } else if (arg == "--database") {
      if (!take()) return false;
      if (value.empty()) {
        *error = "--database expects a path or a postgresql:// URI";
        return false;
      }
      c.database = value;
    } else if (arg == "--rate-limit") {
      if (!take()) return false;
      if (!ParseInt(value, 0, 1000000, &c.server.rateLimitPerMinute)) {
        *error = "--rate-limit expects a number of submissions per minute";
        return false;
      }
    } else if (arg == "--workers") {
      if (!take()) return false;
      if (!ParseInt(value, 1, 256, &c.server.workers)) {
        *error = "--workers expects a number from 1 to 256";
        return false;
      }
    } else if (arg == "--trust-proxy") {
      if (!take()) return false;
      if (!ParseAddress(value)) {
        *error = "--trust-proxy expects an address, got \"" + value + "\"";
        return false;
      }
      c.server.trustProxy = value;
    } else if (arg == "--admin-allow") {
      if (!take()) return false;
      c.server.adminAllow.clear();
      std::size_t from = 0;
      for (;;) {
        const std::size_t comma = value.find(',', from);
        const std::string one = value.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!ParseAddress(one)) {
          *error = "--admin-allow expects addresses separated by commas, got \"" + value + "\"";
          return false;
        }
        c.server.adminAllow.push_back(one);
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
    } else {
      *error = "unknown argument \"" + arg + "\"";
      return false;
    }
  }
  *out = std::move(c);
  return true;
}

}  // namespace scores
