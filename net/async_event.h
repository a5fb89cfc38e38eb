// The asynchronous event registry (module asyncevent): objects that deliver finished
// background work, polled once per update on the main thread. A source stays
// registered, and alive, until it takes itself out once it has nothing left to deliver.
#pragma once

#include "runtime/gc.h"
#include "runtime/stack.h"

// A source of completions, polled on the main thread.
class c_IAsyncEventSource : public gc_interface {
 public:
  virtual void p_UpdateAsyncEvents() = 0;
};

// The registry's stack of sources; p_Contains2 compares by identity.
using c_Stack3 = Stack<c_IAsyncEventSource*>;

// Module globals.
extern gc_root<c_Stack3> vo_asyncevent__sources;               // registered sources, in order added
extern gc_root<c_IAsyncEventSource> vo_asyncevent__current;    // source being polled; null outside a poll
extern int vo_asyncevent__index;                               // position being polled; -1 outside a poll

// Sets the module's globals (an empty registry, no poll running).
void vo_asyncevent_Init();
// Registers a source; registering the same object twice is the runtime error
// "Async event source is already active".
void vo_asyncevent_AddAsyncEventSource(c_IAsyncEventSource* source);
// Takes a source out; one that is not registered is ignored. Allowed at any time on
// the main thread, also from inside a poll (by the polled source or by a completion it
// delivers): the poll then goes on with the source that followed the one it polled.
void vo_asyncevent_RemoveAsyncEventSource(c_IAsyncEventSource* source);
// Polls every source in the order added. Returns at once when called from inside a
// poll (a completion that polls again), so completions never nest. Returns 0.
int vo_asyncevent_UpdateAsyncEvents();
