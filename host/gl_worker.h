// OpenGL work away from the main thread: a hidden window whose context shares its
// textures with the game window's, current on one worker thread that runs posted jobs
// in order. Creating a large texture costs the software rasteriser many milliseconds
// (it clears the new storage), which would otherwise fall into one update.
#pragma once

#include <GLFW/glfw3.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class VoGlWorker {
 public:
  VoGlWorker() = default;
  ~VoGlWorker() { Stop(); }
  VoGlWorker(const VoGlWorker&) = delete;
  VoGlWorker& operator=(const VoGlWorker&) = delete;

  // Main thread, right after `window` is created: makes the hidden sharing window (the
  // main thread's current context is left as it was). False when it cannot be made.
  bool Start(GLFWwindow* window);
  // Main thread, before the shared window goes: runs every job already posted, then
  // ends the thread and destroys the hidden window.
  void Stop();
  // Queues `job` for the worker thread; false when there is no worker context.
  bool Post(std::function<void()> job);

 private:
  void Run();

  GLFWwindow* window_ = nullptr;  // hidden, sharing the game window's objects
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
};
