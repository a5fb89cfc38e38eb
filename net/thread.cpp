// Detached worker threads and the private string copies handed to them.
// Nothing here locks: the only shared words are the atomic state and result slots.
#include "net/thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>

void VoThread::Start() {
  if (m_state.load(std::memory_order_acquire) == kRunning) return;
  m_result.store(nullptr, std::memory_order_relaxed);
  m_state.store(kRunning, std::memory_order_relaxed);
  // Thread creation orders everything above before the body starts.
  pthread_t handle;
  if (pthread_create(&handle, nullptr, &VoThread::Entry, this) != 0) {
    std::fputs("CreateThread failed!\n", stdout);
    std::fflush(stdout);
    std::exit(-1);
  }
  pthread_detach(handle);
}

void* VoThread::Entry(void* self) {
  VoThread* thread = static_cast<VoThread*>(self);
  thread->Run__UNSAFE__();
  thread->m_state.store(kFinished, std::memory_order_release);
  return nullptr;
}

bool VoThread::IsRunning() { return m_state.load(std::memory_order_acquire) == kRunning; }

Object* VoThread::Result() { return m_result.load(std::memory_order_acquire); }

void VoThread::SetResult(Object* result) {
  gc_mark_q(result);
  m_result.store(result, std::memory_order_release);
}

void VoThread::SetResult__UNSAFE__(Object* result) { m_result.store(result, std::memory_order_release); }

void VoThread::Run__UNSAFE__() {}

String VoThread::Strdup(const String& text) {
  if (text.IsEmpty()) return String();
  return String(text.Data(), text.Length());
}

void VoThread::mark() {
  Object::mark();
  gc_mark_q(m_result.load(std::memory_order_acquire));
}
