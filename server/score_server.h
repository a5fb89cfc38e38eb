// The HTTP side of the score server: the routes /Scores.php, / and /scores.json on
// cpp-httplib, with the bounds (request target length, per-address rate, worker pool,
// timeouts) and one log line per request.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "server/clock.h"
#include "server/protocol.h"
#include "server/rate_limit.h"
#include "server/score_store.h"

namespace scores {

inline constexpr std::size_t kMaxTargetLength = 4096;  // longer request targets get 414
inline constexpr std::size_t kMaxBodyLength = 4096;    // nothing here takes a body

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8518;                 // 0: any free port (tests)
  std::string keyword;             // the scrambler keyword shared with the game
  int workers = 16;                // connection threads; more of them also make bigger group commits
  std::size_t queue = 256;         // accepted connections waiting for a worker
  int backlog = 128;               // the kernel's listen queue
  int rateLimitPerMinute = 30;     // submissions per client address; 0 = no limit
  int readTimeoutSeconds = 5;
  int writeTimeoutSeconds = 5;
  std::FILE* log = stderr;         // one line per request; null for none
};

class ScoreServer {
 public:
  ScoreServer(ScoreStore& store, Clock& clock, ServerOptions options);
  ~ScoreServer();
  ScoreServer(const ScoreServer&) = delete;
  ScoreServer& operator=(const ScoreServer&) = delete;

  // Binds the listening socket; false with `error` set when the address is taken or
  // invalid.
  bool Bind(std::string* error);
  // The bound port (useful with port 0).
  int Port() const;
  // Serves until Stop; requests in flight are finished before it returns.
  void Run();
  // Stops accepting once the server runs; safe from any thread and to repeat. True
  // when the server has been stopped (now or before); false when it was not running
  // yet, so a caller that must stop it tries again.
  bool Stop();
  bool Running() const;

 private:
  class Http;
  std::unique_ptr<Http> http_;
  int boundPort_ = 0;
  std::atomic<bool> stopped_{false};
};

}  // namespace scores
