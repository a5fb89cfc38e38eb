// The server's counters, read as the Prometheus text format (version 0.0.4) at
// /metrics. Fixed tables of routes, statuses and histogram buckets, so that counting a
// request is a few atomic additions and never allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace scores {

enum class Route { kSubmit, kPage, kJson, kHealth, kMetrics, kOther };
inline constexpr std::array<std::string_view, 6> kRouteLabels = {"/Scores.php", "/",        "/scores.json",
                                                                 "/healthz",    "/metrics", "other"};
// Every status the server answers with; the last slot (0) counts any other, as
// status="other".
inline constexpr std::array<int, 13> kStatuses = {200, 400, 403, 404, 405, 408, 414, 429, 431, 500, 503, 505, 0};
// Upper bounds of the request duration histogram, in seconds.
inline constexpr std::array<double, 13> kDurationBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                            0.1,    0.25,  0.5,    1.0,   2.5,   5.0};

class Metrics {
 public:
  void Request(Route route, int status, double seconds);
  void SubmissionStored() { stored_.fetch_add(1, std::memory_order_relaxed); }
  void StoreError() { storeErrors_.fetch_add(1, std::memory_order_relaxed); }
  void RateLimited() { rateLimited_.fetch_add(1, std::memory_order_relaxed); }
  void ConnectionOpened() { open_.fetch_add(1, std::memory_order_relaxed); }
  void ConnectionClosed() { open_.fetch_sub(1, std::memory_order_relaxed); }
  std::string Render() const;

 private:
  static constexpr std::size_t kRoutes = kRouteLabels.size();
  struct Histogram {
    std::array<std::atomic<std::uint64_t>, kDurationBuckets.size()> buckets{};  // not cumulative
    std::atomic<std::uint64_t> count{0};
    std::atomic<std::uint64_t> sumMicroseconds{0};
  };
  std::array<std::array<std::atomic<std::uint64_t>, kStatuses.size()>, kRoutes> requests_{};
  std::array<Histogram, kRoutes> durations_{};
  std::atomic<std::uint64_t> stored_{0}, storeErrors_{0}, rateLimited_{0};
  std::atomic<std::int64_t> open_{0};
};

}  // namespace scores
