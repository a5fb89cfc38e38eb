// Who a connection belongs to: the key that the rate limit and the per-address
// connection cap count by (an IPv4 address, or the /64 network of an IPv6 address,
// since one IPv6 host is usually given a whole /64), the client address taken from
// X-Forwarded-For behind a trusted balancer, and the cap on open connections.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <boost/asio/ip/address.hpp>

namespace scores {

// IPv4 (and IPv4 mapped into IPv6) as dotted text, IPv6 as its /64 ("2001:db8:1:2::/64").
std::string AddressKey(const boost::asio::ip::address& address);
// The last entry of an X-Forwarded-For value, the one the nearest balancer appended;
// empty when it is not an address.
std::optional<boost::asio::ip::address> LastForwardedAddress(std::string_view value);
// An address given on the command line; empty when malformed.
std::optional<boost::asio::ip::address> ParseAddress(std::string_view text);

// Open connections in total and per address key. Acquire either counts the connection
// or refuses it; each counted one is released exactly once.
class ConnectionCounter {
 public:
  ConnectionCounter(std::size_t total, std::size_t perAddress) : total_(total), perAddress_(perAddress) {}
  // `exempt` skips the per-address cap (a trusted balancer carries many clients).
  bool Acquire(const std::string& key, bool exempt);
  void Release(const std::string& key);
  std::size_t Open();

 private:
  const std::size_t total_, perAddress_;
  std::mutex mutex_;
  std::size_t open_ = 0;
  std::unordered_map<std::string, std::size_t> byKey_;
};

}  // namespace scores
