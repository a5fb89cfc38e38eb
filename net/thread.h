// Detached worker threads: VoThread runs Run__UNSAFE__ on an operating-system thread
// that is never joined; c_Thread is the application-level class to derive from.
// Results reach the main thread only through the polled event sources (async_event.h).
#pragma once

#include <atomic>

#include "runtime/object.h"
#include "runtime/string.h"

class VoThread : public Object {
 public:
  // Values of m_state.
  static constexpr int kNeverStarted = 0;
  static constexpr int kRunning = 1;
  static constexpr int kFinished = 2;

  // Written by the main thread in Start (to 1) and by the worker when its body ends
  // (to 2), so it is atomic: the worker publishes with release, readers acquire.
  std::atomic<int> m_state{kNeverStarted};
  // A result the body may leave for the main thread; null when started. Kept as an
  // atomic slot without the write barrier, because the worker may fill it: an object
  // stored from the worker must be reachable elsewhere until the main thread reads it.
  std::atomic<Object*> m_result{nullptr};

  // Does nothing while running; otherwise clears the result, marks the thread running
  // and starts a detached thread that runs the body and then marks it finished.
  // A thread that cannot be created prints "CreateThread failed!" and exits with -1.
  virtual void Start();
  virtual bool IsRunning();
  virtual Object* Result();
  // Main thread: stores through the write barrier.
  virtual void SetResult(Object* result);
  // The body. Must not allocate collected objects, change reference counts the main
  // thread can see, or touch data the main thread may use while it runs.
  virtual void Run__UNSAFE__();

  // Worker thread: stores without the barrier (see m_result).
  void SetResult__UNSAFE__(Object* result);

  // A private copy of text with freshly allocated storage (count 1), so a worker can
  // read it while the main thread goes on using the original. Call on the main thread.
  static String Strdup(const String& text);

  void mark() override;

 private:
  static void* Entry(void* self);
};

class c_Thread : public VoThread {
 public:
  c_Thread* m_new() { return this; }
};
