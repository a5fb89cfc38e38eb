// Group commit for a store that writes through one connection (SQLite): submissions
// are gathered as they arrive, and one store thread writes everything gathered so far
// in one batch, then whatever arrived meanwhile. A busy server pays one transaction
// for many submissions and wakes one thread per batch, not one per submission; an
// idle one writes each submission at once. It does not decide what a submission is
// worth (the HTTP side decodes and validates it first) nor answer anyone itself.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "server/score_store.h"
#include "server/worker_pool.h"

namespace scores {

class SubmissionBatcher {
 public:
  // Called on the store thread with the outcome: stored or not, and the boards with it.
  using Done = std::function<void(bool ok, ScoreStore::Snapshot after)>;

  // `capacity` bounds the submissions gathered and not yet written.
  SubmissionBatcher(ScoreStore& store, WorkerPool& pool, std::size_t capacity);
  // Waits for a store thread still in the loop: a caller's answer may come before the
  // thread is done with this object. The pool must outlive this.
  ~SubmissionBatcher();
  SubmissionBatcher(const SubmissionBatcher&) = delete;
  SubmissionBatcher& operator=(const SubmissionBatcher&) = delete;

  // Gathers `s` for the next batch; false, with nothing kept, when `capacity` are
  // waiting already or the pool takes no more work.
  bool TryAdd(Submission s, std::int64_t nowMs, Done done);
  // TryAdd, then waits for the outcome, for callers that have a thread to spare (tests,
  // benchmarks): true when stored, with the boards in `after`.
  bool SubmitAndWait(const Submission& s, std::int64_t nowMs, ScoreStore::Snapshot* after);

 private:
  struct Item {
    Submission submission;
    std::int64_t nowMs;
    Done done;
  };
  // The store thread's loop: a batch of everything gathered, until nothing is left.
  void Drain();

  ScoreStore& store_;
  WorkerPool& pool_;
  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable drained_;  // signalled when the loop ends
  std::vector<Item> gathered_;
  bool draining_ = false;  // a store thread owns the loop
};

}  // namespace scores
