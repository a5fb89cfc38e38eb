// IPv4 addresses: resolution (aliases, dotted quads, then the platform's lookup), copies
// and the text form. The lookup is getaddrinfo, which is safe to call from several
// socket workers at once.
#include "net/socket_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr int kMaxHostName = 1023;  // longer names are not looked up

std::atomic<bool> g_socketsStarted{false};

// Host aliases, read by socket workers and written by the main thread.
std::mutex g_aliasLock;
// Built on first use, so it exists even when called during static initialisation. The reference
// carries no lock: callers hold g_aliasLock for as long as they use it.
std::map<std::string, in_addr>& Aliases() {
  static std::map<std::string, in_addr> aliases;
  return aliases;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, so bytes from 0x80 up go through
  // unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Names in the reserved "invalid" domain never resolve; answering locally keeps such
// lookups off the network.
bool IsReservedInvalid(const std::string& name) {
  std::string n = Lower(name);
  // A fully qualified name may end in a dot: "a.invalid." is tested as "a.invalid".
  if (!n.empty() && n.back() == '.') n.pop_back();
  static const std::string kTld = ".invalid";
  // The suffix includes its dot, so "notinvalid" does not match, while "a.invalid" (9 characters
  // against 8) is compared from index 1.
  return n == "invalid" || (n.size() > kTld.size() && n.compare(n.size() - kTld.size(), kTld.size(), kTld) == 0);
}

}  // namespace

VoSocketAddress::VoSocketAddress() {
  InitSockets();
  std::memset(&m_addr, 0, sizeof m_addr);
  m_addr.sin_family = AF_INET;
}

void VoSocketAddress::InitSockets() { g_socketsStarted.store(true, std::memory_order_relaxed); }

bool VoSocketAddress::Resolve(const String& host, int port, sockaddr_in& out) {
  if (host.Length() > kMaxHostName) return Resolve(std::string(), port, out);
  return Resolve(host.ToNarrow(), port, out);
}

bool VoSocketAddress::Resolve(const std::string& host, int port, sockaddr_in& out) {
  std::memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  // Only the low 16 bits count: 65616 becomes port 80.
  out.sin_port = htons(static_cast<uint16_t>(port & 0xffff));
  out.sin_addr.s_addr = htonl(INADDR_ANY);
  if (host.empty() || host.size() > static_cast<size_t>(kMaxHostName)) return false;
  {
    // The lock is released before getaddrinfo, so a slow lookup never holds up other threads that
    // need the aliases.
    std::lock_guard<std::mutex> lock(g_aliasLock);
    auto it = Aliases().find(Lower(host));
    if (it != Aliases().end()) {
      out.sin_addr = it->second;
      return true;
    }
  }
  if (inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1) return true;
  if (IsReservedInvalid(host)) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  // The AF_INET hint makes this cast valid. Only the first address returned is used.
  out.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

void VoSocketAddress::SetHostAlias(const String& name, const String& address) {
  const std::string key = Lower(name.ToNarrow());
  std::lock_guard<std::mutex> lock(g_aliasLock);
  in_addr a;
  // Parsed into a local first, so malformed text never reaches the map.
  if (address.IsEmpty() || inet_pton(AF_INET, address.ToNarrow().c_str(), &a) != 1) {
    Aliases().erase(key);
  } else {
    Aliases()[key] = a;
  }
}

void VoSocketAddress::Set(const String& host, int port) {
  Resolve(host, port, m_addr);
  m_valid = false;
}

void VoSocketAddress::Set(VoSocketAddress* address) {
  m_addr = address->m_addr;
  m_valid = false;
}

void VoSocketAddress::Set(const sockaddr_in& address) {
  m_addr = address;
  m_valid = false;
}

void VoSocketAddress::Validate() {
  if (m_valid) return;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&m_addr.sin_addr.s_addr);
  m_host = String(static_cast<int>(b[0])) + String(".") + String(static_cast<int>(b[1])) + String(".") +
           String(static_cast<int>(b[2])) + String(".") + String(static_cast<int>(b[3]));
  m_port = ntohs(m_addr.sin_port);
  m_valid = true;
}
