// The store's threads: SQLite and libpq calls block, so they run here, never on the
// I/O threads. A fixed number of threads and a bounded queue; a job that finds the
// queue full is refused at once, and the caller answers 503 instead of waiting.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace scores {

class WorkerPool {
 public:
  WorkerPool(int workers, std::size_t capacity);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `job`; false, with nothing queued, when the queue is full or the pool stops.
  bool TryPost(std::function<void()> job);
  // Runs what is queued, then joins the threads.
  void Shutdown();

 private:
  void Work();

  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace scores
