// The per-address limit on submissions: a token bucket per client address that holds
// up to `perMinute` submissions and refills at that rate. The table of addresses is
// bounded; when it is full, addresses whose buckets have refilled are forgotten, and a
// new address finds no room until some have.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/clock.h"

namespace scores {

inline constexpr std::size_t kMaxTrackedAddresses = 65536;

class RateLimiter {
 public:
  // perMinute 0 switches the limit off.
  RateLimiter(Clock& clock, int perMinute) : clock_(clock), perMinute_(perMinute) {}
  // True when `address` may submit now; takes one submission from its bucket.
  bool Allow(const std::string& address);

 private:
  struct Bucket {
    double tokens;
    std::int64_t atMs;
  };
  double Refill(const Bucket& b, std::int64_t now) const;
  void Forget(std::int64_t now);

  Clock& clock_;
  const int perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace scores
