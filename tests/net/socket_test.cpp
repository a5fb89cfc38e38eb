// Sockets against real servers on 127.0.0.1: asynchronous connect, send and receive with
// their completions in queue order, the ring's capacity, calls in the wrong state,
// closing under a blocked receive, and the native layer (addresses, listening,
// datagrams).
#include <gtest/gtest.h>

#include <string>

#include "net/socket.h"
#include "net_test_support.h"
#include "socket_recorder.h"

namespace {

using nettest::LoopbackServer;
using nettest::Pump;
using nettest::SocketRecorder;
using nettest::TextBuffer;

// GoogleTest builds a new fixture for each test, so the counters in rec_ start at 0 and server_
// has its own port and an empty received() text.
class SocketTest : public ::testing::Test {
 protected:
  // A stream socket connected to server_, with server_ holding the other end.
  c_Socket* Connect() {
    c_Socket* s = (new c_Socket)->m_new(String("stream"));
    s->p_ConnectAsync(String("127.0.0.1"), server_.port(), rec_);
    // The kernel completes a connection from the listen backlog, so the client can finish before
    // the server accepts; the tests use both ends, hence both conditions. TryAccept runs only once
    // the connect callback has been logged. The checks here are EXPECT, not ASSERT, because ASSERT
    // macros need a function returning void.
    EXPECT_TRUE(Pump([&] { return rec_->connects == 1 && server_.TryAccept(); }));
    EXPECT_TRUE(rec_->connected);
    EXPECT_TRUE(s->p_IsConnected());
    return s;
  }

  LoopbackServer server_;
  SocketRecorder* rec_ = new SocketRecorder;
};

TEST_F(SocketTest, SendsAndReceivesIssuedTogetherCompleteInQueueOrder) {
  c_Socket* s = Connect();
  c_DataBuffer* in = (new c_DataBuffer)->m_new(2, false);
  c_DataBuffer* out = TextBuffer("XY");
  // One update's worth of calls: two one-byte receives and two one-byte sends.
  s->p_ReceiveAsync(in, 0, 1, rec_);
  s->p_SendAsync(out, 0, 1, rec_);
  s->p_SendAsync(out, 1, 1, rec_);
  s->p_ReceiveAsync(in, 1, 1, rec_);
  // The server has sent nothing yet, so both receives are still waiting while X and Y arrive: a
  // pending receive must not hold back the sends queued after it.
  ASSERT_TRUE(Pump(server_.Receives("XY")));
  EXPECT_EQ(server_.received(), "XY");
  // Both bytes go out together, but each receive asks for one, so the first takes "a" into offset
  // 0 and the second "b" into offset 1.
  ASSERT_TRUE(server_.Send("ab"));
  // Only the order within sends and within receives is checked below; how the two kinds interleave
  // is left open.
  ASSERT_TRUE(Pump([&] { return rec_->receives.size() == 2 && rec_->sends.size() == 2; }));

  EXPECT_EQ(rec_->sends[0].offset, 0);
  EXPECT_EQ(rec_->sends[1].offset, 1);
  EXPECT_EQ(rec_->sends[0].count, 1);
  EXPECT_EQ(rec_->receives[0].offset, 0);
  EXPECT_EQ(rec_->receives[1].offset, 1);
  EXPECT_EQ(nettest::Received(rec_->receives[0]), "a");
  EXPECT_EQ(nettest::Received(rec_->receives[1]), "b");
}

TEST_F(SocketTest, TheRingTakes255OperationsAwaitingCompletion) {
  c_Socket* s = Connect();
  c_DataBuffer* out = TextBuffer("0123456789");
  // No registry poll runs inside the loop, so no completion is delivered between the calls. The
  // offsets cycle through the ten digits, so each completion and each byte on the wire reveals its
  // place in the sequence. One more send would end the process, as runtime_errors_test.cpp checks.
  for (int i = 0; i < kAsyncQueueSlots - 1; ++i) s->p_SendAsync(out, i % 10, 1, rec_);
  ASSERT_TRUE(Pump([&] { return rec_->sends.size() == 255; }));
  // A completed send only means that the kernel took the byte, so the server side needs its own
  // wait until all 255 have been read.
  ASSERT_TRUE(Pump([&] {
    server_.Drain();
    return server_.received().size() == 255;
  }));
  for (size_t i = 0; i < rec_->sends.size(); ++i) {
    ASSERT_EQ(rec_->sends[i].offset, static_cast<int>(i % 10)) << "completion " << i << " out of order";
    ASSERT_EQ(rec_->sends[i].count, 1);
  }
  // Twelve bytes cover one full cycle of the digits and its wrap: offsets 0 to 9, then 0 and 1.
  EXPECT_EQ(server_.received().substr(0, 12), "012345678901");
}

TEST_F(SocketTest, AnUnresolvableNameCompletesUnconnected) {
  c_Socket* s = (new c_Socket)->m_new(String("stream"));
  // The port is a live listener: the name must fail by itself, not reach this machine.
  s->p_ConnectAsync(String("no-such-host.invalid"), server_.port(), rec_);
  ASSERT_TRUE(Pump([&] { return rec_->connects == 1; }));
  EXPECT_FALSE(rec_->connected);
  EXPECT_FALSE(s->p_IsConnected());
  EXPECT_TRUE(s->p_IsOpen()) << "a failed connect leaves the socket open";
  // The listener is non-blocking, so this returns at once; false means that no connection was
  // waiting.
  EXPECT_FALSE(server_.TryAccept());
}

TEST_F(SocketTest, AReceiveAfterThePeerClosedCompletesWithZero) {
  c_Socket* s = Connect();
  // The close comes before the receive is issued, so the receive finds the end of the stream
  // instead of data and reports 0 bytes.
  server_.Close();
  c_DataBuffer* in = (new c_DataBuffer)->m_new(16, false);
  s->p_ReceiveAsync(in, 0, 16, rec_);
  ASSERT_TRUE(Pump([&] { return rec_->receives.size() == 1; }));
  EXPECT_EQ(rec_->receives[0].count, 0);
}

TEST_F(SocketTest, CallsBeforeTheConnectCompletesAreIgnored) {
  c_Socket* s = (new c_Socket)->m_new(String("stream"));
  s->p_ConnectAsync(String("127.0.0.1"), server_.port(), rec_);
  c_DataBuffer* early = TextBuffer("E");
  // Nothing has pumped since p_ConnectAsync, so the connect callback cannot have run before these
  // two calls.
  s->p_SendAsync(early, 0, 1, rec_);
  s->p_ReceiveAsync((new c_DataBuffer)->m_new(1, false), 0, 1, rec_);
  ASSERT_TRUE(Pump([&] { return rec_->connects == 1 && server_.TryAccept(); }));
  EXPECT_TRUE(s->p_IsConnected());

  // Queues run in order: had the early send been queued, it would complete first.
  s->p_SendAsync(TextBuffer("L"), 0, 1, rec_);
  ASSERT_TRUE(Pump(server_.Receives("L")));
  ASSERT_TRUE(Pump([&] { return rec_->sends.size() == 1; }));
  EXPECT_EQ(server_.received(), "L");
  // Completions carry the buffer pointer, which tells the two one-byte sends apart even though
  // offset and count are equal.
  EXPECT_NE(rec_->sends[0].data, early);
  EXPECT_TRUE(rec_->receives.empty());
  EXPECT_EQ(rec_->order, "cs");
}

TEST_F(SocketTest, CloseReleasesTheHandleOnceABlockedReceiveHasReturned) {
  c_Socket* s = Connect();
  c_DataBuffer* in = (new c_DataBuffer)->m_new(8, false);
  s->p_ReceiveAsync(in, 0, 8, rec_);  // the server sends nothing: the worker blocks
  // The open and connected states drop at once, but the handle goes later: the blocked receive
  // first has to return and be reported through the pump, and only then is m_sock expected to
  // become -1.
  s->p_Close();
  EXPECT_FALSE(s->p_IsOpen());
  EXPECT_FALSE(s->p_IsConnected());
  ASSERT_TRUE(Pump([&] { return rec_->receives.size() == 1; }));
  // The interrupted receive may end as end of stream (0) or as an error (negative); either is
  // accepted, but no data may be reported.
  EXPECT_LE(rec_->receives[0].count, 0);
  ASSERT_TRUE(Pump([&] { return s->m_socket->m_sock == -1; }));
  // Calls on the closed socket do nothing.
  s->p_ReceiveAsync(in, 0, 8, rec_);
  s->p_ConnectAsync(String("127.0.0.1"), server_.port(), rec_);
  // Equal positions mean that nothing awaits completion in this queue, so the receive issued after
  // the close was not added.
  EXPECT_EQ(s->m_rqueue->m_put.load(), s->m_rqueue->m_complete);
}

TEST(SocketAddress, ResolvesAndValidates) {
  VoSocketAddress::SetHostAlias(String("score-server"), String("127.0.0.1"));
  struct Case {
    const char* host;
    int port;
    const char* text;
    int validPort;
  } cases[] = {
      {"192.168.0.1", 80, "192.168.0.1", 80},
      {"", 8080, "0.0.0.0", 8080},
      {"nothing.invalid", 1, "0.0.0.0", 1},
      {"score-server", 9000, "127.0.0.1", 9000},
      {"SCORE-SERVER", 9000, "127.0.0.1", 9000},
      {"127.0.0.1", 65536 + 80, "127.0.0.1", 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    VoSocketAddress* a = new VoSocketAddress;
    a->Set(String(c.host), c.port);
    EXPECT_FALSE(a->m_valid);
    a->Validate();
    EXPECT_TRUE(a->m_valid);
    EXPECT_EQ(a->m_host, String(c.text));
    EXPECT_EQ(a->m_port, c.validPort);
  }
  VoSocketAddress::SetHostAlias(String("score-server"), String());
  sockaddr_in out;
  // Unlike Validate, Resolve reports a failed lookup to its caller. The second name, 1024
  // characters, is far beyond the length DNS allows.
  EXPECT_FALSE(VoSocketAddress::Resolve(String("score-server.invalid"), 1, out));
  EXPECT_FALSE(VoSocketAddress::Resolve(String(std::string(1024, 'a').c_str()), 1, out));
}

TEST(NativeSocket, ListensAcceptsAndHandsTheConnectionToAnAsyncSocket) {
  VoSocket* listener = new VoSocket;
  ASSERT_TRUE(listener->Open(kSocketServer));
  EXPECT_FALSE(listener->Open(kSocketServer)) << "a socket opens once";
  ASSERT_TRUE(listener->Bind(String("127.0.0.1"), 0));
  ASSERT_TRUE(listener->Listen(4));
  VoSocketAddress* local = new VoSocketAddress;
  listener->GetLocalAddress(local);
  local->Validate();
  EXPECT_EQ(local->m_host, String("127.0.0.1"));
  ASSERT_GT(local->m_port, 0);

  auto* rec = new SocketRecorder;
  c_Socket* client = (new c_Socket)->m_new(String("stream"));
  client->p_ConnectAsync(String("127.0.0.1"), local->m_port, rec);
  // The connect must be issued first, since Accept blocks this thread. It needs no pumping because
  // a worker thread makes the connection.
  ASSERT_TRUE(listener->Accept());  // blocks until the worker's connect arrives
  VoSocket* accepted = listener->Accepted();
  ASSERT_NE(accepted, nullptr);
  EXPECT_EQ(listener->Accepted(), nullptr) << "the accepted handle is handed over once";
  ASSERT_TRUE(Pump([&] { return rec->connects == 1; }));

  // The accepted handle is already connected, so the flags are passed in and receives work without
  // a p_ConnectAsync on this side.
  c_Socket* server = (new c_Socket)->m_new2(accepted, kSocketStream, kSocketOpen | kSocketConnected);
  c_DataBuffer* in = (new c_DataBuffer)->m_new(5, false);
  server->p_ReceiveAsync(in, 0, 5, rec);
  client->p_SendAsync(TextBuffer("hello"), 0, 5, rec);
  ASSERT_TRUE(Pump([&] { return rec->receives.size() == 1 && rec->sends.size() == 1; }));
  EXPECT_EQ(nettest::Received(rec->receives[0]), "hello");

  VoSocketAddress* remote = new VoSocketAddress;
  accepted->GetRemoteAddress(remote);
  remote->Validate();
  EXPECT_EQ(remote->m_host, String("127.0.0.1"));
  listener->Close();
  EXPECT_EQ(listener->m_sock, -1);
}

TEST(NativeSocket, DatagramsCarryTheSenderAddress) {
  VoSocket* a = new VoSocket;
  VoSocket* b = new VoSocket;
  ASSERT_TRUE(a->Open(kSocketDatagram));
  ASSERT_TRUE(b->Open(kSocketDatagram));
  ASSERT_TRUE(a->Bind(String("127.0.0.1"), 0));
  ASSERT_TRUE(b->Bind(String("127.0.0.1"), 0));
  VoSocketAddress* to = new VoSocketAddress;
  a->GetLocalAddress(to);
  VoSocketAddress* from_b = new VoSocketAddress;
  b->GetLocalAddress(from_b);
  from_b->Validate();

  // One thread can send and then receive because the datagram waits in the buffer of the bound
  // socket.
  EXPECT_EQ(b->SendTo(TextBuffer("ping"), 0, 4, to), 4);
  c_DataBuffer* in = (new c_DataBuffer)->m_new(16, false);
  VoSocketAddress* sender = new VoSocketAddress;
  // From offset 2 the 16-byte buffer has room for 14 bytes, not 100; the datagram fills 4 of them.
  EXPECT_EQ(a->ReceiveFrom(in, 2, 100, sender), 4) << "the count is cut to the buffer";
  EXPECT_EQ(in->p_PeekString(2, 4, String("ascii")), String("ping"));
  sender->Validate();
  EXPECT_EQ(sender->m_host, String("127.0.0.1"));
  EXPECT_EQ(sender->m_port, from_b->m_port);
}

}  // namespace
