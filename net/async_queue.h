// The per-socket operation queue: a lock-free single-producer, single-consumer ring of
// 256 operations. The main thread enqueues and completes; one worker thread executes.
// Operations are defined with the socket (net/socket.h); this file knows only their base.
#pragma once

#include <atomic>

#include "net/async_event.h"
#include "net/thread.h"
#include "runtime/array.h"

class c_Socket;

// One queued socket operation: executed on the worker, completed on the main thread.
class c_AsyncOp : public Object {
 public:
  virtual void p_Complete(c_Socket* source) = 0;
  virtual void p_Execute__UNSAFE__(c_Socket* source) = 0;
};

// Ring positions, all modulo kAsyncQueueSlots:
//
//   m_complete          m_run               m_put
//       |  executed,      |  waiting to       |  free ...
//       |  awaiting       |  execute          |
//       |  completion     |                   |
//
// The main thread writes a slot and then publishes m_put (release); the worker reads
// m_put (acquire) before the slot. The worker writes an operation's results and then
// publishes m_run (release); the main thread reads m_run (acquire) before the results.
// At most 255 operations may be waiting for completion at once.
inline constexpr int kAsyncQueueSlots = 256;

class c_AsyncQueue : public c_Thread, public c_IAsyncEventSource {
 public:
  gc_ref<c_Socket> m_source;     // passed to every operation
  Array<c_AsyncOp*> m_ops;       // the ring; slots keep their operation until reused
  std::atomic<int> m_put{0};     // next free slot (main thread)
  int m_complete = 0;            // next operation to complete (main thread)
  std::atomic<int> m_run{0};     // next operation to execute (worker)

  c_AsyncQueue* m_new(c_Socket* source);
  // Main thread. A full ring is the runtime error "AsyncQueue queue overflow!".
  void p_Enqueue(c_AsyncOp* op);
  // Main thread: restarts a worker that stopped with work left, then completes every
  // executed operation in enqueue order.
  void p_UpdateAsyncEvents() override;
  // Whether every enqueued operation has executed (the worker no longer uses them).
  bool p_Idle() const;
  // Whether every enqueued operation has also been completed and the worker has
  // stopped: nothing is left to deliver, and no thread touches the queue any more (the
  // worker writes its state after its last operation, so an idle ring is not enough
  // to let the queue go).
  bool p_Drained();

  void Run__UNSAFE__() override;
  void mark() override;
};
