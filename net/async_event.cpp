// The asynchronous event registry and its poll, with the re-entrancy guard.
// Main thread only: workers never touch the registry.
#include "net/async_event.h"

#include "runtime/error.h"

// name                       type                               initial   meaning
gc_root<c_Stack3> vo_asyncevent__sources;               // empty      sources, polled in order added
gc_root<c_IAsyncEventSource> vo_asyncevent__current;    // null       being polled; the re-entrancy guard
int vo_asyncevent__index = -1;                          // -1         position of the source being polled

namespace {

c_Stack3* Sources() {
  if (!vo_asyncevent__sources) vo_asyncevent__sources = (new c_Stack3)->m_new();
  return vo_asyncevent__sources;
}

}  // namespace

void vo_asyncevent_Init() {
  vo_asyncevent__sources = (new c_Stack3)->m_new();
  vo_asyncevent__current = nullptr;
  vo_asyncevent__index = -1;
}

void vo_asyncevent_AddAsyncEventSource(c_IAsyncEventSource* source) {
  c_Stack3* sources = Sources();
  if (sources->p_Contains2(source)) voError("Async event source is already active");
  sources->p_Push(source);
}

void vo_asyncevent_RemoveAsyncEventSource(c_IAsyncEventSource* source) {
  c_Stack3* sources = Sources();
  const int length = sources->p_Length2();
  int at = 0;
  while (at < length && sources->p_Get(at) != source) ++at;
  if (at == length) return;
  for (int i = at; i + 1 < length; ++i) sources->m_data[i] = sources->m_data[i + 1];
  sources->p_Length(length - 1);
  // Everything behind the gap moved one place forward. A poll running at or behind
  // the gap steps back with it, so that its next step lands on the source that
  // followed the one it polled: none is skipped and none is polled twice.
  if (vo_asyncevent__index >= at) --vo_asyncevent__index;
}

int vo_asyncevent_UpdateAsyncEvents() {
  if (vo_asyncevent__current) return 0;
  c_Stack3* sources = Sources();
  // The position lives in the module, not here, so that a removal during the poll can
  // move it; the guard stays set for the whole poll, removals or not.
  for (vo_asyncevent__index = 0; vo_asyncevent__index < sources->p_Length2(); ++vo_asyncevent__index) {
    vo_asyncevent__current = sources->p_Get(vo_asyncevent__index);
    vo_asyncevent__current->p_UpdateAsyncEvents();
  }
  vo_asyncevent__current = nullptr;
  vo_asyncevent__index = -1;
  return 0;
}
