// The HTTP side of the score server: the routes /Scores.php, / and /scores.json, with
// /healthz and /metrics for operators, on Boost.Beast over Boost.Asio. A few event
// loops, one thread each, carry the connections in turn; the store's blocking calls
// run on a bounded pool of their own. Every bound below is named once and listed in
// the README.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "server/clock.h"
#include "server/protocol.h"
#include "server/rate_limit.h"
#include "server/score_store.h"

namespace scores {

inline constexpr std::size_t kMaxTargetLength = 4096;     // longer request targets get 414
inline constexpr std::size_t kMaxHeadBytes = 8192;        // request line and headers; beyond, 431 (414)
inline constexpr int kHeadTimeoutSeconds = 5;             // the whole head, counted from the accept
inline constexpr int kWriteTimeoutSeconds = 5;            // the whole answer
inline constexpr int kHealthTimeoutMs = 1000;             // /healthz answers 503 when the store is slower
inline constexpr std::size_t kMaxOpenConnections = 4096;  // in total (and below the descriptor limit)
inline constexpr std::size_t kMaxConnectionsPerAddress = 64;  // per IPv4 address or IPv6 /64
inline constexpr int kIoThreads = 2;                      // event loops, one thread each

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8518;                 // 0: any free port (tests)
  std::string keyword;             // the scrambler keyword shared with the game
  int workers = 16;                // store threads; more of them also make bigger group commits
  std::size_t queue = 256;         // store calls waiting for a thread; beyond, 503 at once
  int backlog = 128;               // the kernel's listen queue
  int rateLimitPerMinute = 30;     // submissions per client address; 0 = no limit
  int readTimeoutSeconds = kHeadTimeoutSeconds;
  int writeTimeoutSeconds = kWriteTimeoutSeconds;
  std::size_t maxConnections = kMaxOpenConnections;
  std::size_t maxConnectionsPerAddress = kMaxConnectionsPerAddress;
  std::string trustProxy;                 // a balancer's address: its X-Forwarded-For is believed
  std::vector<std::string> adminAllow;    // who may read /healthz and /metrics; empty: everyone
  std::FILE* log = stderr;         // one line per request; null for none
  bool logTimestamps = true;       // off when the journal stamps the lines
};

class ScoreServer {
 public:
  ScoreServer(ScoreStore& store, Clock& clock, ServerOptions options);
  ~ScoreServer();
  ScoreServer(const ScoreServer&) = delete;
  ScoreServer& operator=(const ScoreServer&) = delete;

  // Binds the listening socket; false with `error` set when the address is taken or
  // invalid, or an option is malformed.
  bool Bind(std::string* error);
  // The bound port (useful with port 0).
  int Port() const;
  // Serves until Stop; requests in flight are answered before it returns. False when
  // the listener failed for good (the reason is logged).
  bool Run();
  // Stops accepting once the server runs; safe from any thread and to repeat. True
  // when the server has been stopped (now or before); false when it was not running
  // yet, so a caller that must stop it tries again.
  bool Stop();
  bool Running() const;

 private:
  class Http;
  std::unique_ptr<Http> http_;
};

}  // namespace scores
