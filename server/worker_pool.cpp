// A bounded thread pool for the store calls.
#include "server/worker_pool.h"

namespace scores {

// Both arguments are raised to at least 1, so a pool made with 0 and 0 still has one thread and
// room for one job.
WorkerPool::WorkerPool(int workers, std::size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {
  for (int i = 0; i < (workers < 1 ? 1 : workers); ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() { Shutdown(); }

bool WorkerPool::TryPost(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only waiting jobs count: with one worker and capacity 1, one job can run while another
    // waits, and a third is refused.
    if (stopping_ || jobs_.size() >= capacity_) return false;
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
  return true;
}

void WorkerPool::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Lets the destructor follow an explicit Shutdown, whose threads are already joined and
    // cleared.
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
      if (jobs_.empty()) return;  // stopping, and everything queued has run
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Run with the mutex released, so other workers can take jobs and this one may itself call
    // TryPost.
    job();
  }
}

}  // namespace scores
