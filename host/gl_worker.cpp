// The OpenGL worker: its hidden window, its thread and its job queue. Each job leaves
// its results visible to the game's context by finishing its own commands (glFinish)
// before it reports them; the job decides that, the worker only runs it.
#include "host/gl_worker.h"

bool VoGlWorker::Start(GLFWwindow* window) {
  Stop();
  if (!window) return false;
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_FOCUSED, GLFW_FALSE);
  window_ = glfwCreateWindow(1, 1, "", nullptr, window);
  glfwDefaultWindowHints();
  if (!window_) return false;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void VoGlWorker::Stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  if (window_) glfwDestroyWindow(window_);
  window_ = nullptr;
}

bool VoGlWorker::Post(std::function<void()> job) {
  if (!window_ || !thread_.joinable()) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void VoGlWorker::Run() {
  glfwMakeContextCurrent(window_);
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (jobs_.empty()) break;  // stopping, and nothing is left to run
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
  glfwMakeContextCurrent(nullptr);
}
