// The real skarnel-scores program against one table of hostile clients over
// 127.0.0.1: heads that never end or never come, trickles, floods, oversized heads,
// ranges, garbage and refused methods. In each case an ordinary client is still
// answered within 1 s, the program's resident memory stays bounded, and SIGTERM
// stops it within 5 s while the hostile clients are still connected.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "program.h"
#include "server_fixture.h"
#include "tests/support/log_text.h"

namespace {

using namespace servertest;
using testsupport::NumberAfter;

constexpr long kMaxResidentKiB = 64 * 1024;  // the program with every case's clients
constexpr auto kOrdinaryAnswer = std::chrono::seconds(1);
constexpr auto kStopLimit = std::chrono::seconds(5);

// A connection to the server from 127.0.0.`host` (all of 127.0.0.0/8 is loopback, so
// each host is an address of its own for the per-address cap); -1 when refused.
int ConnectFrom(int port, int host, bool nonblocking = false) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(0x7f000000u | static_cast<unsigned>(host));
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  if (nonblocking) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// Sends what the socket takes without waiting; a server that stopped reading leaves
// the rest unsent.
void SendSome(int fd, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Everything the server sends on `fd` until it closes or `limit` passes.
std::string ReadAll(int fd, std::chrono::milliseconds limit) {
  std::string all;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[16384];
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) break;
    all.append(buf, static_cast<std::size_t>(n));
  }
  return all;
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// The hostile clients of one case: their sockets stay open until the end of the case;
// a trickle goes on from a thread of its own.
struct Crowd {
  int port = 0;
  std::vector<int> fds;
  std::atomic<bool> stop{false};
  std::thread trickle;
  ~Crowd() {
    stop = true;
    if (trickle.joinable()) trickle.join();
    for (int fd : fds) ::close(fd);
  }
  // `count` connections from 127.0.0.`firstHost` on, `perHost` a host.
  void Open(int count, int firstHost, int perHost, const std::string& bytes = {}) {
    for (int i = 0; i < count; ++i) {
      const int fd = ConnectFrom(port, firstHost + i / perHost, true);
      if (fd < 0) continue;
      if (!bytes.empty()) SendSome(fd, bytes);
      fds.push_back(fd);
    }
  }
};

struct HostileCase {
  const char* name;
  std::function<void(Crowd&)> start;
  // Checks what the hostile clients received, when it matters.
  std::function<void(Crowd&)> check;
};
// Shown by name, not as the bytes of the functions (CTest lists every case with it).
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

std::string Ranges(int n) {
  std::string r = "Range: bytes=0-";
  for (int i = 1; i < n; ++i) r += ",0-";
  return r;
}

// The status of the answer the server sent on each socket, reading each for up to
// `limit`.
std::vector<int> Statuses(Crowd& c, std::chrono::milliseconds limit, std::vector<std::size_t>* sizes = nullptr) {
  std::vector<int> out;
  for (int fd : c.fds) {
    const std::string got = ReadAll(fd, limit);
    out.push_back(got.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(got.c_str() + 9) : -1);
    if (sizes) sizes->push_back(got.size());
  }
  return out;
}

const HostileCase kCases[] = {
    {"HeaderLineWithNoEnd",
     [](Crowd& c) { c.Open(8, 2, 8, "GET / HTTP/1.1\r\nX-Long: " + std::string(256 * 1024, 'a')); },
     [](Crowd& c) {
       for (int s : Statuses(c, std::chrono::seconds(2))) EXPECT_EQ(s, 431);
     }},
    {"ThousandsOfHeaders",
     [](Crowd& c) {
       std::string head = "GET / HTTP/1.1\r\n";
       for (int i = 0; i < 5000; ++i) head += "X-" + std::to_string(i) + ": b\r\n";
       c.Open(8, 2, 8, head);
     },
     [](Crowd& c) {
       for (int s : Statuses(c, std::chrono::seconds(2))) EXPECT_EQ(s, 431);
     }},
    {"OneByteASecondTrickle",
     [](Crowd& c) {
       c.Open(64, 2, 32, "G");
       c.trickle = std::thread([&c] {
         const std::string rest = "ET / HTTP/1.1\r\nHost: x\r\nX: ";
         for (std::size_t i = 0; !c.stop; ++i) {
           for (int fd : c.fds) SendSome(fd, std::string(1, i < rest.size() ? rest[i] : 'a'));
           for (int t = 0; t < 20 && !c.stop; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(50));
         }
       });
     },
     nullptr},
    {"SilentConnections", [](Crowd& c) { c.Open(240, 2, 60); }, nullptr},
    {"HundredsOfRanges",
     [](Crowd& c) { c.Open(8, 2, 8, "GET / HTTP/1.1\r\nHost: x\r\n" + Ranges(600) + "\r\n\r\n"); },
     [](Crowd& c) {
       std::vector<std::size_t> sizes;
       for (int s : Statuses(c, std::chrono::seconds(2), &sizes)) EXPECT_EQ(s, 200);  // whole, never 206
       for (std::size_t n : sizes) EXPECT_LT(n, 64u * 1024);
     }},
    {"RequestLineFarOver8KiB",
     [](Crowd& c) { c.Open(8, 2, 8, "GET /" + std::string(100 * 1024, 'a') + " HTTP/1.1\r\n\r\n"); },
     [](Crowd& c) {
       for (int s : Statuses(c, std::chrono::seconds(2))) EXPECT_EQ(s, 414);
     }},
    {"GarbageAfterARequest",
     [](Crowd& c) { c.Open(8, 2, 8, "GET /scores.json HTTP/1.0\r\n\r\n" + std::string(100 * 1024, '\x7f')); },
     [](Crowd& c) {
       for (int s : Statuses(c, std::chrono::seconds(2))) EXPECT_EQ(s, 200);  // answered whole, not reset
     }},
    {"PostPutAndConnect",
     [](Crowd& c) {
       c.Open(1, 2, 1, "POST /Scores.php HTTP/1.1\r\nContent-Length: 100000000\r\n\r\nxx");
       c.Open(1, 3, 1, "PUT /scores.json HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc");
       c.Open(1, 4, 1, "CONNECT example.org:443 HTTP/1.1\r\nHost: example.org:443\r\n\r\n");
     },
     [](Crowd& c) {
       for (int s : Statuses(c, std::chrono::seconds(2))) EXPECT_EQ(s, 405);
     }},
    {"ConnectionFloodFromOneAddress",
     [](Crowd& c) { c.Open(600, 2, 600); },
     [](Crowd& c) {
       // Beyond the per-address cap each connection is closed at once, unanswered.
       int closed = 0;
       for (int fd : c.fds) {
         pollfd p{fd, POLLIN, 0};
         if (::poll(&p, 1, 0) == 1) {
           char b;
           if (::recv(fd, &b, 1, MSG_DONTWAIT) == 0) ++closed;
         }
       }
       EXPECT_GE(closed, static_cast<int>(c.fds.size()) - static_cast<int>(scores::kMaxConnectionsPerAddress));
       EXPECT_GT(static_cast<int>(c.fds.size()) - closed, 0);  // those under the cap stay
     }},
};

class HostileClientTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileClientTest, OrdinaryClientsAreStillServedAndTheServerStops) {
  const HostileCase& c = GetParam();
  ScratchDir dir;
  Program p({"--listen", "127.0.0.1:0", "--database", dir.path + "/scores.db"});
  ASSERT_TRUE(p.WaitFor(", database")) << p.output;
  const int port = NumberAfter(p.output, "listening on 127.0.0.1:");
  ASSERT_GT(port, 0);
  const long idleKiB = ResidentKiB(p.Pid());

  Crowd crowd;
  crowd.port = port;
  c.start(crowd);
  // Let the server take in what the crowd sent before the ordinary client comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const auto asked = std::chrono::steady_clock::now();
  const Reply r = Exchange(port, "GET / HTTP/1.0\r\n\r\n", std::chrono::seconds(10));
  const auto took = std::chrono::steady_clock::now() - asked;
  EXPECT_EQ(r.status, 200);
  EXPECT_LE(took, kOrdinaryAnswer) << std::chrono::duration<double>(took).count() << " s";

  if (c.check) c.check(crowd);
  const long busyKiB = ResidentKiB(p.Pid());
  std::printf("[ memory   ] %s: VmRSS %ld KiB idle, %ld KiB with %zu hostile connections\n", c.name, idleKiB,
              busyKiB, crowd.fds.size());
  RecordProperty("VmRSS_KiB", std::to_string(busyKiB));
  EXPECT_GT(busyKiB, 0);
  EXPECT_LT(busyKiB, kMaxResidentKiB);

  const auto signalled = std::chrono::steady_clock::now();
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(), 0) << p.output;
  EXPECT_LE(std::chrono::steady_clock::now() - signalled, kStopLimit);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileClientTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
