// The SQLite score store alone, without HTTP: N threads submit fresh players as fast
// as they can, once with group commit (through the server's batcher: what arrives
// during a write shares the next transaction, on one store thread) and once with one
// transaction per submission (each thread calls the store itself, one after the
// other), in alternating rounds so that a machine's changing load falls on both alike. Prints submissions a
// second and the 99th percentile of a submission's time per round, then the medians.
//
//   bench_store [SECONDS_PER_ROUND [THREADS [ROUNDS]]]   (default 3 16 4)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/sqlite_store.h"
#include "server/submission_batcher.h"
#include "server/worker_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double perSecond = 0;
  double p99Ms = 0;
};

Figures RunRound(bool groupCommit, double seconds, int threads, int round) {
  std::string pattern = (std::filesystem::temp_directory_path() / "bench-store-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  const std::string dir = pattern;
  Figures f;
  {
    std::string error;
    auto store = scores::SqliteStore::Open(dir + "/scores.db", &error);
    if (!store) {
      std::fprintf(stderr, "bench_store: %s\n", error.c_str());
      std::exit(1);
    }
    scores::WorkerPool pool(1, 256);
    scores::SubmissionBatcher batcher(*store, pool, 256);
    std::atomic<bool> stop{false};
    std::vector<std::vector<double>> times(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        for (int i = 0; !stop; ++i) {
          scores::Submission s;
          char identity[32];
          std::snprintf(identity, sizeof identity, "20240309%03d%06d", t, i % 1000000);
          s.identity = identity;
          s.name = "bench player ";
          s.game = scores::kGameNumber;
          s.scores[0] = {1 + (i * 7919 + t) % 100000, 1};
          s.scores[3 + t % 14] = {1 + i, 2};
          scores::ScoreStore::Snapshot after;
          const auto start = Clock::now();
          const bool ok = groupCommit ? batcher.SubmitAndWait(s, i, &after) : store->Submit(s, i, &after);
          if (!ok || !after) {
            std::fprintf(stderr, "bench_store: a submission failed: %s\n", store->LastError().c_str());
            std::exit(1);
          }
          times[static_cast<std::size_t>(t)].push_back(
              std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread& w : workers) w.join();
    std::vector<double> all;
    for (const auto& v : times) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    f.perSecond = static_cast<double>(all.size()) / seconds;
    f.p99Ms = all.empty() ? 0 : all[all.size() * 99 / 100];
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::printf("round %d  %-13s %9.0f submissions/s  p99 %6.2f ms\n", round, groupCommit ? "group commit" : "serialized",
              f.perSecond, f.p99Ms);
  std::fflush(stdout);
  return f;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 16;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 4;
  if (seconds <= 0 || threads < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: bench_store [SECONDS_PER_ROUND [THREADS [ROUNDS]]]\n");
    return 2;
  }
  std::printf("SQLite store, WAL, synchronous=NORMAL, %d threads, %.1f s per round\n", threads, seconds);
  std::vector<double> group, plain, groupP99, plainP99;
  for (int r = 1; r <= rounds; ++r) {
    // Alternating which goes first, too.
    for (bool g : {r % 2 == 1, r % 2 == 0}) {
      const Figures f = RunRound(g, seconds, threads, r);
      (g ? group : plain).push_back(f.perSecond);
      (g ? groupP99 : plainP99).push_back(f.p99Ms);
    }
  }
  const double g = Median(group), p = Median(plain);
  std::printf("median  group commit %.0f/s (p99 %.2f ms), serialized %.0f/s (p99 %.2f ms): serialized at %.1f %%\n", g,
              Median(groupP99), p, Median(plainP99), g > 0 ? 100.0 * p / g : 0.0);
  return 0;
}
