// The server's one source of time, so that tests can run the rate limit and the
// submission times on a clock of their own.
#pragma once

#include <chrono>
#include <cstdint>

namespace scores {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the Unix epoch; never goes backwards for the rate limit's sake.
  virtual std::int64_t NowMs() = 0;
};

class SystemClock final : public Clock {
 public:
  std::int64_t NowMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

}  // namespace scores
