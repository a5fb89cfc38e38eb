// The asynchronous event registry and its poll, with the re-entrancy guard.
// Main thread only: workers never touch the registry.
#include "net/async_event.h"

#include "runtime/error.h"

// name                       type                               initial   meaning
gc_root<c_Stack3> vo_asyncevent__sources;               // empty      sources, polled in order added
gc_root<c_IAsyncEventSource> vo_asyncevent__current;    // null       being polled; the re-entrancy guard

namespace {

c_Stack3* Sources() {
  if (!vo_asyncevent__sources) vo_asyncevent__sources = (new c_Stack3)->m_new();
  return vo_asyncevent__sources;
}

}  // namespace

void vo_asyncevent_Init() {
  vo_asyncevent__sources = (new c_Stack3)->m_new();
  vo_asyncevent__current = nullptr;
}

void vo_asyncevent_AddAsyncEventSource(c_IAsyncEventSource* source) {
  c_Stack3* sources = Sources();
  if (sources->p_Contains2(source)) voError("Async event source is already active");
  sources->p_Push(source);
}

int vo_asyncevent_UpdateAsyncEvents() {
  if (vo_asyncevent__current) return 0;
  c_Stack3* sources = Sources();
  // A source that takes itself out during its poll clears the guard; the next source
  // has then moved into its position, so the index stays.
  int i = 0;
  while (i < sources->p_Length2()) {
    vo_asyncevent__current = sources->p_Get(i);
    vo_asyncevent__current->p_UpdateAsyncEvents();
    if (vo_asyncevent__current) ++i;
  }
  vo_asyncevent__current = nullptr;
  return 0;
}
