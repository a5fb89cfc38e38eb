// The HTTP client against a loopback server: the exact request bytes, responses of
// every shape (delivered whole, a byte at a time, with characters cut between
// receives), failures (refused, reset, closed mid-head, over-long lines and heads,
// answers beyond their bounds or not complete in time), and a request that lives
// through collections. The name "srv" is an alias of 127.0.0.1, so the Host line names
// the server while the bytes stay on the loopback.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/headless_game.h"  // a host clock for the request's deadline
#include "net/http_request.h"
#include "net_test_support.h"
#include "runtime/gc.h"

namespace {

using nettest::LoopbackServer;
using nettest::Pump;

class Completions : public Object, public c_IOnHttpRequestComplete {
 public:
  int count = 0;
  c_HttpRequest* last = nullptr;
  void p_OnHttpRequestComplete(c_HttpRequest* request) override {
    ++count;
    last = request;
  }
};

std::string Utf8(const String& s) { return s.ToUtf8(); }

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override { VoSocketAddress::SetHostAlias(String("srv"), String("127.0.0.1")); }
  void TearDown() override { VoSocketAddress::SetHostAlias(String("srv"), String()); }

  std::string Url(const std::string& rest) { return "srv:" + std::to_string(server_.port()) + rest; }

  // A GET of `rest` on the test server, sent; returns once the server has its head.
  c_HttpRequest* Get(const std::string& rest) {
    c_HttpRequest* r = (new c_HttpRequest)->m_new2(String("GET"), String(Url(rest).c_str()), done_);
    r->p_Send();
    EXPECT_TRUE(Pump(server_.Receives("\r\n\r\n")));
    return r;
  }

  // The same on a server of the case's own, completing into `done`; null when the
  // server never got the head.
  static c_HttpRequest* GetFrom(LoopbackServer& server, Completions* done) {
    c_HttpRequest* r =
        (new c_HttpRequest)->m_new2(String("GET"), String(("srv:" + std::to_string(server.port()) + "/").c_str()), done);
    r->p_Send();
    return Pump(server.Receives("\r\n\r\n")) ? r : nullptr;
  }

  bool Finished() {
    return Pump([&] { return done_->count > 0; });
  }

  // Waits until the client has completed one more receive than `before`.
  bool NextReceive(c_HttpRequest* r, int before) {
    return Pump([&] { return r->m_socket->m_rqueue->m_complete != before || done_->count > 0; });
  }

  LoopbackServer server_;
  Completions* done_ = new Completions;
};

TEST_F(HttpTest, SendsTheExactRequestAndDeliversTheBody) {
  c_HttpRequest* r = Get("/x.php?a=1");
  EXPECT_EQ(server_.received(), "GET /x.php?a=1 HTTP/1.0\r\nHost: srv\r\n\r\n");
  EXPECT_EQ(Utf8(r->p_ResponseText()), "");
  ASSERT_TRUE(server_.Send("HTTP/1.0 200 OK\r\nServer: test\r\n\r\nOnlineScores{a{1"));
  server_.Close();
  ASSERT_TRUE(Finished());
  EXPECT_EQ(done_->count, 1);
  EXPECT_EQ(done_->last, r);
  EXPECT_EQ(r->m_status, 200);
  EXPECT_EQ(Utf8(r->p_ResponseText()), "OnlineScores{a{1");
  EXPECT_EQ(r->m_bytesReceived, 16);
  EXPECT_FALSE(r->m_socket->p_IsOpen());
}

TEST_F(HttpTest, ResponsesOfEveryShape) {
  struct Case {
    const char* name;
    std::string response;  // sent in one piece, then the server closes
    int status;
    std::string text;
  } cases[] = {
      {"status with reason", "HTTP/1.0 200 OK\r\n\r\nbody", 200, "body"},
      {"status without reason", "HTTP/1.0 200\r\n\r\nbody", -1, ""},
      {"not found still delivers its body", "HTTP/1.1 404 Not Found\r\nX-A: b\r\n\r\nnope", 404, "nope"},
      {"bare line feeds", "HTTP/1.0 500 Oops\n\nerr", 500, "err"},
      {"lower-case status line", "http/1.0 201 created\r\n\r\nk", 201, "k"},
      {"UTF-8 body", "HTTP/1.0 200 OK\r\n\r\nn\xc3\xa9" "e \xe2\x82\xac", 200, "n\xc3\xa9" "e \xe2\x82\xac"},
      {"empty body", "HTTP/1.0 204 No Content\r\n\r\n", 204, ""},
      {"empty head", "\r\nbody", -1, ""},
      {"not a status line", "SPAM 200 OK\r\n\r\nbody", -1, ""},
      {"closed mid-head", "HTTP/1.0 200 OK\r\nContent-", -1, ""},
      {"closed without a byte", "", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server;
    auto* done = new Completions;
    c_HttpRequest* r = GetFrom(server, done);
    ASSERT_TRUE(r);
    ASSERT_TRUE(server.Send(c.response));
    server.Close();
    ASSERT_TRUE(Pump([&] { return done->count > 0; }));
    EXPECT_EQ(done->count, 1);
    EXPECT_EQ(r->m_status, c.status);
    EXPECT_EQ(Utf8(r->p_ResponseText()), c.text);
  }
}

TEST_F(HttpTest, HeadAndBodyInOneReceive) {
  c_HttpRequest* r = Get("/");
  const int before = r->m_socket->m_rqueue->m_complete;  // the connect
  ASSERT_TRUE(server_.Send("HTTP/1.0 200 OK\r\n\r\nall at once"));
  ASSERT_TRUE(NextReceive(r, before));
  EXPECT_EQ(r->m_socket->m_rqueue->m_complete, before + 1) << "one receive carried head and body";
  EXPECT_EQ(r->m_status, 200);
  EXPECT_EQ(r->m_bytesReceived, 11);
  server_.Close();
  ASSERT_TRUE(Finished());
  EXPECT_EQ(Utf8(r->p_ResponseText()), "all at once");
}

TEST_F(HttpTest, AResponseOneByteAtATime) {
  c_HttpRequest* r = Get("/");
  const std::string response = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nbyte by byte";
  for (char byte : response) {
    const int before = r->m_socket->m_rqueue->m_complete;
    ASSERT_TRUE(server_.Send(std::string(1, byte)));
    ASSERT_TRUE(NextReceive(r, before));
  }
  server_.Close();
  ASSERT_TRUE(Finished());
  EXPECT_EQ(r->m_status, 200);
  EXPECT_EQ(Utf8(r->p_ResponseText()), "byte by byte");
  EXPECT_EQ(r->m_bytesReceived, 12);
}

// A character cut between receives is carried over and decoded whole, four-byte ones
// (split over three receives) included; a bad byte in the body stands as U+FFFD and the
// rest of the body still arrives. Each piece is sent once the client has taken the one
// before; every case's head is the same 19 bytes.
TEST_F(HttpTest, CharactersCutBetweenReceivesAreDecodedWhole) {
  struct Case {
    std::vector<std::string> pieces;
    std::u16string text;
  } cases[] = {
      {{"HTTP/1.0 200 OK\r\n\r\nA\xc3", "\xa9" "B\xe2", "\x82", "\xac" "C"}, u"A\u00e9B\u20acC"},
      {{"HTTP/1.0 200 OK\r\n\r\nA\xf0", "\x9f\x98", "\x80" "B\xff" "C"}, u"A\U0001F600B\ufffdC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces[0]);
    LoopbackServer server;
    auto* done = new Completions;
    c_HttpRequest* r = GetFrom(server, done);
    ASSERT_TRUE(r);
    int expected = 0;
    for (const std::string& piece : c.pieces) {
      ASSERT_TRUE(server.Send(piece));
      expected += static_cast<int>(piece.size());
      ASSERT_TRUE(Pump([&] { return r->m_bytesReceived + 19 == expected; }));
    }
    server.Close();
    ASSERT_TRUE(Pump([&] { return done->count == 1; }));
    const String text = r->p_ResponseText();
    EXPECT_EQ(std::u16string(text.Data(), static_cast<size_t>(text.Length())), c.text);
  }
}

TEST_F(HttpTest, ARefusedConnectionFinishesEmpty) {
  const int port = nettest::ClosedPort();
  c_HttpRequest* r = (new c_HttpRequest)->m_new2(String("GET"), String(("srv:" + std::to_string(port) + "/").c_str()), done_);
  r->p_Send();
  ASSERT_TRUE(Finished());
  EXPECT_EQ(done_->count, 1);
  EXPECT_EQ(r->m_status, -1);
  EXPECT_EQ(Utf8(r->p_ResponseText()), "");
}

TEST_F(HttpTest, AResetConnectionEndsTheRequest) {
  struct Case {
    const char* name;
    std::string before;  // what the server sends before it resets
    int status;
    std::string text;
    int bodyBytes;
  } cases[] = {
      {"during the head", "HTTP/1.0 200 OK\r\nX-Partial: y", -1, "", 0},
      {"during the body", "HTTP/1.0 200 OK\r\n\r\nhalf", 200, "half", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server;
    auto* done = new Completions;
    c_HttpRequest* r = GetFrom(server, done);
    ASSERT_TRUE(r);
    const int before = r->m_socket->m_rqueue->m_complete;
    ASSERT_TRUE(server.Send(c.before));
    ASSERT_TRUE(Pump([&] { return r->m_socket->m_rqueue->m_complete != before; }));
    server.Reset();  // the pending receive fails with -1
    ASSERT_TRUE(Pump([&] { return done->count > 0; }));
    EXPECT_EQ(done->count, 1);
    EXPECT_EQ(r->m_status, c.status);
    EXPECT_EQ(Utf8(r->p_ResponseText()), c.text);
    EXPECT_EQ(r->m_bytesReceived, c.bodyBytes) << "the failed receive counts no bytes";
  }
}

TEST_F(HttpTest, AHeadLineLongerThanTheReceiveBufferEndsTheRequest) {
  c_HttpRequest* r = Get("/");
  // The server keeps the connection open: only the limit can end the request.
  ASSERT_TRUE(server_.Send("HTTP/1.0 200 OK\r\nX-Long: " + std::string(kHttpReceiveBuffer, 'a')));
  ASSERT_TRUE(Finished());
  EXPECT_EQ(done_->count, 1);
  EXPECT_EQ(r->m_status, -1);
  EXPECT_EQ(Utf8(r->p_ResponseText()), "");
}

TEST_F(HttpTest, AHeadLongerThanTheWriteBufferIsSentWhole) {
  const std::string path = "/" + std::string(2 * kHttpHeadBuffer, 'p');
  c_HttpRequest* r = Get(path);
  EXPECT_EQ(server_.received(), "GET " + path + " HTTP/1.0\r\nHost: srv\r\n\r\n");
  ASSERT_TRUE(server_.Send("HTTP/1.0 200 OK\r\n\r\nok"));
  server_.Close();
  ASSERT_TRUE(Finished());
  EXPECT_EQ(Utf8(r->p_ResponseText()), "ok");
}

TEST_F(HttpTest, ABodyFollowsTheHead) {
  c_HttpRequest* r = (new c_HttpRequest)->m_new();
  r->p_Open(String("POST"), String(Url("/in").c_str()), done_);
  r->p_Send2(String(u"n\u00e9=1"), String("text/plain"), String("utf8"));
  const std::string head = "POST /in HTTP/1.0\r\nHost: srv\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\n";
  ASSERT_TRUE(Pump(server_.Receives(head + "n\xc3\xa9=1")));
  EXPECT_EQ(server_.received(), head + "n\xc3\xa9=1");
  ASSERT_TRUE(server_.Send("HTTP/1.0 200 OK\r\n\r\n"));
  server_.Close();
  ASSERT_TRUE(Finished());
  EXPECT_EQ(r->m_status, 200);
}

// Sends `bytes` to the client while the registry is polled, a piece whenever the socket
// has room, so a response far larger than the socket buffers goes out without the test
// thread blocking the client's completions. True once everything is sent or `stop` holds.
bool SendWhilePumping(LoopbackServer& server, const std::string& bytes, const std::function<bool()>& stop) {
  size_t sent = 0;
  return Pump([&] {
    if (stop()) return true;
    const ssize_t n = ::send(server.conn(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) sent += static_cast<size_t>(n);
    return sent == bytes.size();
  }, std::chrono::seconds(30));
}

std::string HeadOfLines(int lines) {
  std::string head = "HTTP/1.0 200 OK\r\n";
  for (int i = 1; i < lines; ++i) head += "X-Line-" + std::to_string(i) + ": v\r\n";
  return head + "\r\n";
}

// The answer's size is bounded: the server holds the connection open after sending, so
// a request that finishes was ended by its limit; within the limits the server closes
// and the body arrives whole.
TEST_F(HttpTest, AnAnswerBeyondItsBoundsFails) {
  struct Case {
    const char* name;
    std::string response;
    bool withinBounds;
    int status;  // as the request records it
  } cases[] = {
      {"a head of 64 lines", HeadOfLines(kHttpMaxHeadLines) + "ok", true, 200},
      {"a head of 65 lines", HeadOfLines(kHttpMaxHeadLines + 1) + "ok", false, -1},
      {"a body of 1 MiB", "HTTP/1.0 200 OK\r\n\r\n" + std::string(kHttpMaxBody, 'b'), true, 200},
      {"a body of 1 MiB and a byte", "HTTP/1.0 200 OK\r\n\r\n" + std::string(kHttpMaxBody + 1, 'b'), false, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server;
    auto* done = new Completions;
    c_HttpRequest* r = GetFrom(server, done);
    ASSERT_TRUE(r);
    ASSERT_TRUE(SendWhilePumping(server, c.response, [&] { return done->count > 0; }));
    if (c.withinBounds) server.Close();
    ASSERT_TRUE(Pump([&] { return done->count > 0; }, std::chrono::seconds(30)));
    EXPECT_EQ(done->count, 1);
    EXPECT_EQ(r->m_status, c.status);
    const std::string body = c.response.substr(c.response.find("\r\n\r\n") + 4);
    EXPECT_EQ(r->p_ResponseText().Length(), c.withinBounds ? static_cast<int>(body.size()) : 0);
    if (!c.withinBounds) {
      EXPECT_FALSE(r->m_socket->p_IsOpen());
      EXPECT_TRUE(Pump([&] { return server.Drain(); })) << "the client closed its end";
    }
  }
}

// A server that accepts and then falls silent, at every stage of the answer: the request
// ends as failed 15 seconds after it was sent, on the host's clock, and only once.
TEST_F(HttpTest, AnAnswerNotCompleteAfterFifteenSecondsFails) {
  struct Case {
    const char* name;
    std::string before;  // what the server sends before it falls silent
    int status;
  } cases[] = {
      {"nothing at all", "", -1},
      {"part of the head", "HTTP/1.0 200 OK\r\nX-Slow: y", -1},
      {"the head and part of the body", "HTTP/1.0 200 OK\r\n\r\nOnlineScores{", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VoHeadlessGame host;  // the clock of the deadline
    host.SetTime(100.0);
    LoopbackServer server;
    auto* done = new Completions;
    c_HttpRequest* r = GetFrom(server, done);
    ASSERT_TRUE(r);
    if (!c.before.empty()) {
      const int before = r->m_socket->m_rqueue->m_complete;
      ASSERT_TRUE(server.Send(c.before));
      ASSERT_TRUE(Pump([&] { return r->m_socket->m_rqueue->m_complete != before; }));
    }
    host.SetTime(100.0 + 14.9);
    Pump([&] { return done->count > 0; }, std::chrono::milliseconds(100));
    EXPECT_EQ(done->count, 0) << "finished before its time";
    host.SetTime(100.0 + 15.0);
    ASSERT_TRUE(Pump([&] { return done->count > 0; }));
    EXPECT_EQ(r->m_status, c.status);
    EXPECT_EQ(Utf8(r->p_ResponseText()), "");
    EXPECT_FALSE(r->m_socket->p_IsOpen());
    // The closed socket's last receive comes back too; it ends nothing a second time.
    ASSERT_TRUE(Pump([&] { return server.Drain(); })) << "the client closed its end";
    Pump([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(done->count, 1);
  }
}

// Everything the request needs is reached from the registry and this root, as in the
// game, and a full collection runs before every poll.
gc_root<c_HttpRequest> g_request;

TEST_F(HttpTest, AFinishedRequestIsReusedAcrossCollections) {
  nettest::g_collectWhilePumping = true;
  gc_mark();  // queue the roots: collections from here on keep what they reach
  g_request = (new c_HttpRequest)->m_new();
  for (const char* body : {"first", "second"}) {
    SCOPED_TRACE(body);
    LoopbackServer server;
    gc_root<Completions> done(new Completions);
    g_request->p_Open(String("GET"), String(("srv:" + std::to_string(server.port()) + "/again").c_str()), done);
    g_request->p_Send();
    ASSERT_TRUE(Pump(server.Receives("\r\n\r\n")));
    ASSERT_TRUE(server.Send(std::string("HTTP/1.0 200 OK\r\n\r\n") + body));
    server.Close();
    ASSERT_TRUE(Pump([&] { return done->count > 0; }));
    EXPECT_EQ(done->count, 1);
    EXPECT_EQ(g_request->m_status, 200);
    EXPECT_EQ(Utf8(g_request->p_ResponseText()), body);
  }
  nettest::g_collectWhilePumping = false;
  g_request = nullptr;
}

// A long run of requests, answered, refused and timed out in turn, with a full
// collection before every poll: each request and its socket leave the registry once
// they are done, so the registry ends as it began instead of growing by two per
// request, and nothing a worker still uses is collected under it.
TEST_F(HttpTest, ALongRunOfRequestsKeepsTheRegistryFlat) {
  nettest::g_collectWhilePumping = true;
  gc_mark();
  VoHeadlessGame host;  // the clock of the deadline
  double now = 100.0;
  host.SetTime(now);
  const int before = nettest::RegisteredSources();
  int most = before;
  const auto registered = [&] {
    const int n = nettest::RegisteredSources();
    if (n > most) most = n;
    return n;
  };
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    LoopbackServer server;
    gc_root<Completions> done(new Completions);
    const int port = i % 3 == 1 ? nettest::ClosedPort() : server.port();
    gc_root<c_HttpRequest> r(
        (new c_HttpRequest)->m_new2(String("GET"), String(("srv:" + std::to_string(port) + "/").c_str()), done));
    r->p_Send();
    if (i % 3 == 0) {  // answered
      ASSERT_TRUE(Pump(server.Receives("\r\n\r\n")));
      ASSERT_TRUE(server.Send("HTTP/1.0 200 OK\r\n\r\nOnlineScores{a{1"));
      server.Close();
    } else if (i % 3 == 2) {  // silent until the deadline
      ASSERT_TRUE(Pump(server.Receives("\r\n\r\n")));
      now += kHttpTimeout / 1000.0;
      host.SetTime(now);
    }
    ASSERT_TRUE(Pump([&] { return done->count > 0; }));
    EXPECT_EQ(done->count, 1);
    EXPECT_EQ(Utf8(r->p_ResponseText()), i % 3 == 0 ? "OnlineScores{a{1" : "");
    ASSERT_TRUE(Pump([&] { return registered() == before; })) << "still registered: " << registered() - before;
  }
  EXPECT_LE(most, before + 2) << "one request and its socket at a time";
  nettest::g_collectWhilePumping = false;
}

}  // namespace
