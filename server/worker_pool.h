// The connection workers: a fixed number of threads and a bounded queue of accepted
// connections. When the queue is full the accepting thread waits for room, so excess
// clients wait in the kernel's listen queue instead of in our memory.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace scores {

class WorkerPool final : public httplib::TaskQueue {
 public:
  WorkerPool(int workers, std::size_t capacity);
  ~WorkerPool() override;
  void enqueue(std::function<void()> fn) override;
  // Runs what is queued, then joins the workers.
  void shutdown() override;

 private:
  void Work();

  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace scores
