// Log lines and the journal check.
#include "server/log.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace scores {

bool StderrIsJournal() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (!stream || !*stream) return false;
  unsigned long long dev = 0, ino = 0;
  if (std::sscanf(stream, "%llu:%llu", &dev, &ino) != 2) return false;
  struct stat st {};
  if (::fstat(2, &st) != 0) return false;
  return static_cast<unsigned long long>(st.st_dev) == dev && static_cast<unsigned long long>(st.st_ino) == ino;
}

void WriteLogLine(std::FILE* log, bool timestamp, const std::string& text) {
  if (!log) return;
  if (!timestamp) {
    std::fprintf(log, "%s\n", text.c_str());
    return;
  }
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  std::fprintf(log, "%s.%03dZ %s\n", stamp, ms, text.c_str());
}

}  // namespace scores
