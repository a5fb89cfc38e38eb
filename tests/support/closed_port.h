// Ports of 127.0.0.1 for tests: one that refuses every connection (a socket is bound
// to it and never listens), and one free for a process to take. Plain POSIX, no test framework, so the start-up of every test program can
// use it before main as well as any test.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

// The port, or 0 when no socket could be bound. The socket stays open for the rest of
// the program (close-on-exec, so a child does not hold it), so no other test, and no
// test program running beside this one, can be given the port meanwhile.
inline int BindRefusingPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
    ::close(fd);
    return 0;
  }
  return ntohs(a.sin_port);
}

// A port free at this moment: bound to port 0, read back, released, for a program that
// binds it itself (and is started again on the same one). Another program may take it
// in between; use it only where the program must be told its port in advance. -1 when
// no socket could be bound.
inline int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  ::close(fd);
  return port;
}

}  // namespace testsupport
