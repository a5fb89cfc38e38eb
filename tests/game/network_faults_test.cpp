// The real game on the windowless host against score servers on 127.0.0.1 that go
// wrong: nobody listening, a server that accepts and never answers, a reset in the
// middle of the head, an endless body, an answer that is not a scoreboard, and a good
// answer that comes a byte at a time. In every case the updates go on (none waits on
// the network), the board the game already had stays as it was unless a good
// answer replaces it, the next submission goes out and its answer is taken, and the
// request leaves nothing behind in the event registry.
//
// The server is served from the test thread, between updates: an update that waited
// for the server would wait forever, and the test would end on its time limit instead
// of passing.
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/globals.h"
#include "tests/game/game_driver.h"
#include "tests/game/online_board.h"  // ChooseName, Board
#include "tests/net/net_test_support.h"  // LoopbackServer, ClosedPort, RegisteredSources
#include "tests/support/scoped_variable.h"

namespace {

using nettest::LoopbackServer;
using onlinetest::Board;

constexpr int kStartMs = 20000;

// What the server does once the game's request head has arrived (or, for `kRefused`,
// where the game is sent instead).
enum class Fault { kRefused, kSilent, kResetInHead, kEndlessBody, kNotAScoreboard, kByteAtATime };

struct FaultCase {
  const char* name;  // the test's name: letters only
  Fault fault;
  bool boardReplaced;  // a good answer came after all
};

constexpr FaultCase kFaults[] = {
    {"NobodyListens", Fault::kRefused, false},
    {"AcceptedNeverAnswered", Fault::kSilent, false},
    {"ResetInTheMiddleOfTheHead", Fault::kResetInHead, false},
    {"ABodyWithoutEnd", Fault::kEndlessBody, false},
    {"AnAnswerThatIsNotAScoreboard", Fault::kNotAScoreboard, false},
    {"AScoreboardAByteAtATime", Fault::kByteAtATime, true},
};

// One test per fault, each with a game of its own, so one fault's failure hides none of
// the others.
class NetworkFaults : public ::testing::TestWithParam<FaultCase> {
 protected:
  NetworkFaults() {
    PointAt(server_->port());
    g.FixClock(kStartMs);
    g.SkipLoading();
    onlinetest::ChooseName("Tester");
  }
  // The game reads the server's address at every send.
  void PointAt(int port) { serverVariable_.Set("127.0.0.1:" + std::to_string(port)); }

  // One update, which must not wait on the network. An update takes well under a
  // millisecond; one that waited would take the request's 15 seconds, or forever. The
  // ceiling leaves room for a machine so loaded that the test thread is not run for
  // seconds.
  void Step() {
    const auto start = std::chrono::steady_clock::now();
    g.Update();
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_LT(took, std::chrono::seconds(10)) << "an update waited";
    if (took > slowest_) slowest_ = took;
    ++updates_;
  }
  // Updates, calling serve() before each, until the submission in flight is over
  // (sending allowed again); false after a minute of them.
  template <class Serve>
  bool UpdateUntilAnswered(Serve serve) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (vo_kelp_KELP_CanSend != 1) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      serve();
      Step();
      if (HasFailure()) return false;
    }
    return true;
  }
  bool UpdateUntilAnswered() {
    return UpdateUntilAnswered([] {});
  }
  // Forces a submission and updates until the server holds its whole head.
  bool SubmitAndAccept() {
    server_ = std::make_unique<LoopbackServer>();
    PointAt(server_->port());
    vo_kelp_KELP_ForceSend = 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      if (server_->TryAccept()) {
        server_->Drain();
        if (server_->received().find("\r\n\r\n") != std::string::npos) return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      Step();
    }
  }
  // A whole submission answered with `body` at once.
  void SubmitAnswered(const std::string& body) {
    ASSERT_TRUE(SubmitAndAccept());
    ASSERT_TRUE(server_->Send("HTTP/1.0 200 OK\r\n\r\n" + body));
    server_->Close();
    ASSERT_TRUE(UpdateUntilAnswered());
  }
  // Sends what the socket takes now, without waiting for room; bytes sent.
  size_t SendSome(const std::string& bytes) {
    const ssize_t n = ::send(server_->conn(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    return n > 0 ? static_cast<size_t>(n) : 0;
  }

  // The type-1 board's first two entries, as the game holds them.
  static std::string TopOfBoard() {
    return vo_kelp_KELP_OnName[20].ToUtf8() + " " + std::to_string(vo_kelp_KELP_OnScore[20]) + " " +
           vo_kelp_KELP_OnName[21].ToUtf8() + " " + std::to_string(vo_kelp_KELP_OnScore[21]);
  }

  testsupport::ScopedVariable serverVariable_{kScoreServerVariable};
  std::unique_ptr<LoopbackServer> server_ = std::make_unique<LoopbackServer>();
  GameDriver g;
  int updates_ = 0;
  std::chrono::steady_clock::duration slowest_{};
};

TEST_P(NetworkFaults, TheGameGoesOnAndKeepsItsBoard) {
  const FaultCase& c = GetParam();
  const std::string before = Board({{1, 0, "Prev", "500"}, {1, 1, "Last", "400"}});
  // A short answer, read as far as it goes: the first two entries of type 1.
  const std::string good = "OnlineScores{1{Slow{321{0{2{Bytes{123{0";
  const int registered = nettest::RegisteredSources();  // before the first request
  SubmitAnswered(before);
  ASSERT_EQ(TopOfBoard(), "Prev 500 Last 400");
  ASSERT_EQ(vo_kelp_KELP_OnlineBoard, 1);

  if (c.fault == Fault::kRefused) {
    PointAt(nettest::ClosedPort());
    // A refused connection may come back within the very update that sent it, so
    // what shows the request went out is the new request, not the sending flag.
    const c_HttpRequest* previous = g.game->m_request;
    vo_kelp_KELP_ForceSend = 1;
    Step();
    ASSERT_NE(g.game->m_request, previous) << "nothing went out";
    ASSERT_TRUE(UpdateUntilAnswered());
  } else {
    ASSERT_TRUE(SubmitAndAccept());
  }
  switch (c.fault) {
    case Fault::kRefused: break;
    case Fault::kSilent: {
      // The deadline is on the host's clock: the clock runs on one update period per
      // update, so the 15 seconds pass as 900 updates at 60 a second.
      g.FreeClock();
      const int from = updates_;
      ASSERT_TRUE(UpdateUntilAnswered());
      EXPECT_GE(updates_ - from, 899) << "given up before its deadline";
      EXPECT_LE(updates_ - from, 905);
      g.FixClock(kStartMs);
      break;
    }
    case Fault::kResetInHead:
      ASSERT_TRUE(server_->Send("HTTP/1.0 200 OK\r\nContent-Ty"));
      server_->Reset();
      ASSERT_TRUE(UpdateUntilAnswered());
      break;
    case Fault::kEndlessBody: {
      ASSERT_TRUE(server_->Send("HTTP/1.0 200 OK\r\n\r\n" + before));
      const std::string more(65536, 'u');
      size_t sent = 0;
      ASSERT_TRUE(UpdateUntilAnswered([&] {
        if (sent < 8 * kHttpMaxBody) sent += SendSome(more);
      }));
      EXPECT_GT(sent, static_cast<size_t>(kHttpMaxBody)) << "given up before the bound";
      EXPECT_LT(sent, static_cast<size_t>(8 * kHttpMaxBody)) << "never given up";
      break;
    }
    case Fault::kNotAScoreboard:
      ASSERT_TRUE(server_->Send("HTTP/1.0 503 Service Unavailable\r\nContent-Type: text/html\r\n\r\n"
                                "<html><body>Try again later</body></html>"));
      server_->Close();
      ASSERT_TRUE(UpdateUntilAnswered());
      break;
    case Fault::kByteAtATime: {
      const std::string answer = "HTTP/1.0 200 OK\r\n\r\n" + good;
      size_t at = 0;
      int delivered = -1;  // the read queue's completions when the last byte went out
      // One byte, then updates until the game's socket has completed a receive since.
      ASSERT_TRUE(UpdateUntilAnswered([&] {
        const int completions = g.game->m_request->m_socket->m_rqueue->m_complete;
        if (at == answer.size()) {
          server_->Close();
        } else if (delivered != completions) {
          ASSERT_TRUE(server_->Send(answer.substr(at++, 1)));
          delivered = completions;
        }
      }));
      EXPECT_EQ(at, answer.size());
      break;
    }
  }
  EXPECT_EQ(TopOfBoard(), c.boardReplaced ? "Slow 321 Bytes 123" : "Prev 500 Last 400");
  EXPECT_EQ(vo_kelp_KELP_OnlineBoard, 1);
  EXPECT_TRUE(nettest::Pump([&] {
    g.Update();
    return nettest::RegisteredSources() == registered;
  })) << "the request or its socket stayed registered";

  // The next submission goes out and its answer is read.
  SubmitAnswered(Board({{1, 0, "Next", "700"}, {1, 1, "Round", "600"}}));
  EXPECT_EQ(TopOfBoard(), "Next 700 Round 600");
  std::printf("network fault %s: %d updates, the slowest %.3f ms\n", c.name, updates_,
              std::chrono::duration<double, std::milli>(slowest_).count());
}

INSTANTIATE_TEST_SUITE_P(EveryFault, NetworkFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
