// The runtime errors of the network layer end the process with code -1 and their
// message: each case runs in a child process.
#include <gtest/gtest.h>

#include <functional>

#include "net/async_event.h"
#include "net/data_buffer.h"
#include "net/socket.h"
#include "net_test_support.h"
#include "socket_recorder.h"

namespace {

using nettest::Pump;

// A connected stream socket to a loopback server that accepts and then stays silent.
c_Socket* ConnectedSocket(nettest::LoopbackServer& server, nettest::SocketRecorder* rec) {
  c_Socket* s = (new c_Socket)->m_new(String("stream"));
  s->p_ConnectAsync(String("127.0.0.1"), server.port(), rec);
  Pump([&] { return rec->connects == 1; });
  return s;
}

struct ErrorCase {
  const char* name;
  std::function<void()> body;
  const char* message;
};

TEST(NetRuntimeErrors, EndTheProcessWithTheirMessage) {
  const ErrorCase cases[] = {
      {"unknown encoding on poke",
       [] { (new c_DataBuffer)->m_new(4, false)->p_PokeString(0, String("x"), String("UTF-8")); },
       "Invalid string encoding:UTF-8"},
      {"unknown encoding on peek",
       [] { (new c_DataBuffer)->m_new(4, false)->p_PeekString(0, 1, String("latin1")); },
       "Invalid string encoding:latin1"},
      {"second allocation", [] { (new c_DataBuffer)->m_new(4, false)->m_new(4, false); },
       "Allocate DataBuffer failed"},
      {"socket registered twice",
       [] { vo_asyncevent_AddAsyncEventSource((new c_Socket)->m_new(String("stream"))); },
       "Async event source is already active"},
      {"unknown socket protocol", [] { (new c_Socket)->m_new(String("tcp")); }, "Illegal socket protocol"},
      {"256th queued operation",
       [] {
         nettest::LoopbackServer server;
         auto* rec = new nettest::SocketRecorder;
         c_Socket* s = ConnectedSocket(server, rec);
         if (!s->p_IsConnected()) return;  // exits 0: the death test fails
         c_DataBuffer* b = nettest::TextBuffer("x");
         for (int i = 0; i < 256; ++i) s->p_SendAsync(b, 0, 1, rec);
       },
       "AsyncQueue queue overflow!"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_RUNTIME_ERROR(c.body(), c.message);
  }
}

}  // namespace
