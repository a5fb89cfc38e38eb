// The SQLite store alone: answers that hold their own submission while another
// connection (another server process on the same file) commits, the operator's
// commands (backup, remove-player) beside a running server program, and write
// failures (a lock held too long, a read-only file, a full database) answered with
// 503 until their cause is gone.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "server_fixture.h"

namespace {

using namespace servertest;
using scores::Submission;

// A store with submitters that each rise on a board of their own, while a second
// store on the same file commits between their batches: the first store's cache goes
// stale again and again, and each answer must still lead with the submitter's score.
TEST(SqliteStoreTest, EveryAnswerHoldsItsOwnScoreWhileAnotherStoreCommits) {
  constexpr int kThreads = 14;  // each on a board of its own (types 3..16)
  constexpr int kEach = 200;    // submissions per thread
  constexpr int kIntruders = 4;  // threads committing through the other store
  constexpr int kMaxPauseUs = 200;
  ScratchDir dir;
  std::string error;
  auto store = scores::SqliteStore::Open(dir.path + "/scores.db", &error);
  auto other = scores::SqliteStore::Open(dir.path + "/scores.db", &error);
  ASSERT_TRUE(store && other) << error;

  std::atomic<bool> stop{false};
  std::atomic<int> otherCommits{0};
  std::vector<std::thread> intruders;
  for (int k = 0; k < kIntruders; ++k) {
    intruders.emplace_back([&, k] {
      for (int i = 1; !stop; ++i) {
        Submission s = Player("2024010100000000" + std::to_string(k), "intruder");
        s.scores[0] = {i, 1};
        if (other->Submit(s, i, nullptr)) ++otherCommits;
      }
    });
  }
  std::atomic<int> stale{0}, failed{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < kThreads; ++c) {
    threads.emplace_back([&, c] {
      char identity[18];
      std::snprintf(identity, sizeof identity, "2024030914%07d", c);
      const std::size_t own = 2 + static_cast<std::size_t>(c);
      for (int i = 1; i <= kEach; ++i) {
        Submission s = Player(identity, "rising " + std::to_string(c));
        s.scores[own] = {i, i};
        scores::ScoreStore::Snapshot after;
        if (!store->Submit(s, i, &after) || !after) {
          ++failed;
          continue;
        }
        const scores::Board& mine = (*after)[own];
        if (mine.top.empty() || mine.top[0].identity != identity || mine.top[0].score != i) ++stale;
        // A pause of its own after each answer, as real clients have: the submitters
        // then arrive out of step, and batches follow each other while the answers of
        // the previous one are still being read.
        std::this_thread::sleep_for(std::chrono::microseconds((c * 37 + i * 11) % kMaxPauseUs));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  stop = true;
  for (std::thread& t : intruders) t.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(stale, 0) << "of " << kThreads * kEach << " answers, with " << otherCommits << " commits of the other store";
  EXPECT_GT(otherCommits, 0);
}

}  // namespace
