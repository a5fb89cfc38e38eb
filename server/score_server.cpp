// The connections and the routes.
//
// A connection:  accept -> caps (total, per address) -> head within 5 s of the accept
//   -> route -> [store call on the pool, answer posted back] -> answer within 5 s
//   -> half-close and a short drain, so unread bytes never reset the answer -> close.
// One submission: rate limit by address -> Game and Score from the raw query ->
// unescape, unscramble, validate -> store -> the boards as the answer. Every failure
// is answered with a status and a short reason that never starts with "OnlineScores",
// so the game leaves its online tables alone.
#include "server/score_server.h"

#include <sys/resource.h>

#include <chrono>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_static_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>

#include "server/client_address.h"
#include "server/log.h"
#include "server/metrics.h"
#include "server/page.h"
#include "server/submission_batcher.h"
#include "server/worker_pool.h"

namespace scores {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
// Each event loop is run by one thread, and everything of a connection runs on its
// loop: no strands, and the loop's own executor type instead of a type-erased one.
using LoopExecutor = asio::io_context::executor_type;
using Socket = asio::basic_stream_socket<tcp, LoopExecutor>;
using Acceptor = asio::basic_socket_acceptor<tcp, LoopExecutor>;
using Timer = asio::basic_waitable_timer<std::chrono::steady_clock, asio::wait_traits<std::chrono::steady_clock>,
                                         LoopExecutor>;

constexpr std::size_t kMaxLoggedPath = 200;
constexpr std::size_t kMaxMethodLength = 16;          // longer methods are logged cut
constexpr auto kAcceptBackoff = std::chrono::milliseconds(100);  // out of descriptors or memory
constexpr auto kLingerTime = std::chrono::seconds(1);  // draining unread bytes after the answer
constexpr std::size_t kMaxLingerBytes = 64 * 1024;
constexpr std::size_t kReservedDescriptors = 64;       // the store, the log, the listener, the pool
constexpr std::size_t kDrainChunk = 512;

// The path as it may go into the log: bounded, printable.
std::string Loggable(std::string_view path, std::size_t limit = kMaxLoggedPath) {
  std::string out(path.substr(0, limit));
  for (char& c : out) {
    if (c < 32 || c > 126) c = '?';
  }
  if (path.size() > limit) out += "...";
  return out.empty() ? "-" : out;
}

struct Answer {
  int status = 200;
  std::string contentType;  // empty: no Content-Type
  std::string body;
  bool retryAfter = false;  // 503: "Retry-After: 5"
  bool allow = false;       // 405: "Allow: GET, HEAD"
  // When set, the whole answer, head and body, made once for many requests (the
  // submitters of one batch); `body` is then left empty.
  std::shared_ptr<const std::string> bytes = nullptr;
};

Answer Plain(int status, const std::string& text) {
  return Answer{status, "text/plain; charset=utf-8", text + "\n"};
}

// The database failed or cannot be reached: the client may try again later, and the
// store has kept nothing of a failed submission.
Answer Unavailable(const char* text = "storage unavailable, try again later") {
  Answer a = Plain(503, text);
  a.retryAfter = true;
  return a;
}

constexpr struct {
  int status;
  const char* reason;
} kReasons[] = {
    {200, "OK"},          {400, "Bad Request"},       {403, "Forbidden"},
    {404, "Not Found"},   {405, "Method Not Allowed"}, {414, "URI Too Long"},
    {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"},
    {500, "Internal Server Error"}, {503, "Service Unavailable"}, {505, "HTTP Version Not Supported"},
};

// The answer's bytes, headers in the order the game has always received them.
std::string Serialize(const Answer& a, bool withBody) {
  const char* reason = "Unknown";
  for (const auto& r : kReasons) {
    if (r.status == a.status) reason = r.reason;
  }
  std::string out = "HTTP/1.1 " + std::to_string(a.status) + " " + reason + "\r\n";
  if (a.allow) out += "Allow: GET, HEAD\r\n";
  out += "Connection: close\r\nContent-Length: " + std::to_string(a.body.size()) + "\r\n";
  if (!a.contentType.empty()) out += "Content-Type: " + a.contentType + "\r\n";
  if (a.retryAfter) out += "Retry-After: 5\r\n";
  out += "\r\n";
  if (withBody) out += a.body;
  return out;
}

// Reads a request head and keeps only what the routes need, so thousands of header
// lines cost no memory beyond the head's own bounded buffer. A body is skipped.
class RequestHead final : public http::basic_parser<true> {
 public:
  http::verb method = http::verb::unknown;
  std::string methodText, target, forwardedFor;
  int version = 0;

 private:
  void on_request_impl(http::verb v, beast::string_view m, beast::string_view t, int ver, error_code&) override {
    method = v;
    methodText.assign(m.data(), std::min(m.size(), kMaxMethodLength));
    target.assign(t.data(), t.size());
    version = ver;
  }
  void on_response_impl(int, beast::string_view, int, error_code& ec) override { ec = http::error::bad_version; }
  void on_field_impl(http::field, beast::string_view name, beast::string_view value, error_code&) override {
    // Each balancer on the way appends its own line or entry: the last one counts.
    if (beast::iequals(name, "X-Forwarded-For")) forwardedFor.assign(value.data(), value.size());
  }
  void on_header_impl(error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
  std::size_t on_body_impl(beast::string_view body, error_code&) override { return body.size(); }
  void on_chunk_header_impl(std::uint64_t, beast::string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view body, error_code&) override {
    return body.size();
  }
  void on_finish_impl(error_code&) override {}
};

Route RouteOf(std::string_view path) {
  if (path == "/Scores.php") return Route::kSubmit;
  if (path == "/") return Route::kPage;
  if (path == "/scores.json") return Route::kJson;
  if (path == "/healthz") return Route::kHealth;
  if (path == "/metrics") return Route::kMetrics;
  return Route::kOther;
}

}  // namespace

class ScoreServer::Http {
  // kIoThreads loops, each run by a thread of its own. The first also owns the
  // acceptor, its back-off and the stop. Declared first: everything below uses them.
  std::vector<std::unique_ptr<asio::io_context>> loops_;
  Acceptor acceptor_;
  Timer acceptBackoff_;

 public:
  Http(ScoreStore& store, Clock& clock, ServerOptions options)
      : loops_(MakeLoops()),
        acceptor_(loops_[0]->get_executor()),
        acceptBackoff_(loops_[0]->get_executor()),
        store_(store),
        options_(std::move(options)),
        limiter_(clock, options_.rateLimitPerMinute),
        clock_(clock),
        steps_(StepsFor(options_.keyword, kGameNumber)),
        connections_(CapByDescriptors(options_.maxConnections), options_.maxConnectionsPerAddress) {}

  ~Http() { pool_.Shutdown(); }

  bool Bind(std::string* error) {
    if (!options_.trustProxy.empty()) {
      trustProxy_ = ParseAddress(options_.trustProxy);
      if (!trustProxy_) {
        *error = "--trust-proxy expects an address, got \"" + options_.trustProxy + "\"";
        return false;
      }
    }
    for (const std::string& a : options_.adminAllow) {
      const auto parsed = ParseAddress(a);
      if (!parsed) {
        *error = "--admin-allow expects addresses, got \"" + a + "\"";
        return false;
      }
      adminAllow_.push_back(*parsed);
    }
    error_code ec;
    tcp::endpoint at;
    if (const auto address = ParseAddress(options_.host)) {
      at = tcp::endpoint(*address, static_cast<unsigned short>(options_.port));
    } else {
      // A host name ("localhost"): its first address, resolved once at start.
      tcp::resolver resolver(*loops_[0]);
      const auto found = resolver.resolve(options_.host, std::to_string(options_.port), ec);
      if (ec || found.empty()) {
        *error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port) + ": " +
                 (ec ? ec.message() : std::string("no address"));
        return false;
      }
      at = found.begin()->endpoint();
    }
    acceptor_.open(at.protocol(), ec);
    if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(at, ec);
    if (!ec) acceptor_.listen(options_.backlog, ec);
    if (ec) {
      *error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port) + ": " + ec.message();
      return false;
    }
    port_ = acceptor_.local_endpoint().port();
    return true;
  }

  int Port() const { return port_; }

  bool Run() {
    // Every loop runs until the stop, also while it carries no connection.
    for (auto& loop : loops_) keepRunning_.push_back(asio::make_work_guard(loop->get_executor()));
    Accept();
    {
      std::lock_guard<std::mutex> lock(stopMutex_);
      running_ = true;
    }
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < loops_.size(); ++i) threads.emplace_back([loop = loops_[i].get()] { loop->run(); });
    loops_[0]->run();
    for (std::thread& t : threads) t.join();
    pool_.Shutdown();
    running_ = false;
    return !failed_;
  }

  bool Stop() {
    std::lock_guard<std::mutex> lock(stopMutex_);
    if (stopping_) return true;
    if (!running_) return false;
    stopping_ = true;
    asio::post(*loops_[0], [this] { Shutdown(); });
    return true;
  }

  bool Running() const { return running_ && !stopping_; }

  // The sessions' side.
  class Session;
  friend class Session;

 private:
  static std::size_t CapByDescriptors(std::size_t wanted) {
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return wanted;
    const std::size_t room = r.rlim_cur > kReservedDescriptors * 2 ? r.rlim_cur - kReservedDescriptors : r.rlim_cur / 2;
    return std::min(wanted, room);
  }

  static std::vector<std::unique_ptr<asio::io_context>> MakeLoops() {
    std::vector<std::unique_ptr<asio::io_context>> loops;
    for (int i = 0; i < kIoThreads; ++i) loops.push_back(std::make_unique<asio::io_context>(1));
    return loops;
  }

  void Accept();
  // On the first loop, which owns the acceptor.
  void OnAccept(const error_code& ec, Socket socket);
  void Shutdown();

  void Log(const std::string& text) {
    if (options_.log) WriteLogLine(options_.log, options_.logTimestamps, "skarnel-scores: " + text);
  }

  // The client address as the rate limit and the admin list see it.
  asio::ip::address ClientOf(const asio::ip::address& peer, const RequestHead& head) const {
    if (trustProxy_ && peer == *trustProxy_ && !head.forwardedFor.empty()) {
      if (auto forwarded = LastForwardedAddress(head.forwardedFor)) return *forwarded;
    }
    return peer;
  }
  bool AdminAllowed(const asio::ip::address& client) const {
    if (adminAllow_.empty()) return true;
    for (const auto& a : adminAllow_) {
      if (a == client) return true;
    }
    return false;
  }

  // The store side: these run on the pool.
  Answer Read(Route route) {
    const ScoreStore::Snapshot boards = store_.CurrentBoards(kGameNumber);
    if (!boards) {
      metrics_.StoreError();
      Log("reading the boards failed: " + store_.LastError());
      return Unavailable();
    }
    if (route == Route::kPage) return Answer{200, "text/html; charset=utf-8", RenderPage(*boards)};
    return Answer{200, "application/json", RenderJson(*boards)};
  }

  // The submission in a request target, decoded and validated; false with the answer
  // to give when it is refused. Pure work on the request's bytes, bounded by their
  // length: it runs on the I/O thread.
  bool Decode(std::string_view target, Submission* s, Answer* refused) const {
    const std::size_t q = target.find('?');
    const std::string_view query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
    std::string_view gameField, payload;
    if (!QueryValue(query, "Game", &gameField) || !QueryValue(query, "Score", &payload)) {
      *refused = Plain(400, "expected one Game and one Score");
      return false;
    }
    if (ParseGameField(gameField) != kGameNumber) {
      *refused = Plain(400, "unknown game");
      return false;
    }
    std::string reason;
    if (!DecodeSubmission(payload, kGameNumber, steps_, s, &reason)) {
      *refused = Plain(400, "rejected: " + reason);
      return false;
    }
    return true;
  }

  // What the store made of a submission, as the answer.
  Answer Stored(bool ok, const ScoreStore::Snapshot& boards) {
    if (!ok || !boards) {
      metrics_.StoreError();
      Log("storing a submission failed: " + store_.LastError());
      return Unavailable();
    }
    metrics_.SubmissionStored();
    // The submissions of one batch share their boards: the answer is made once for them.
    thread_local ScoreStore::Snapshot formattedBoards;
    thread_local std::shared_ptr<const std::string> formatted;
    const char* type = "text/plain; charset=us-ascii";
    if (formattedBoards != boards) {
      formatted = std::make_shared<const std::string>(Serialize(Answer{200, type, FormatAnswer(*boards)}, true));
      formattedBoards = boards;
    }
    Answer a{200, type, ""};
    a.bytes = formatted;
    return a;
  }

  ScoreStore& store_;
  const ServerOptions options_;
  RateLimiter limiter_;
  Clock& clock_;
  const ScrambleSteps steps_;
  ConnectionCounter connections_;
  Metrics metrics_;
  std::optional<asio::ip::address> trustProxy_;
  std::vector<asio::ip::address> adminAllow_;

  tcp::endpoint acceptedPeer_;  // filled by each accept, read in OnAccept
  std::size_t nextLoop_ = 0;    // the loop the next connection goes to, in turn
  std::vector<asio::executor_work_guard<LoopExecutor>> keepRunning_;  // until the stop
  bool backingOff_ = false;  // one log line per series of descriptor shortages
  int port_ = 0;
  WorkerPool pool_{options_.workers, options_.queue};
  SubmissionBatcher batcher_{store_, pool_, options_.queue};

  std::mutex stopMutex_;
  std::atomic<bool> running_{false}, stopping_{false}, failed_{false};
  std::mutex sessionsMutex_;  // guards the three below
  bool shutDown_ = false;
  std::vector<std::weak_ptr<Session>> live_;
  std::size_t liveCompacted_ = 0;
};

class ScoreServer::Http::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Http& http, Socket socket, asio::ip::address peer, std::string key)
      : http_(http), socket_(std::move(socket)), peer_(std::move(peer)), key_(std::move(key)) {
    head_.header_limit(static_cast<std::uint32_t>(kMaxHeadBytes));
    head_.eager(false);
    // A body is never read, so its announced size does not matter: a POST gets its
    // 405 whatever it claims to carry.
    head_.body_limit(std::numeric_limits<std::uint64_t>::max());
    http_.metrics_.ConnectionOpened();
  }
  ~Session() {
    http_.connections_.Release(key_);
    http_.metrics_.ConnectionClosed();
  }

  void Start() {
    // One deadline for the whole head: a trickling client does not earn more time.
    Deadline(std::chrono::seconds(http_.options_.readTimeoutSeconds));
    http::async_read_header(socket_, buffer_, head_,
                            [self = shared_from_this()](const error_code& ec, std::size_t) { self->OnHead(ec); });
  }

  // Called on the session's loop when the server stops: a head still awaited is given
  // up; an answer on its way is finished.
  void StopReading() {
    if (phase_ == Phase::kHead || phase_ == Phase::kLinger) {
      error_code ignored;
      socket_.cancel(ignored);
      deadline_.cancel();
    }
  }

  LoopExecutor Executor() { return socket_.get_executor(); }

 private:
  enum class Phase { kHead, kStore, kWrite, kLinger };

  // Closes the socket when the current phase has not ended by then, which ends the
  // operation it waits for. A later phase sets its own deadline, or none: the store
  // bounds its own calls.
  template <class Duration>
  void Deadline(Duration d) {
    deadline_.expires_after(d);
    deadline_.async_wait([self = shared_from_this(), phase = phase_](const error_code& ec) {
      if (ec || self->phase_ != phase) return;
      error_code ignored;
      self->socket_.close(ignored);
    });
  }

  void OnHead(const error_code& ec) {
    // The head's deadline ends here; an answer gets one of its own.
    deadline_.cancel();
    started_ = std::chrono::steady_clock::now();
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
      // The request line alone past the bound is a target too long; the parser has
      // seen the line when it ended within the bound.
      const bool lineEnded = !head_.methodText.empty();
      Finish(Route::kOther, lineEnded ? Plain(431, "request head too large") : Plain(414, "request target too long"));
      return;
    }
    if (ec) {
      // Timed out, closed, cancelled by a stop, or not HTTP: nothing worth an answer
      // unless bytes came that do not parse.
      if (ec.category() == error_code(http::error::bad_target).category() && ec != http::error::end_of_stream &&
          ec != http::error::partial_message && ec != http::error::need_more) {
        Finish(Route::kOther, Plain(400, "bad request"));
      }
      return;
    }
    const std::string_view target = head_.target;
    const std::string_view path = target.substr(0, target.find('?'));
    route_ = RouteOf(path);
    if (head_.version != 10 && head_.version != 11) {
      Finish(route_, Plain(505, "HTTP version not supported"));
      return;
    }
    if (head_.method != http::verb::get && head_.method != http::verb::head) {
      Answer a = Plain(405, "method not allowed");
      a.allow = true;
      Finish(route_, std::move(a));
      return;
    }
    withBody_ = head_.method == http::verb::get;
    if (target.size() > kMaxTargetLength) {
      Finish(route_, Plain(414, "request target too long"));
      return;
    }
    client_ = http_.ClientOf(peer_, head_);
    switch (route_) {
      case Route::kOther:
        Finish(route_, Answer{404, "", ""});
        return;
      case Route::kHealth:
      case Route::kMetrics:
        if (!http_.AdminAllowed(client_)) {
          Finish(route_, Plain(403, "forbidden"));
        } else if (route_ == Route::kMetrics) {
          Finish(route_, Answer{200, "text/plain; version=0.0.4; charset=utf-8", http_.metrics_.Render()});
        } else {
          Health();
        }
        return;
      case Route::kSubmit:
        if (!http_.limiter_.Allow(AddressKey(client_))) {
          http_.metrics_.RateLimited();
          Finish(route_, Plain(429, "too many submissions, try again later"));
          return;
        }
        Submit();
        return;
      case Route::kPage:
      case Route::kJson:
        Offload([&http = http_, route = route_] { return http.Read(route); });
        return;
    }
  }

  // Decodes the submission here, then hands it to the store: gathered into the next
  // batch when the store writes batches, else on a store thread of its own.
  void Submit() {
    Submission s;
    Answer refused;
    if (!http_.Decode(head_.target, &s, &refused)) {
      Finish(route_, std::move(refused));
      return;
    }
    const std::int64_t now = http_.clock_.NowMs();
    if (!http_.store_.PrefersBatches()) {
      Offload([&http = http_, s = std::move(s), now] {
        ScoreStore::Snapshot boards;
        const bool ok = http.store_.Submit(s, now, &boards);
        return http.Stored(ok, boards);
      });
      return;
    }
    phase_ = Phase::kStore;
    auto self = shared_from_this();
    auto guard = asio::make_work_guard(Executor());
    // The store thread only hands the outcome over; the answer is made here, so that
    // the next batch is not held up by it.
    const bool queued = http_.batcher_.TryAdd(std::move(s), now, [self, guard](bool ok, ScoreStore::Snapshot boards) mutable {
      asio::post(self->Executor(), [self, ok, boards = std::move(boards)] {
        self->Finish(self->route_, self->http_.Stored(ok, boards));
      });
      guard.reset();
    });
    if (!queued) Finish(route_, Unavailable("server busy, try again later"));
  }

  // Runs `job` on the store pool and answers with its result on this loop; 503 at
  // once when the pool's queue is full. The work guard keeps the loop running
  // until the answer is back, also while the server stops.
  template <class Job>
  void Offload(Job job) {
    phase_ = Phase::kStore;
    auto self = shared_from_this();
    auto guard = asio::make_work_guard(Executor());
    const bool queued = http_.pool_.TryPost([self, job = std::move(job), guard]() mutable {
      Answer a = job();
      asio::post(self->Executor(), [self, a = std::move(a)]() mutable { self->Finish(self->route_, std::move(a)); });
      guard.reset();
    });
    if (!queued) Finish(route_, Unavailable("server busy, try again later"));
  }

  // The store's trivial query, given kHealthTimeoutMs: a store that takes longer is as
  // good as down for a balancer.
  void Health() {
    phase_ = Phase::kStore;
    auto self = shared_from_this();
    healthTimer_.expires_after(std::chrono::milliseconds(kHealthTimeoutMs));
    auto guard = asio::make_work_guard(Executor());
    const bool queued = http_.pool_.TryPost([self, guard]() mutable {
      const bool ok = self->http_.store_.Ping();
      asio::post(self->Executor(), [self, ok] {
        if (self->answered_) return;
        self->healthTimer_.cancel();
        self->Finish(Route::kHealth, ok ? Plain(200, "ok") : Unavailable());
      });
      guard.reset();
    });
    if (!queued) {
      Finish(Route::kHealth, Unavailable("server busy, try again later"));
      return;
    }
    healthTimer_.async_wait([self](const error_code& ec) {
      if (ec || self->answered_) return;
      self->Finish(Route::kHealth, Unavailable());
    });
  }

  void Finish(Route route, Answer answer) {
    if (answered_) return;
    answered_ = true;
    phase_ = Phase::kWrite;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    http_.metrics_.Request(route, answer.status, seconds);
    if (http_.options_.log) {
      char took[32];
      std::snprintf(took, sizeof took, "%.2fms", seconds * 1000.0);
      const std::string method = head_.methodText.empty() ? "-" : Loggable(head_.methodText);
      const std::string_view target = head_.target;
      const std::string shownClient = (client_.is_unspecified() ? peer_ : client_).to_string();
      http_.Log(method + " " + Loggable(target.substr(0, target.find('?'))) + " " + std::to_string(answer.status) +
                " " + took + " " + shownClient);
    }
    asio::const_buffer bytes;
    if (answer.bytes) {
      shared_ = std::move(answer.bytes);
      const std::string_view all = *shared_;
      bytes = asio::buffer(withBody_ ? all : all.substr(0, all.find("\r\n\r\n") + 4));
    } else {
      out_ = Serialize(answer, withBody_);
      bytes = asio::buffer(out_);
    }
    Deadline(std::chrono::seconds(http_.options_.writeTimeoutSeconds));
    asio::async_write(socket_, bytes, [self = shared_from_this()](const error_code& ec, std::size_t) {
      self->deadline_.cancel();
      if (!ec) self->Close();
    });
  }

  // Closing with unread bytes would reset the connection and could destroy the answer
  // before the client reads it: with bytes left over (a body, garbage, a pipelined
  // request) the connection lingers; a client that sent only its head is closed at once.
  void Close() {
    error_code ec;
    const std::size_t waiting = socket_.available(ec);
    if (buffer_.size() > 0 || waiting > 0 || ec) {
      Linger();
      return;
    }
    // The end of the answer is sent here: a close alone sends it only once no other
    // process holds the socket (a child started by the program would).
    socket_.shutdown(tcp::socket::shutdown_send, ec);
    socket_.close(ec);
  }

  // Half-closes and reads what the client still sends until it closes too.
  void Linger() {
    phase_ = Phase::kLinger;
    out_.clear();
    out_.shrink_to_fit();
    shared_.reset();
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    Deadline(kLingerTime);
    Drain();
  }
  void Drain() {
    socket_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](const error_code& ec, std::size_t n) {
      self->drained_ += n;
      if (!ec && self->drained_ < kMaxLingerBytes) {
        self->Drain();
      } else {
        self->deadline_.cancel();
      }
    });
  }

  Http& http_;
  Socket socket_;
  Timer deadline_{socket_.get_executor()};
  const asio::ip::address peer_;
  const std::string key_;
  asio::ip::address client_;
  beast::flat_static_buffer<kMaxHeadBytes> buffer_;
  RequestHead head_;
  Timer healthTimer_{socket_.get_executor()};
  Phase phase_ = Phase::kHead;
  Route route_ = Route::kOther;
  bool withBody_ = true;
  bool answered_ = false;
  std::chrono::steady_clock::time_point started_{};
  std::string out_;                          // the answer made for this request, or
  std::shared_ptr<const std::string> shared_;  // the one it shares with others
  char drain_[kDrainChunk];
  std::size_t drained_ = 0;
};

void ScoreServer::Http::Accept() {
  // The peer's address comes with the accept itself.
  // The connections go to the loops in turn.
  asio::io_context& loop = *loops_[nextLoop_++ % loops_.size()];
  acceptor_.async_accept(loop.get_executor(), acceptedPeer_, [this](const error_code& ec, Socket socket) {
    OnAccept(ec, std::move(socket));
  });
}

void ScoreServer::Http::OnAccept(const error_code& ec, Socket socket) {
  if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;  // stopping
  if (ec) {
    const int e = ec.value();
    if (e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM) {
      // Out of descriptors or memory: the connections that hold them end within their
      // deadlines, so wait a little instead of spinning on the same failure.
      if (!backingOff_) Log("accepting failed: " + ec.message() + "; retrying");
      backingOff_ = true;
      acceptBackoff_.expires_after(kAcceptBackoff);
      acceptBackoff_.async_wait([this](const error_code& waited) {
        if (!waited) Accept();
      });
      return;
    }
    if (e == ECONNABORTED || e == EPROTO || e == EPERM || e == ENETDOWN || e == ENOPROTOOPT || e == EHOSTDOWN ||
        e == ENONET || e == EHOSTUNREACH || e == EOPNOTSUPP || e == ENETUNREACH || e == EINTR || e == EAGAIN) {
      Accept();  // that one connection's trouble, not the listener's
      return;
    }
    Log("the listener failed: " + ec.message() + "; stopping");
    failed_ = true;
    {
      std::lock_guard<std::mutex> lock(stopMutex_);
      stopping_ = true;
    }
    Shutdown();
    return;
  }
  backingOff_ = false;
  {
    const asio::ip::address peer = Unmapped(acceptedPeer_.address());
    std::string key = AddressKey(peer);
    const bool exempt = trustProxy_ && peer == *trustProxy_;
    if (connections_.Acquire(key, exempt)) {
      auto session = std::make_shared<Session>(*this, std::move(socket), peer, std::move(key));
      std::lock_guard<std::mutex> lock(sessionsMutex_);
      if (!shutDown_) {
        // A stop reaches the open sessions through this list; each keeps itself alive
        // through its pending operation, so the list holds weak views, compacted as
        // it grows.
        live_.push_back(session);
        if (live_.size() > 2 * liveCompacted_ + 64) {
          std::erase_if(live_, [](const std::weak_ptr<Session>& w) { return w.expired(); });
          liveCompacted_ = live_.size();
        }
        asio::post(session->Executor(), [session] { session->Start(); });
      }
    }
    // Beyond a cap the socket closes here, at once.
  }
  Accept();
}

void ScoreServer::Http::Shutdown() {
  error_code ignored;
  acceptor_.close(ignored);
  acceptBackoff_.cancel();
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard<std::mutex> lock(sessionsMutex_);
    shutDown_ = true;
    for (auto& w : live_) {
      if (auto s = w.lock()) open.push_back(std::move(s));
    }
    live_.clear();
  }
  for (auto& s : open) asio::post(s->Executor(), [s] { s->StopReading(); });
  // The loops end once the connections still open are done.
  for (auto& guard : keepRunning_) guard.reset();
}

ScoreServer::ScoreServer(ScoreStore& store, Clock& clock, ServerOptions options)
    : http_(std::make_unique<Http>(store, clock, std::move(options))) {}

ScoreServer::~ScoreServer() { Stop(); }

bool ScoreServer::Bind(std::string* error) { return http_->Bind(error); }

int ScoreServer::Port() const { return http_->Port(); }

bool ScoreServer::Run() { return http_->Run(); }

bool ScoreServer::Running() const { return http_->Running(); }

bool ScoreServer::Stop() { return http_->Stop(); }

}  // namespace scores
