// The routes and the bounds around them.
//
// One submission: rate limit by address -> Game and Score from the raw query ->
// unescape, unscramble, validate -> store -> the boards as the answer. Every failure
// is answered with a status and a short reason that never starts with "OnlineScores",
// so the game leaves its online tables alone.
#include "server/score_server.h"

#include <sys/socket.h>

#include <chrono>
#include <thread>

#include <httplib.h>

#include "server/page.h"
#include "server/worker_pool.h"

namespace scores {
namespace {

constexpr std::size_t kMaxLoggedPath = 200;

// The request's start, set by the pre-routing handler on the worker thread that then
// writes the response and the log line.
thread_local std::chrono::steady_clock::time_point tRequestStart{};

// The path as it may go into the log: bounded, printable.
std::string LoggablePath(const std::string& path) {
  std::string out = path.substr(0, kMaxLoggedPath);
  for (char& c : out) {
    if (c < 32 || c > 126) c = '?';
  }
  if (path.size() > kMaxLoggedPath) out += "...";
  return out.empty() ? "-" : out;
}

void Plain(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text + "\n", "text/plain; charset=utf-8");
}

// The database failed or cannot be reached: the client may try again later, and the
// store has kept nothing of a failed submission.
void Unavailable(httplib::Response& res) {
  Plain(res, 503, "storage unavailable, try again later");
  res.set_header("Retry-After", "5");
}

}  // namespace

class ScoreServer::Http : public httplib::Server {
 public:
  Http(ScoreStore& store, Clock& clock, ServerOptions options)
      : store_(store),
        options_(std::move(options)),
        limiter_(clock, options_.rateLimitPerMinute),
        clock_(clock),
        steps_(StepsFor(options_.keyword, kGameNumber)) {
    const int workers = options_.workers;
    const std::size_t queue = options_.queue;
    new_task_queue = [workers, queue] { return new WorkerPool(workers, queue); };
    set_read_timeout(options_.readTimeoutSeconds, 0);
    set_write_timeout(options_.writeTimeoutSeconds, 0);
    // One request per connection, for HTTP/1.1 as for the game's HTTP/1.0 (which reads
    // its answer until the connection closes): answers say "Connection: close", and no
    // idle connection holds a worker.
    set_keep_alive_max_count(1);
    // The library waits this long for a connection's first bytes before it reads.
    set_keep_alive_timeout(options_.readTimeoutSeconds);
    set_payload_max_length(kMaxBodyLength);
    set_tcp_nodelay(true);

    set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
      tRequestStart = std::chrono::steady_clock::now();
      if (req.target.size() > kMaxTargetLength) {
        Plain(res, 414, "request target too long");
        return HandlerResponse::Handled;
      }
      return HandlerResponse::Unhandled;
    });
    set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      Plain(res, 500, "internal error");
    });
    set_logger([this](const httplib::Request& req, const httplib::Response& res) { Log(req, res); });

    Get("/Scores.php", [this](const httplib::Request& req, httplib::Response& res) { Submit(req, res); });
    Get("/", [this](const httplib::Request&, httplib::Response& res) {
      ScoreStore::Snapshot boards;
      if (!Read(&boards, res)) return;
      res.set_content(RenderPage(*boards), "text/html; charset=utf-8");
    });
    Get("/scores.json", [this](const httplib::Request&, httplib::Response& res) {
      ScoreStore::Snapshot boards;
      if (!Read(&boards, res)) return;
      res.set_content(RenderJson(*boards), "application/json");
    });
  }

  // The listening socket's kernel queue is fixed small inside the library; calling
  // listen again on the bound socket widens it, so a burst of connections waits there
  // instead of being dropped and retried a second later.
  void WidenBacklog(int backlog) { ::listen(svr_sock_, backlog); }

  const ServerOptions& options() const { return options_; }

 private:
  bool Read(ScoreStore::Snapshot* boards, httplib::Response& res) {
    *boards = store_.CurrentBoards(kGameNumber);
    if (*boards) return true;
    LogError("reading the boards failed: " + store_.LastError());
    Unavailable(res);
    return false;
  }

  void Submit(const httplib::Request& req, httplib::Response& res) {
    if (!limiter_.Allow(req.remote_addr)) {
      Plain(res, 429, "too many submissions, try again later");
      return;
    }
    const std::size_t q = req.target.find('?');
    const std::string_view query =
        q == std::string::npos ? std::string_view() : std::string_view(req.target).substr(q + 1);
    std::string_view gameField, payload;
    if (!QueryValue(query, "Game", &gameField) || !QueryValue(query, "Score", &payload)) {
      Plain(res, 400, "expected one Game and one Score");
      return;
    }
    if (ParseGameField(gameField) != kGameNumber) {
      Plain(res, 400, "unknown game");
      return;
    }
    Submission s;
    std::string reason;
    if (!DecodeSubmission(payload, kGameNumber, steps_, &s, &reason)) {
      Plain(res, 400, "rejected: " + reason);
      return;
    }
    ScoreStore::Snapshot boards;
    if (!store_.Submit(s, clock_.NowMs(), &boards) || !boards) {
      LogError("storing a submission failed: " + store_.LastError());
      Unavailable(res);
      return;
    }
    res.set_content(FormatAnswer(*boards), "text/plain; charset=us-ascii");
  }

  void Log(const httplib::Request& req, const httplib::Response& res) {
    if (!options_.log) return;
    char took[32] = "-";
    if (tRequestStart != std::chrono::steady_clock::time_point{}) {
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tRequestStart).count();
      std::snprintf(took, sizeof took, "%.2fms", ms);
      tRequestStart = {};
    }
    const std::string method = LoggablePath(req.method.substr(0, 16));
    // One call per line: stdio locks the stream, so lines of workers never interleave.
    std::fprintf(options_.log, "skarnel-scores: %s %s %d %s %s\n", method.c_str(), LoggablePath(req.path).c_str(),
                 res.status, took, req.remote_addr.empty() ? "-" : req.remote_addr.c_str());
  }

  void LogError(const std::string& text) {
    if (options_.log) std::fprintf(options_.log, "skarnel-scores: %s\n", text.c_str());
  }

  ScoreStore& store_;
  ServerOptions options_;
  RateLimiter limiter_;
  Clock& clock_;
  const ScrambleSteps steps_;
};

ScoreServer::ScoreServer(ScoreStore& store, Clock& clock, ServerOptions options)
    : http_(std::make_unique<Http>(store, clock, std::move(options))) {}

ScoreServer::~ScoreServer() { Stop(); }

bool ScoreServer::Bind(std::string* error) {
  const ServerOptions& o = http_->options();
  const bool ok = o.port == 0 ? (boundPort_ = http_->bind_to_any_port(o.host)) > 0 : http_->bind_to_port(o.host, o.port);
  if (!ok) {
    *error = "cannot listen on " + o.host + ":" + std::to_string(o.port);
    return false;
  }
  if (o.port != 0) boundPort_ = o.port;
  http_->WidenBacklog(o.backlog);
  return true;
}

int ScoreServer::Port() const { return boundPort_; }

void ScoreServer::Run() { http_->listen_after_bind(); }

bool ScoreServer::Running() const { return http_->is_running(); }

bool ScoreServer::Stop() {
  if (stopped_) return true;
  if (!http_->is_running()) return false;
  // The library's stop may be called once per run only.
  if (!stopped_.exchange(true)) http_->stop();
  return true;
}

}  // namespace scores
