// Address keys, X-Forwarded-For and the connection caps.
#include "server/client_address.h"

#include <cstdio>

namespace scores {

namespace ip = boost::asio::ip;

// IPv4 gives the whole address; IPv6 keeps only the first 8 of its 16 bytes, so all hosts in one
// /64 share a key.
std::string AddressKey(const ip::address& address) {
  if (address.is_v4()) return address.to_string();
  const ip::address_v6 v6 = address.to_v6();
  // A mapped address must give the same key as its plain IPv4 form, not a /64 common to all mapped
  // addresses.
  if (v6.is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, v6).to_string();
  ip::address_v6::bytes_type bytes = v6.to_bytes();
  for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
  return ip::address_v6(bytes).to_string() + "/64";
}

std::optional<ip::address> ParseAddress(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Brackets come off only as a pair; with a port after the "]" they stay and parsing fails.
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  // Longer than any address text: not one, and not worth a copy.
  constexpr std::size_t kMaxAddressText = 64;
  if (text.empty() || text.size() > kMaxAddressText) return std::nullopt;
  boost::system::error_code ec;
  const ip::address a = ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  return a;
}

// For "a, b" this parses " b"; a trailing comma leaves empty text, hence nullopt.
std::optional<ip::address> LastForwardedAddress(std::string_view value) {
  const std::size_t comma = value.rfind(',');
  return ParseAddress(comma == std::string_view::npos ? value : value.substr(comma + 1));
}

bool ConnectionCounter::Acquire(const std::string& key, bool exempt) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The total cap binds exempt keys too.
  if (open_ >= total_) return false;
  std::size_t& mine = byKey_[key];
  if (!exempt && mine >= perAddress_) {
    // The lookup above inserts a zero count for a new key; erasing it keeps only keys with open
    // connections.
    if (mine == 0) byKey_.erase(key);
    return false;
  }
  ++mine;
  ++open_;
  return true;
}

void ConnectionCounter::Release(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = byKey_.find(key);
  // An unknown key changes nothing, so open_ stays the sum of the counts.
  if (it == byKey_.end()) return;
  if (--it->second == 0) byKey_.erase(it);
  --open_;
}

std::size_t ConnectionCounter::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

}  // namespace scores
