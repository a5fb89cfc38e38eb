// Helpers of the network suite: a pump that polls the asynchronous event registry until
// a condition holds or a deadline passes, a listening socket on 127.0.0.1 served from
// the test thread, and the runtime-error check. Nothing here addresses anything but the
// loopback.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "net/async_event.h"
#include "runtime/gc.h"
#include "tests/support/closed_port.h"

namespace nettest {

// Set by a test to run a full collection before every poll, as the host runs one
// collection step after every event.
inline bool g_collectWhilePumping = false;

// Polls the registry until pred() is true; false when the deadline passes first.
inline bool Pump(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (g_collectWhilePumping) gc_collect_full();
    vo_asyncevent_UpdateAsyncEvents();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
}

// Sources in the registry now (0 before the first one was ever added).
inline int RegisteredSources() { return vo_asyncevent__sources ? vo_asyncevent__sources->p_Length2() : 0; }

// A non-blocking TCP listener on 127.0.0.1 with an ephemeral port; connections are
// accepted and served from the test thread, in between registry polls.
class LoopbackServer {
 public:
  LoopbackServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~LoopbackServer() {
    if (conn_ >= 0) ::close(conn_);
    ::close(fd_);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  int conn() const { return conn_; }

  // Accepts one pending connection if there is one; true once a connection is held.
  bool TryAccept() {
    if (conn_ >= 0) return true;
    conn_ = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    return conn_ >= 0;
  }

  // Appends whatever the peer has sent so far to received(); true when the peer closed.
  bool Drain() {
    if (conn_ < 0) return false;
    char buf[4096];
    for (;;) {
      ssize_t n = ::recv(conn_, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        received_.append(buf, static_cast<size_t>(n));
        continue;
      }
      return n == 0;
    }
  }
  const std::string& received() const { return received_; }

  // Accepts and reads until the received text contains `marker`.
  std::function<bool()> Receives(std::string marker) {
    return [this, marker] {
      if (!TryAccept()) return false;
      Drain();
      return received_.find(marker) != std::string::npos;
    };
  }

  // Sends all bytes (waiting for room when the socket buffer is full); false on error.
  bool Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(conn_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{conn_, POLLOUT, 0};
        ::poll(&p, 1, 1000);
      } else {
        return false;
      }
    }
    return true;
  }

  // Orderly close: the peer's next receive reports the end of the stream.
  void Close() {
    if (conn_ >= 0) ::close(conn_);
    conn_ = -1;
  }

  // Abortive close: the peer sees a connection reset.
  void Reset() {
    if (conn_ < 0) return;
    linger l{1, 0};
    ::setsockopt(conn_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    Close();
  }

 private:
  int fd_ = -1;
  int conn_ = -1;
  int port_ = 0;
  std::string received_;
};

// A port on 127.0.0.1 that refuses connections, bound for the rest of the program.
inline int ClosedPort() {
  const int port = testsupport::BindRefusingPort();
  if (port == 0) ADD_FAILURE() << "cannot bind a loopback port";
  return port;
}

// The death-test body of a runtime error: standard output joins standard error (where
// the death test looks for the message) and standard input is empty, so the debugger
// stop ends the process at once.
template <class F>
void AsRuntimeError(F body) {
  int nul = ::open("/dev/null", O_RDONLY);
  ::dup2(nul, 0);
  ::dup2(2, 1);
  body();
}

}  // namespace nettest

// `statement` ends the process with exit code -1 and prints
// "Lumo Runtime Error : " followed by `message` (a regular expression).
#define EXPECT_RUNTIME_ERROR(statement, message)                                              \
  do {                                                                                        \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                                           \
    EXPECT_EXIT(::nettest::AsRuntimeError([&] { statement; }), ::testing::ExitedWithCode(255), \
                std::string("Lumo Runtime Error : ") + (message));                           \
  } while (0)
