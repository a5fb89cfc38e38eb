// Gathering submissions into batches for one store thread.
//
//   I/O threads:   TryAdd  TryAdd  TryAdd ........ TryAdd  TryAdd
//   store thread:  [batch 1: the first] [batch 2: the next three] [batch 3: ...]
//
// Only the TryAdd that finds no store thread at work posts one; the others only
// append, so under load submissions cost no thread wake-up of their own.
#include "server/submission_batcher.h"

#include <condition_variable>
#include <utility>

namespace scores {

SubmissionBatcher::SubmissionBatcher(ScoreStore& store, WorkerPool& pool, std::size_t capacity)
    : store_(store), pool_(pool), capacity_(capacity < 1 ? 1 : capacity) {}

SubmissionBatcher::~SubmissionBatcher() {
  std::unique_lock<std::mutex> lock(mutex_);
  drained_.wait(lock, [this] { return !draining_; });
}

bool SubmissionBatcher::TryAdd(Submission s, std::int64_t nowMs, Done done) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (gathered_.size() >= capacity_) return false;
  if (!draining_) {
    if (!pool_.TryPost([this] { Drain(); })) return false;
    draining_ = true;
  }
  gathered_.push_back(Item{std::move(s), nowMs, std::move(done)});
  return true;
}

bool SubmissionBatcher::SubmitAndWait(const Submission& s, std::int64_t nowMs, ScoreStore::Snapshot* after) {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false, ok = false;
  if (!TryAdd(s, nowMs, [&](bool stored, ScoreStore::Snapshot boards) {
        std::lock_guard<std::mutex> lock(mutex);
        ok = stored;
        if (after) *after = std::move(boards);
        done = true;
        answered.notify_one();
      })) {
    return false;
  }
  std::unique_lock<std::mutex> lock(mutex);
  answered.wait(lock, [&] { return done; });
  return ok;
}

void SubmissionBatcher::Drain() {
  std::vector<Item> batch;
  std::vector<ScoreStore::BatchEntry> entries;
  for (;;) {
    batch.clear();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (gathered_.empty()) {
        // Signalled under the lock: once it is let go, this object may be gone.
        draining_ = false;
        drained_.notify_all();
        return;
      }
      batch.swap(gathered_);
    }
    entries.assign(batch.size(), {});
    for (std::size_t i = 0; i < batch.size(); ++i) {
      entries[i].submission = &batch[i].submission;
      entries[i].nowMs = batch[i].nowMs;
    }
    store_.SubmitBatch(entries);
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(entries[i].ok, std::move(entries[i].after));
  }
}

}  // namespace scores
