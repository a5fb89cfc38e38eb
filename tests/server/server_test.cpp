// The score server over real sockets on 127.0.0.1, the same cases on each backend:
// submissions answered with the boards (HTTP/1.0 closed after the answer), hostile
// requests refused without a trace in the database, names that carry markup or the
// separator, concurrent submissions of one player, the rate limit, slow clients, and a
// restart keeping every score.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "server/worker_pool.h"
#include "server_fixture.h"

namespace {

using namespace servertest;
using scores::Submission;

// This program's PostgreSQL, for every test that needs it.
const bool kWithPostgres = PostgresEnvironment::Register();

INSTANTIATE_TEST_SUITE_P(Backends, BackendTest, ::testing::Values(Backend::kSqlite, Backend::kPostgres), BackendName);

TEST_P(BackendTest, ASubmissionIsAnsweredWithTheBoards) {
  Submission s = Player("20240309140507123", "Ada");
  s.scores[0] = {1234, 7};
  s.scores[5] = {55, 2};
  for (const char* version : {"HTTP/1.0", "HTTP/1.1"}) {
    SCOPED_TRACE(version);
    const Reply r = Get(port(), SubmitTarget(s), version);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_TRUE(r.closed);
    EXPECT_NE(r.head.find("Connection: close"), std::string::npos);
    const std::vector<std::string> f = Fields(r.body);
    ASSERT_EQ(f.size(), 1u + 17 * 22);
    EXPECT_EQ(f[0], "OnlineScores");
    EXPECT_EQ(Entry(f, 1, 0), std::make_pair(std::string("Ada          "), std::string("1234")));
    EXPECT_EQ(Entry(f, 6, 0), std::make_pair(std::string("Ada          "), std::string("55")));
    EXPECT_EQ(Entry(f, 1, 1), std::make_pair(std::string(), std::string("0")));
    EXPECT_EQ(Entry(f, 2, 0), std::make_pair(std::string(), std::string("0")));  // a 0 is not filed
    EXPECT_EQ(f[21], "1");  // one player on the board
  }
}

// The game reads these bytes: the status line, the headers in this order and the
// board text after the blank line, the connection closed after it.
TEST_P(BackendTest, ASubmissionAnswerKeepsItsExactBytes) {
  Submission s = Player("20240309140507123", "Ada");
  s.scores[0] = {1234, 7};
  for (const char* version : {"HTTP/1.0", "HTTP/1.1"}) {
    SCOPED_TRACE(version);
    const Reply r = Get(port(), SubmitTarget(s), version);
    scores::Boards boards;
    ASSERT_TRUE(store_->ReadBoards(scores::kGameNumber, &boards));
    const std::string text = scores::FormatAnswer(boards);
    EXPECT_EQ(r.raw, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + std::to_string(text.size()) +
                         "\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n" + text);
    EXPECT_TRUE(r.closed);
  }
  const Reply refused = Get(port(), "/Scores.php?Game=0518&Score=nonsense");
  EXPECT_EQ(refused.raw,
            "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 28\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n\r\nrejected: payload too short\n");
}

TEST_P(BackendTest, BoardsRankHighestFirstAndTiesGoToTheEarlierSubmission) {
  const struct {
    const char* id;
    const char* name;
    int score;
  } players[] = {
      {"20240101000000001", "first at 500", 500}, {"20240101000000002", "later at 500", 500},
      {"20240101000000003", "top", 900},          {"20240101000000004", "low", 10},
      {"20240101000000005", "mid", 600},          {"20240101000000006", "off board", 5},
  };
  for (const auto& p : players) {
    Submission s = Player(p.id, p.name);
    s.scores[2] = {p.score, 1};
    ASSERT_EQ(Get(port(), SubmitTarget(s)).status, 200);
    clock_.Advance(1000);
  }
  // "low" raises its best to a tie: it ranks by the time of the new best, after both.
  Submission again = Player("20240101000000004", "low");
  again.scores[2] = {500, 1};
  const Reply r = Get(port(), SubmitTarget(again));
  const std::vector<std::string> f = Fields(r.body);
  const char* order[] = {"top", "mid", "first at 500", "later at 500", "low"};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Entry(f, 3, k).first, Player("", order[k]).name) << k;
  EXPECT_EQ(f[2 * 22 + 21], "6");
}

TEST_P(BackendTest, ALowerScoreNeverReplacesAHigherOne) {
  Submission s = Player("20240309140507123", "Ada");
  s.scores[0] = {900, 9};
  ASSERT_EQ(Get(port(), SubmitTarget(s)).status, 200);
  s.scores[0] = {100, 1};
  s.name = "Renamed      ";
  const std::vector<std::string> f = Fields(Get(port(), SubmitTarget(s)).body);
  EXPECT_EQ(Entry(f, 1, 0), std::make_pair(std::string("Renamed      "), std::string("900")));
  EXPECT_EQ(f[4], "9");  // the second value of the best, not of the lower score
}

TEST_P(BackendTest, HostileRequestsAreRefusedAndStoreNothing) {
  Submission good = Player("20240309140507123", "Ada");
  good.scores[0] = {10, 1};
  const std::string wire = WirePayload(scores::BuildPayload(good));
  std::string many;
  while (many.size() < 3000) many += "*!A!*!";
  const struct {
    const char* what;
    std::string target;
    int status;
  } cases[] = {
      {"no query", "/Scores.php", 400},
      {"no Score", "/Scores.php?Game=0518", 400},
      {"no Game", "/Scores.php?Score=" + wire, 400},
      {"Score twice", "/Scores.php?Game=0518&Score=" + wire + "&Score=" + wire, 400},
      {"another game", "/Scores.php?Game=0519&Score=" + wire, 400},
      {"a game in letters", "/Scores.php?Game=abcd&Score=" + wire, 400},
      {"a payload under another keyword",
       "/Scores.php?Game=0518&Score=" + WirePayload(scores::BuildPayload(good), "not the keyword"), 400},
      {"a plain payload", "/Scores.php?Game=0518&Score=" + scores::Escape(scores::BuildPayload(good)), 400},
      {"a cut payload", "/Scores.php?Game=0518&Score=" + wire.substr(0, wire.size() - 3), 400},
      {"bytes beyond ASCII", "/Scores.php?Game=0518&Score=" + wire.substr(0, 40) + "\xc3\xa9\xff" + wire.substr(43), 400},
      {"percent escapes", "/Scores.php?Game=0518&Score=%00%0a" + wire, 400},
      {"thousands of token places", "/Scores.php?Game=0518&Score=" + many, 400},
      {"a target over 4 KiB", "/Scores.php?Game=0518&Score=" + wire + std::string(4096, 'x'), 414},
  };
  const std::string before = Json();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Reply r = Get(port(), c.target);
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_NE(r.body.rfind("OnlineScores", 0), 0u);
    EXPECT_FALSE(r.body.empty());
  }
  EXPECT_EQ(Json(), before);
  scores::Boards boards;
  ASSERT_TRUE(store_->ReadBoards(scores::kGameNumber, &boards));
  for (const scores::Board& b : boards) EXPECT_EQ(b.players, 0);
  // The server still serves.
  EXPECT_EQ(Get(port(), "/Scores.php?Game=0518&Score=" + wire).status, 200);
}

TEST_P(BackendTest, MalformedRequestsNeitherCrashNorBlock) {
  options_.readTimeoutSeconds = 1;  // the cut requests end at the read timeout
  Restart();
  const std::string raw[] = {
      "garbage\r\n\r\n",
      "GET\r\n\r\n",
      "GET / HTTP/9.9\r\n\r\n",
      std::string("GET /\0 HTTP/1.0\r\n\r\n", 19),
      "GET / HTTP/1.0\r\n" + std::string(20000, 'h') + "\r\n\r\n",
      "POST /Scores.php HTTP/1.0\r\nContent-Length: 100000000\r\n\r\nxx",
      "GET /Scores.php?Game=0518&Score=x HTTP/1.0\r\nContent-Length: -5\r\n\r\n",
  };
  for (const std::string& r : raw) {
    const Reply reply = Exchange(port(), r, std::chrono::seconds(15));
    EXPECT_NE(reply.status, 200) << r.substr(0, 40);
  }
  EXPECT_EQ(Get(port(), "/").status, 200);
}

TEST_P(BackendTest, NamesWithTheSeparatorOrMarkupStayData) {
  Submission brace = Player("20240309140507123", "a{b{c");
  brace.scores[0] = {300, 1};
  Submission html = Player("20240309140507124", "<b>x</b>&amp");
  html.scores[0] = {200, 1};
  // Quotes, backslashes and commas: what quoting in the database's arrays must keep.
  Submission quoted = Player("20240309140507125", "\"q\\\",x\\");
  quoted.scores[0] = {100, 1};
  ASSERT_EQ(Get(port(), SubmitTarget(brace)).status, 200);
  ASSERT_EQ(Get(port(), SubmitTarget(quoted)).status, 200);
  const Reply r = Get(port(), SubmitTarget(html));
  const std::vector<std::string> f = Fields(r.body);
  ASSERT_EQ(f.size(), 1u + 17 * 22);
  EXPECT_EQ(Entry(f, 1, 0).first, "a?b?c        ");
  EXPECT_EQ(Entry(f, 1, 1).first, "<b>x</b>&amp ");
  EXPECT_EQ(Entry(f, 1, 2).first, quoted.name);
  const std::string page = Get(port(), "/").body;
  EXPECT_NE(page.find("a{b{c"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;x&lt;/b&gt;&amp;amp"), std::string::npos);
  EXPECT_EQ(page.find("<b>x"), std::string::npos);
}

TEST_P(BackendTest, ConcurrentSubmissionsOfOnePlayerKeepTheMaximum) {
  constexpr int kClients = 16;
  constexpr int kRounds = 5;
  std::vector<std::thread> clients;
  std::atomic<int> ok{0};
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      for (int round = 0; round < kRounds; ++round) {
        // Scores arrive in every order; the highest, 1000 + 16 * 5 - 1, has second 79.
        const int v = (c * 7 + round * 3) % (kClients * kRounds);
        Submission s = Player("20240309140507123", "same player");
        s.scores[0] = {1000 + v, v};
        s.scores[1] = {2000 - v, v};
        if (Get(port(), SubmitTarget(s)).status == 200) ++ok;
      }
    });
  }
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(ok, kClients * kRounds);
  scores::Boards boards;
  ASSERT_TRUE(store_->ReadBoards(scores::kGameNumber, &boards));
  ASSERT_EQ(boards[0].top.size(), 1u);
  EXPECT_EQ(boards[0].top[0].score, 1000 + kClients * kRounds - 1);
  EXPECT_EQ(boards[0].top[0].second, kClients * kRounds - 1);
  EXPECT_EQ(boards[1].top[0].score, 2000);
  EXPECT_EQ(boards[1].top[0].second, 0);
  EXPECT_EQ(boards[0].players, 1);
}

// Many players at once, each submission taking the way the server gives it (gathered
// into shared transactions):
// each answer already holds its own submission, and nothing is lost or counted twice.
TEST_P(BackendTest, ConcurrentPlayersEachGetAnAnswerWithTheirOwnScore) {
  constexpr int kThreads = 12;
  constexpr int kEach = 15;
  scores::WorkerPool pool(4, 64);
  scores::SubmissionBatcher batcher(*store_, pool, 64);
  std::vector<std::thread> threads;
  std::atomic<int> stale{0}, failed{0};
  for (int c = 0; c < kThreads; ++c) {
    threads.emplace_back([&, c] {
      for (int i = 0; i < kEach; ++i) {
        char identity[18];
        std::snprintf(identity, sizeof identity, "20240309%02d%07d", c, i);
        Submission s = Player(identity, "player " + std::to_string(c));
        const int score = 1 + c * kEach + i;
        const std::size_t own = 3 + static_cast<std::size_t>(c) % 14;
        s.scores[0] = {score, 1};
        s.scores[own] = {score, 2};
        scores::ScoreStore::Snapshot after;
        const bool ok = store_->PrefersBatches() ? batcher.SubmitAndWait(s, 1000 + i, &after)
                                                 : store_->Submit(s, 1000 + i, &after);
        if (!ok || !after) {
          ++failed;
          continue;
        }
        // Each thread has a board of its own (12 threads, 14 microgame boards) where its
        // scores only rise: the answer must lead with this very submission there.
        const scores::Board& mine = (*after)[own];
        const bool leads = !mine.top.empty() && mine.top[0].identity == identity && mine.top[0].score == score;
        if (!leads || (*after)[0].top.empty() || (*after)[0].top[0].score < score) ++stale;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(stale, 0);
  scores::Boards boards;
  ASSERT_TRUE(store_->ReadBoards(scores::kGameNumber, &boards));
  EXPECT_EQ(boards[0].players, kThreads * kEach);
  EXPECT_EQ(boards[0].top[0].score, kThreads * kEach);
}

// One player twice in one batch, around another player: stored as if submitted in
// turn. The best stays the higher score with its own second value, the name is the
// later one on every row, and each player is counted once.
TEST_P(BackendTest, APlayerTwiceInOneBatchIsStoredAsTheTwoInTurn) {
  Submission first = Player("20240309140507123", "first name"), other = Player("20240309140507124", "other");
  first.scores[0] = {100, 1};
  first.scores[4] = {7, 1};
  other.scores[0] = {50, 3};
  Submission later = first;
  later.name = "later name";
  later.scores[0] = {90, 2};
  later.scores[4] = {0, 0};
  std::vector<scores::ScoreStore::BatchEntry> batch(3);
  const Submission* submissions[] = {&first, &other, &later};
  for (std::size_t i = 0; i < batch.size(); ++i) {
    batch[i].submission = submissions[i];
    batch[i].nowMs = 1000 + static_cast<std::int64_t>(i);
  }
  store_->SubmitBatch(batch);
  for (const auto& e : batch) {
    EXPECT_TRUE(e.ok);
    EXPECT_TRUE(e.after);
  }
  scores::Boards boards;
  ASSERT_TRUE(store_->ReadBoards(scores::kGameNumber, &boards));
  ASSERT_EQ(boards[0].top.size(), 2u);
  EXPECT_EQ(boards[0].players, 2);
  EXPECT_EQ(boards[0].top[0].identity, first.identity);
  EXPECT_EQ(boards[0].top[0].score, 100);
  EXPECT_EQ(boards[0].top[0].second, 1);
  EXPECT_EQ(boards[0].top[0].name, "later name");
  ASSERT_EQ(boards[4].top.size(), 1u);
  EXPECT_EQ(boards[4].players, 1);
  EXPECT_EQ(boards[4].top[0].name, "later name");  // a board the later submission did not touch
}

TEST_P(BackendTest, TheRateLimitAnswers429AndRefills) {
  options_.rateLimitPerMinute = 3;
  Restart();
  Submission s = Player("20240309140507123", "Ada");
  s.scores[0] = {10, 1};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Get(port(), SubmitTarget(s)).status, 200) << i;
  const Reply limited = Get(port(), SubmitTarget(s));
  EXPECT_EQ(limited.status, 429);
  EXPECT_NE(limited.body.rfind("OnlineScores", 0), 0u);
  EXPECT_EQ(Get(port(), "/").status, 200);  // the page is not a submission
  clock_.Advance(20'000);                   // one submission's worth
  EXPECT_EQ(Get(port(), SubmitTarget(s)).status, 200);
  EXPECT_EQ(Get(port(), SubmitTarget(s)).status, 429);
}

TEST_P(BackendTest, IdleClientsDoNotHoldTheServer) {
  options_.workers = 2;
  options_.readTimeoutSeconds = 1;
  Restart();
  // More silent connections than workers: each is dropped at the read timeout.
  std::vector<int> idle;
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    idle.push_back(fd);
  }
  EXPECT_EQ(Exchange(port(), "GET / HTTP/1.0\r\n\r\n", std::chrono::seconds(20)).status, 200);
  for (int fd : idle) ::close(fd);
}

// The value of the sample `series` (name and labels as written) in a scrape; -1 when
// it is missing.
double Sample(const std::string& scrape, const std::string& series) {
  const std::size_t at = scrape.find("\n" + series + " ");
  return at == std::string::npos ? -1 : std::atof(scrape.c_str() + at + series.size() + 2);
}

TEST_P(BackendTest, HealthAndMetricsFollowTheRequests) {
  const Reply health = Get(port(), "/healthz");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, "ok\n");
  const std::string before = Get(port(), "/metrics").body;

  Submission s = Player("20240309140507123", "Ada");
  s.scores[0] = {10, 1};
  ASSERT_EQ(Get(port(), SubmitTarget(s)).status, 200);
  ASSERT_EQ(Get(port(), SubmitTarget(s)).status, 200);
  ASSERT_EQ(Get(port(), "/Scores.php?Game=0518&Score=nonsense").status, 400);
  ASSERT_EQ(Get(port(), "/nowhere").status, 404);
  const Reply metrics = Get(port(), "/metrics");
  ASSERT_EQ(metrics.status, 200);
  EXPECT_NE(metrics.head.find("Content-Type: text/plain; version=0.0.4"), std::string::npos);
  const std::string& m = metrics.body;
  const struct {
    const char* series;
    double moved;
  } expected[] = {
      {"skarnel_scores_requests_total{route=\"/Scores.php\",status=\"200\"}", 2},
      {"skarnel_scores_requests_total{route=\"/Scores.php\",status=\"400\"}", 1},
      {"skarnel_scores_requests_total{route=\"other\",status=\"404\"}", 1},
      {"skarnel_scores_request_duration_seconds_count{route=\"/Scores.php\"}", 3},
      {"skarnel_scores_request_duration_seconds_bucket{route=\"/Scores.php\",le=\"+Inf\"}", 3},
      {"skarnel_scores_submissions_stored_total", 2},
      {"skarnel_scores_store_errors_total", 0},
      {"skarnel_scores_rate_limited_total", 0},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.series);
    const double was = std::max(0.0, Sample(before, e.series));
    EXPECT_EQ(Sample(m, e.series) - was, e.moved) << m;
  }
  EXPECT_GE(Sample(m, "skarnel_scores_open_connections"), 1);  // this very scrape
}

TEST_P(BackendTest, OperatorEndpointsCanBeKeptToGivenAddresses) {
  options_.adminAllow = {"127.0.0.2", "::1"};
  options_.rateLimitPerMinute = 1;
  Restart();
  EXPECT_EQ(Get(port(), "/healthz").status, 403);
  EXPECT_EQ(Get(port(), "/metrics").status, 403);
  EXPECT_EQ(Get(port(), "/").status, 200);
  options_.adminAllow = {"127.0.0.1"};
  Restart();
  // Neither endpoint counts against the rate limit.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Get(port(), "/healthz").status, 200);
    EXPECT_EQ(Get(port(), "/metrics").status, 200);
  }
}

TEST_P(BackendTest, ATrustedBalancersForwardedAddressIsTheClient) {
  options_.rateLimitPerMinute = 1;
  Submission s = Player("20240309140507123", "Ada");
  s.scores[0] = {10, 1};
  auto submitAs = [&](const std::string& forwarded) {
    return Exchange(port(), "GET " + SubmitTarget(s) + " HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: " + forwarded +
                                "\r\n\r\n")
        .status;
  };
  options_.trustProxy = "127.0.0.1";
  Restart();
  EXPECT_EQ(submitAs("203.0.113.1"), 200);
  EXPECT_EQ(submitAs("203.0.113.1"), 429);
  EXPECT_EQ(submitAs("203.0.113.2"), 200);
  EXPECT_EQ(submitAs("203.0.113.3, 203.0.113.1"), 429);  // the balancer's entry is the last
  EXPECT_EQ(submitAs("2001:db8:1:2::1"), 200);
  EXPECT_EQ(submitAs("2001:db8:1:2::ffff"), 429);          // one IPv6 /64, one client
  // A connection that is not the balancer's cannot choose its address.
  options_.trustProxy = "127.0.0.2";
  Restart();
  EXPECT_EQ(submitAs("203.0.113.1"), 200);
  EXPECT_EQ(submitAs("203.0.113.2"), 429);
}

TEST_P(BackendTest, ARestartKeepsEveryStoredScore) {
  for (int p = 0; p < 8; ++p) {
    Submission s = Player("2024030914050712" + std::to_string(p), "player " + std::to_string(p));
    for (int t = 0; t < 17; ++t) s.scores[static_cast<std::size_t>(t)] = {100 * p + t + 1, t};
    ASSERT_EQ(Get(port(), SubmitTarget(s)).status, 200);
  }
  const std::string before = Json();
  const int schema = GetParam() == Backend::kPostgres ? 3 : 1;  // the latest step of each backend
  EXPECT_EQ(store_->SchemaVersion(), schema);
  Restart();
  EXPECT_EQ(Json(), before);
  EXPECT_EQ(store_->SchemaVersion(), schema);
  scores::Boards boards;
  ASSERT_TRUE(store_->ReadBoards(scores::kGameNumber, &boards));
  for (int t = 0; t < 17; ++t) {
    EXPECT_EQ(boards[static_cast<std::size_t>(t)].players, 8);
    EXPECT_EQ(boards[static_cast<std::size_t>(t)].top[0].score, 700 + t + 1);
  }
}

}  // namespace

namespace {

// The real SQLite store behind a gate: every call waits until the test opens it, so
// the store threads can be held busy on purpose.
class GatedStore final : public scores::ScoreStore {
 public:
  explicit GatedStore(scores::ScoreStore& inner) : inner_(inner) {}
  bool Submit(const Submission& s, std::int64_t nowMs, Snapshot* after) override {
    return Through([&] { return inner_.Submit(s, nowMs, after); });
  }
  Snapshot CurrentBoards(int game) override {
    return Through([&] { return inner_.CurrentBoards(game); });
  }
  bool Ping() override {
    return Through([&] { return inner_.Ping(); });
  }
  std::string LastError() override { return inner_.LastError(); }
  int SchemaVersion() override { return inner_.SchemaVersion(); }
  bool RemovePlayer(const std::string& identity, std::vector<RemovedRow>* removed) override {
    return inner_.RemovePlayer(identity, removed);
  }

  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  // Waits until `n` calls are held at the gate.
  bool Holding(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return held_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_ >= n; });
  }
  // Waits until `n` calls have passed the gate and returned.
  bool Returned(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return held_.wait_for(lock, std::chrono::seconds(10), [&] { return returned_ >= n; });
  }

 private:
  template <class Call>
  auto Through(Call call) -> decltype(call()) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++waiting_;
      held_.notify_all();
      opened_.wait(lock, [&] { return open_; });
    }
    auto result = call();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++returned_;
    }
    held_.notify_all();
    return result;
  }

  scores::ScoreStore& inner_;
  std::mutex mutex_;
  std::condition_variable opened_, held_;
  bool open_ = false;
  int waiting_ = 0;
  int returned_ = 0;
};

// Two store threads and room for one waiting call: a slow store makes /healthz answer
// 503 after its second, and a full queue answers 503 at once instead of waiting.
TEST(StorePoolTest, ASlowStoreFailsTheHealthCheckAndAFullQueueAnswers503AtOnce) {
  ScratchDir dir;
  std::string error;
  auto sqlite = scores::SqliteStore::Open(dir.path + "/scores.db", &error);
  ASSERT_TRUE(sqlite) << error;
  GatedStore gated(*sqlite);
  ManualClock clock;
  scores::ServerOptions options;
  options.workers = 2;
  options.queue = 1;
  options.keyword = kKeyword;
  RunningServer server(gated, clock, options);

  Reply first, queued;
  std::thread a([&] { first = Get(server.port(), "/"); });
  ASSERT_TRUE(gated.Holding(1));
  const Reply health = Exchange(server.port(), "GET /healthz HTTP/1.0\r\n\r\n", std::chrono::seconds(10));
  EXPECT_EQ(health.status, 503);
  EXPECT_EQ(health.body, "storage unavailable, try again later\n");
  ASSERT_TRUE(gated.Holding(2));  // both store threads are held now

  std::thread b([&] { queued = Get(server.port(), "/scores.json"); });
  Reply busy;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (busy.status != 503 && std::chrono::steady_clock::now() < deadline) {
    busy = Exchange(server.port(), "GET / HTTP/1.0\r\n\r\n", std::chrono::seconds(2));
  }
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.body, "server busy, try again later\n");
  EXPECT_NE(busy.head.find("Retry-After: 5"), std::string::npos);

  gated.Open();
  a.join();
  b.join();
  EXPECT_EQ(first.status, 200);
  // The one queue place went to this request or to one of the tries above, whichever
  // came first; the other was refused.
  EXPECT_TRUE(queued.status == 200 || queued.status == 503) << queued.status;
  // The queued call leaves the queue only when a store thread takes it, which may be
  // after the replies above are out; once it has returned, the queue has room again.
  ASSERT_TRUE(gated.Returned(3));
  const Reply after = Get(server.port(), "/healthz");
  EXPECT_EQ(after.status, 200) << after.body;
}

// Two stores on one file, as two server processes would be: each one's cached boards
// follow the other's commits.
TEST(SqliteStoreTest, BoardsFollowCommitsOfAnotherConnection) {
  ScratchDir dir;
  std::string error;
  auto a = scores::SqliteStore::Open(dir.path + "/scores.db", &error);
  auto b = scores::SqliteStore::Open(dir.path + "/scores.db", &error);
  ASSERT_TRUE(a && b) << error;
  scores::Boards boards;
  ASSERT_TRUE(a->ReadBoards(scores::kGameNumber, &boards));
  ASSERT_TRUE(b->ReadBoards(scores::kGameNumber, &boards));
  EXPECT_TRUE(boards[0].top.empty());

  Submission s = Player("20240309140507123", "Ada");
  s.scores[0] = {10, 1};
  ASSERT_TRUE(a->Submit(s, 1, nullptr));
  ASSERT_TRUE(b->ReadBoards(scores::kGameNumber, &boards));
  ASSERT_EQ(boards[0].top.size(), 1u);
  EXPECT_EQ(boards[0].top[0].score, 10);

  s.scores[0] = {20, 2};
  scores::ScoreStore::Snapshot after;
  ASSERT_TRUE(b->Submit(s, 2, &after));
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)[0].top[0].score, 20);
  ASSERT_TRUE(a->ReadBoards(scores::kGameNumber, &boards));
  EXPECT_EQ(boards[0].top[0].score, 20);
  EXPECT_EQ(boards[0].players, 1);

  // b writes, then a writes: a's answer holds both, not a's stale boards plus its own.
  Submission other = Player("20240309140507124", "Bob");
  other.scores[0] = {15, 1};
  s.scores[0] = {30, 3};
  ASSERT_TRUE(b->Submit(s, 3, nullptr));
  ASSERT_TRUE(a->Submit(other, 4, &after));
  ASSERT_TRUE(after);
  ASSERT_EQ((*after)[0].top.size(), 2u);
  EXPECT_EQ((*after)[0].top[0].score, 30);
  EXPECT_EQ((*after)[0].top[1].score, 15);
  EXPECT_EQ((*after)[0].players, 2);
}

}  // namespace
