// The operation ring: enqueue and completion on the main thread, execution on a
// detached worker that exits when it catches up and is started again for new work.
#include "net/async_queue.h"

#include "net/socket.h"
#include "runtime/error.h"

namespace {
int NextSlot(int i) { return (i + 1) % kAsyncQueueSlots; }
}  // namespace

c_AsyncQueue* c_AsyncQueue::m_new(c_Socket* source) {
  c_Thread::m_new();
  m_source = source;
  m_ops = Array<c_AsyncOp*>(kAsyncQueueSlots);
  return this;
}

void c_AsyncQueue::p_Enqueue(c_AsyncOp* op) {
  const int put = m_put.load(std::memory_order_relaxed);
  m_ops[put] = op;
  const int next = NextSlot(put);
  if (next == m_complete) voError("AsyncQueue queue overflow!");
  m_put.store(next, std::memory_order_release);
  // A worker that is just running out of work ignores this; the next poll restarts it.
  Start();
}

void c_AsyncQueue::Run__UNSAFE__() {
  int run = m_run.load(std::memory_order_relaxed);
  while (run != m_put.load(std::memory_order_acquire)) {
    c_AsyncOp* op = m_ops[run];
    op->p_Execute__UNSAFE__(m_source);
    run = NextSlot(run);
    m_run.store(run, std::memory_order_release);
  }
}

void c_AsyncQueue::p_UpdateAsyncEvents() {
  if (!p_Idle()) Start();
  while (m_complete != m_run.load(std::memory_order_acquire)) {
    c_AsyncOp* op = m_ops[m_complete];
    m_complete = NextSlot(m_complete);
    op->p_Complete(m_source);
  }
}

bool c_AsyncQueue::p_Idle() const {
  return m_run.load(std::memory_order_acquire) == m_put.load(std::memory_order_relaxed);
}

bool c_AsyncQueue::p_Drained() { return m_complete == m_put.load(std::memory_order_relaxed) && !IsRunning(); }

void c_AsyncQueue::mark() {
  c_Thread::mark();
  gc_mark_fields(m_source, m_ops);
}
