// A port on 127.0.0.1 that refuses every connection: a socket is bound to it and never
// listens. Plain POSIX, no test framework, so the start-up of every test program can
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

}  // namespace testsupport
