// Two skarnel-scores instances on one private PostgreSQL behind Debian's haproxy,
// started with the shipped configuration (only its addresses changed): 16 clients
// submit for 20 s while one instance is killed and started again and the database is
// stopped for 3 s and started again.
//
//   0 s        3 s  kill     5 s  restart    10 s  database stopped    13 s  started    20 s
//   |-- 200 ----|---- 200 (retried elsewhere) ---|---- 200 or 503 ----|-- 2 s --|-- 200 --|
//
// Every answer is 200, or 503 while the database is down (until 2 s after it is back);
// every submission answered 200 is stored.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/program.h"
#include "tests/server/server_fixture.h"
#include "tests/support/closed_port.h"  // FreePort
#include "tests/support/haproxy.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The number of client threads, which also sizes the per-client table of acknowledged scores and
// sets the fewest 200 answers the run must exceed.
constexpr int kClients = 16;
// The run, kill and database stop times are offsets from one common start, while the two down
// times are lengths. The kill and the restart must be over well before the database stop, or the
// two disturbances overlap and a 503 can no longer be put down to the database alone.
constexpr auto kRun = seconds(20);
constexpr auto kKillAt = seconds(3);
constexpr auto kInstanceDown = seconds(2);
constexpr auto kDatabaseStopAt = seconds(10);
constexpr auto kDatabaseDown = seconds(3);
constexpr auto kRecovery = seconds(2);  // after the database is back, every answer is 200
constexpr auto kAnswerLimit = seconds(15);
constexpr auto kStartLimit = seconds(20);

// One request as its client saw it. The clients fill it by position, so a change in the order of
// the fields must be matched there.
struct Answer {
  Clock::time_point sent, answered;
  int status;
  int client;
  std::int64_t score;
  std::string body;  // of an answer other than 200, for the failure message
};

// The cluster is a member while the instances and haproxy are locals of the test body, so those
// are destroyed before the database they use. The ports are picked once per test, which lets a
// restarted instance return to the address haproxy was configured with.
class BalancerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(cluster_.Create(&error)) << error;
    ASSERT_TRUE(cluster_.CreateDatabase("balanced", &error)) << error;
    ports_[0] = testsupport::FreePort();
    ports_[1] = testsupport::FreePort();
    front_ = testsupport::FreePort();
  }

  // An instance on its fixed port, trusting the balancer on 127.0.0.1.
  std::unique_ptr<servertest::Program> StartInstance(int i) {
    auto p = std::make_unique<servertest::Program>(std::vector<std::string>{
        "--listen", "127.0.0.1:" + std::to_string(ports_[i]), "--database", cluster_.Uri("balanced"),
        "--rate-limit", "0", "--trust-proxy", "127.0.0.1"});
    // The result of the wait is not passed on; callers look for "listening on" in the program's
    // output to learn whether the start succeeded.
    p->WaitFor("listening on", kStartLimit);
    return p;
  }

  pgtest::PostgresCluster cluster_;
  servertest::ScratchDir scratch_;
  int ports_[2] = {-1, -1};
  int front_ = -1;
};

// The lines of `text` that contain none of `skipped`.
std::string Without(const std::string& text, const std::vector<std::string>& skipped) {
  std::string out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto inLine = [&](const std::string& s) { return line.find(s) != std::string::npos; };
    // Each kept line gets a line feed, even a last one that had none.
    if (std::none_of(skipped.begin(), skipped.end(), inLine)) out += line + "\n";
  }
  return out;
}

// A log's lines, each different text once with its count and its first and last
// time ("2026-12-18T04:21:58.625Z skarnel-scores: text"), in the order they began.
std::string Collapsed(const std::string& log) {
  struct Seen {
    std::string first, last;
    int count = 0;
  };
  // The map sorts by text, so this list keeps the order of first appearance.
  std::vector<std::string> order;
  std::map<std::string, Seen> seen;
  std::stringstream in(log);
  for (std::string line; std::getline(in, line);) {
    // The first space ends the time. A line without a space counts as text with an empty time.
    const std::size_t space = line.find(' ');
    const std::string at = space == std::string::npos ? "" : line.substr(0, space);
    const std::string text = space == std::string::npos ? line : line.substr(space + 1);
    Seen& s = seen[text];
    if (s.count++ == 0) {
      order.push_back(text);
      s.first = at;
    }
    s.last = at;
  }
  std::string out;
  for (const std::string& text : order) {
    const Seen& s = seen[text];
    // For example, "T1 a", "T2 b", "T3 a" become "  T1 to T3, 2 times: a" and "  T2: b".
    out += "  " + s.first + (s.count > 1 ? " to " + s.last + ", " + std::to_string(s.count) + " times" : "") + ": " +
           text + "\n";
  }
  return out;
}

// A distinct identity per client, used both to submit and to look up the stored score: client 3
// gives "20240101000000103".
std::string Identity(int client) {
  char id[32];
  std::snprintf(id, sizeof id, "20240101%09d", 100 + client);
  return id;
}

TEST_F(BalancerTest, KilledInstanceAndStoppedDatabaseLoseNoAcknowledgedSubmission) {
  auto first = StartInstance(0);
  if (first->output.find("listening on") == std::string::npos) {
    if (first->output.find("trust-proxy") != std::string::npos) {
      GTEST_SKIP() << "the server has no --trust-proxy yet: " << first->output;
    }
    FAIL() << first->output;
  }
  // Asked on the instance's own port, before haproxy is started, so an answer other than 200 is
  // the server's own.
  if (servertest::Get(ports_[0], "/healthz").status != 200) {
    GTEST_SKIP() << "the server answers no /healthz yet, which the balancer's checks need";
  }
  auto second = StartInstance(1);
  ASSERT_NE(second->output.find("listening on"), std::string::npos) << second->output;

  const std::string config = balancertest::ShippedConfig(
      std::string(SKARNEL_PACKAGING_SOURCE) + "/haproxy-skarnel-scores.cfg", front_, {ports_[0], ports_[1]});
  ASSERT_FALSE(config.empty());
  balancertest::Haproxy balancer(scratch_.path, config);
  const auto readyBy = Clock::now() + kStartLimit;
  while (servertest::Get(front_, "/healthz").status != 200 && Clock::now() < readyBy) {
    std::this_thread::sleep_for(milliseconds(100));
  }
  ASSERT_EQ(servertest::Get(front_, "/healthz").status, 200) << balancer.Log();

  // Guards the answers while the clients run; after the join they are read without it.
  std::mutex mutex;
  std::vector<Answer> answers;
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    // The client number is captured by value because the loop variable changes while the threads
    // run; everything else is shared by reference.
    clients.emplace_back([&, c] {
      scores::Submission s = servertest::Player(Identity(c), "Client " + std::to_string(c));
      // Scores rise by one per request, so a client's latest acknowledged score is also its
      // highest. The stop flag is read only between requests, so one under way is still finished
      // and recorded.
      for (std::int64_t score = 1; !stop; ++score) {
        s.scores[0] = {score, 0};
        Answer a{Clock::now(), {}, -1, c, score, {}};
        const servertest::Reply reply = servertest::Exchange(
            front_, "GET " + servertest::SubmitTarget(s) + " HTTP/1.0\r\nHost: scores\r\n\r\n", kAnswerLimit);
        a.status = reply.status;
        if (a.status != 200) a.body = reply.body.substr(0, 80);
        a.answered = Clock::now();
        // Taken after the exchange, so that a slow answer does not hold up the other clients.
        std::lock_guard<std::mutex> lock(mutex);
        answers.push_back(a);
      }
    });
  }

  // Until the join, checks here must be EXPECT: a failed ASSERT would return and destroy joinable
  // threads, which terminates the whole test program.
  const auto start = Clock::now();
  const std::time_t startedAt = std::time(nullptr);  // to line the logs up with the timeline
  std::this_thread::sleep_until(start + kKillAt);
  const auto killed = Clock::now();
  // SIGKILL cannot be caught, so the instance gets no chance to finish its requests. Waiting for
  // its end comes before the restart on the same port.
  first->Signal(SIGKILL);
  first->Wait();
  std::this_thread::sleep_until(start + kKillAt + kInstanceDown);
  first = StartInstance(0);
  EXPECT_NE(first->output.find("listening on"), std::string::npos) << first->output;
  const auto restarted = Clock::now();

  std::this_thread::sleep_until(start + kDatabaseStopAt);
  // Taken before the stop begins, and its counterpart after the start returns, so that requests
  // failing during either transition fall within the outage.
  const auto databaseStopping = Clock::now();
  EXPECT_TRUE(cluster_.Stop());
  std::this_thread::sleep_for(kDatabaseDown);
  EXPECT_TRUE(cluster_.Start()) << cluster_.Log();
  const auto databaseBack = Clock::now();

  std::this_thread::sleep_until(start + kRun);
  stop = true;
  for (std::thread& t : clients) t.join();
  EXPECT_TRUE(balancer.Running()) << balancer.Log();

  auto Ms = [&](Clock::time_point t) { return std::chrono::duration_cast<milliseconds>(t - start).count(); };
  std::printf("balancer: instance killed at %lld ms and listening again at %lld ms; database stopping at %lld ms, "
              "back at %lld ms\n",
              static_cast<long long>(Ms(killed)), static_cast<long long>(Ms(restarted)),
              static_cast<long long>(Ms(databaseStopping)), static_cast<long long>(Ms(databaseBack)));
  // The answers against the timeline.
  std::vector<std::int64_t> acknowledged(kClients, 0);
  int ok = 0, unavailable = 0, unexpected = 0;
  constexpr int kShownUnexpected = 10;
  long long lastUnexpected = 0;
  for (const Answer& a : answers) {
    // True when the request's span overlaps the outage plus recovery. With a stop at 10000 ms and
    // the return at 13400 ms, a 503 sent at 9900 and answered at 10050 is allowed, as is one sent
    // at 15300; one sent at 15500 is not.
    const bool duringOutage = a.answered >= databaseStopping && a.sent <= databaseBack + kRecovery;
    if (a.status == 200) {
      ++ok;
      acknowledged[a.client] = std::max(acknowledged[a.client], a.score);
    } else if (a.status == 503 && duringOutage) {
      ++unavailable;
    } else {
      // Answers are stored in about the order they finished, so the latest sending time needs a
      // maximum.
      lastUnexpected = std::max<long long>(lastUnexpected, Ms(a.sent));
      if (++unexpected <= kShownUnexpected) {
        ADD_FAILURE() << "status " << a.status << " for a request sent at " << Ms(a.sent) << " ms, answered at "
                      << Ms(a.answered) << " ms: " << a.body;
      }
    }
  }
  if (unexpected > kShownUnexpected) {
    ADD_FAILURE() << unexpected << " answers unexpected in all, the last for a request sent at " << lastUnexpected
                  << " ms";
  }
  std::printf("balancer: %d answers 200, %d answers 503 while the database was down\n", ok, unavailable);
  // Without this, a run in which nearly every request got a permitted 503 could pass.
  EXPECT_GT(ok, kClients);

  // Every acknowledged score is in the database.
  PGconn* db = PQconnectdb(cluster_.Uri("balanced").c_str());
  ASSERT_EQ(PQstatus(db), CONNECTION_OK) << PQerrorMessage(db);
  for (int c = 0; c < kClients; ++c) {
    const std::string id = Identity(c);
    const char* params[] = {id.c_str()};
    PGresult* r = PQexecParams(db, "SELECT best FROM scores WHERE game = 518 AND type = 1 AND identity = $1", 1,
                               nullptr, params, nullptr, nullptr, 0);
    // A missing row or a failed query counts as 0, which fails below for a client with an
    // acknowledged score.
    const std::int64_t stored = PQntuples(r) == 1 ? std::atoll(PQgetvalue(r, 0, 0)) : 0;
    PQclear(r);
    // More than the acknowledged score is fine: 41 may have been stored although its answer never
    // reached the client, leaving 40 as the last 200.
    EXPECT_GE(stored, acknowledged[c]) << "client " << c;
  }
  PQfinish(db);
  if (HasFailure()) {
    // What the balancer saw of the instances, and what they said other than answers.
    char at[32];
    // The timeline runs on the steady clock, which has no time of day, so the wall clock read at
    // the start is printed for matching against the logs.
    std::strftime(at, sizeof at, "%H:%M:%S", std::localtime(&startedAt));
    // haproxy's log without its line per request.
    std::printf("the timeline's 0 ms: %s\nhaproxy's log of the instances' states:\n%s", at,
                Without(balancer.Log(), {"\"GET "}).c_str());
    const std::vector<std::string> answers = {" /Scores.php ", " /healthz "};
    std::printf("first instance, since its restart:\n%s", Collapsed(Without(first->Log(), answers)).c_str());
    std::printf("second instance:\n%s", Collapsed(Without(second->Log(), answers)).c_str());
    std::printf("the end of PostgreSQL's log:\n%s\n", cluster_.Log().c_str());
  }
}

}  // namespace
