// Token buckets by client address.
#include "server/rate_limit.h"

#include <algorithm>

namespace scores {

// Computes the level without storing it: at 30 per minute, a bucket with 2 tokens left for 4000 ms
// comes to 4.
double RateLimiter::Refill(const Bucket& b, std::int64_t now) const {
  const double elapsed = static_cast<double>(std::max<std::int64_t>(0, now - b.atMs));
  return std::min<double>(perMinute_, b.tokens + elapsed * perMinute_ / 60000.0);
}

// Needs mutex_ held. A full bucket equals a new address's, so erasing it loses nothing.
void RateLimiter::Forget(std::int64_t now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    if (Refill(it->second, now) >= perMinute_) {
      it = buckets_.erase(it);
    } else {
      ++it;
    }
  }
}

bool RateLimiter::Allow(const std::string& address) {
  if (perMinute_ <= 0) return true;
  const std::int64_t now = clock_.NowMs();
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buckets_.find(address);
  if (it == buckets_.end()) {
    if (buckets_.size() >= kMaxTrackedAddresses) Forget(now);
    if (buckets_.size() >= kMaxTrackedAddresses) return false;
    it = buckets_.emplace(address, Bucket{static_cast<double>(perMinute_), now}).first;
  }
  Bucket& b = it->second;
  b.tokens = Refill(b, now);
  // Never moves back: after a backward clock step, the same interval would otherwise be credited
  // twice.
  b.atMs = std::max(b.atMs, now);
  // A refusal takes no token and keeps the fraction refilled so far.
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

}  // namespace scores
