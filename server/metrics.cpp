// The text exposition: HELP and TYPE before each family, histogram buckets cumulative
// and ending with +Inf, then _sum and _count.
#include "server/metrics.h"

#include <cstdio>

namespace scores {

void Metrics::Request(Route route, int status, double seconds) {
  const std::size_t r = static_cast<std::size_t>(route);
  std::size_t s = kStatuses.size() - 1;  // the "other" slot
  for (std::size_t i = 0; i + 1 < kStatuses.size(); ++i) {
    if (kStatuses[i] == status) s = i;
  }
  requests_[r][s].fetch_add(1, std::memory_order_relaxed);
  Histogram& h = durations_[r];
  for (std::size_t b = 0; b < kDurationBuckets.size(); ++b) {
    if (seconds <= kDurationBuckets[b]) {
      h.buckets[b].fetch_add(1, std::memory_order_relaxed);
      break;
    }
  }
  h.count.fetch_add(1, std::memory_order_relaxed);
  h.sumMicroseconds.fetch_add(static_cast<std::uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

std::string Metrics::Render() const {
  std::string out;
  char line[256];
  auto counter = [&](const char* name, const char* help, std::uint64_t value) {
    std::snprintf(line, sizeof line, "# HELP %s %s\n# TYPE %s counter\n%s %llu\n", name, help, name, name,
                  static_cast<unsigned long long>(value));
    out += line;
  };

  out += "# HELP skarnel_scores_requests_total Requests answered, by route and status.\n"
         "# TYPE skarnel_scores_requests_total counter\n";
  for (std::size_t r = 0; r < kRoutes; ++r) {
    for (std::size_t s = 0; s < kStatuses.size(); ++s) {
      const std::uint64_t n = requests_[r][s].load(std::memory_order_relaxed);
      if (n == 0) continue;
      const std::string status = kStatuses[s] ? std::to_string(kStatuses[s]) : "other";
      std::snprintf(line, sizeof line, "skarnel_scores_requests_total{route=\"%.*s\",status=\"%s\"} %llu\n",
                    static_cast<int>(kRouteLabels[r].size()), kRouteLabels[r].data(), status.c_str(),
                    static_cast<unsigned long long>(n));
      out += line;
    }
  }

  out += "# HELP skarnel_scores_request_duration_seconds Time from a complete request head to its answer.\n"
         "# TYPE skarnel_scores_request_duration_seconds histogram\n";
  for (std::size_t r = 0; r < kRoutes; ++r) {
    const Histogram& h = durations_[r];
    const int rl = static_cast<int>(kRouteLabels[r].size());
    const char* rd = kRouteLabels[r].data();
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b < kDurationBuckets.size(); ++b) {
      cumulative += h.buckets[b].load(std::memory_order_relaxed);
      std::snprintf(line, sizeof line,
                    "skarnel_scores_request_duration_seconds_bucket{route=\"%.*s\",le=\"%g\"} %llu\n", rl, rd,
                    kDurationBuckets[b], static_cast<unsigned long long>(cumulative));
      out += line;
    }
    const std::uint64_t count = h.count.load(std::memory_order_relaxed);
    std::snprintf(line, sizeof line,
                  "skarnel_scores_request_duration_seconds_bucket{route=\"%.*s\",le=\"+Inf\"} %llu\n"
                  "skarnel_scores_request_duration_seconds_sum{route=\"%.*s\"} %.6f\n"
                  "skarnel_scores_request_duration_seconds_count{route=\"%.*s\"} %llu\n",
                  rl, rd, static_cast<unsigned long long>(count), rl, rd,
                  static_cast<double>(h.sumMicroseconds.load(std::memory_order_relaxed)) / 1e6, rl, rd,
                  static_cast<unsigned long long>(count));
    out += line;
  }

  counter("skarnel_scores_submissions_stored_total", "Submissions the store has kept.",
          stored_.load(std::memory_order_relaxed));
  counter("skarnel_scores_store_errors_total", "Store calls that failed.", storeErrors_.load(std::memory_order_relaxed));
  counter("skarnel_scores_rate_limited_total", "Submissions refused by the rate limit.",
          rateLimited_.load(std::memory_order_relaxed));
  std::snprintf(line, sizeof line,
                "# HELP skarnel_scores_open_connections Client connections open now.\n"
                "# TYPE skarnel_scores_open_connections gauge\nskarnel_scores_open_connections %lld\n",
                static_cast<long long>(open_.load(std::memory_order_relaxed)));
  out += line;
  return out;
}

}  // namespace scores
