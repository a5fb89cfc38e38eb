// The incremental collector: allocation with lazy destruction of garbage and a cache of
// small blocks, queueing and scanning, the sweep, the collection step and the roots.
// Runs on the main thread only, except gc_ext_malloced.
#include "runtime/gc.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>  // poison cached blocks so stale pointers are caught
#define GC_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define GC_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define GC_POISON(p, n) ((void)(p), (void)(n))
#define GC_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// ---- collector state ---------------------------------------------------------------
// name                      initial  meaning
int gc_markbit = 1;          //       parity of unmarked objects; flips at every sweep
constinit gc_object gc_free_list{gc_head};      // garbage waiting to be destroyed, oldest first
constinit gc_object gc_marked_list{gc_head};    // reached and scanned this cycle
constinit gc_object gc_unmarked_list{gc_head};  // not yet reached; new objects at the tail
constinit gc_object gc_queued_list{gc_head};    // reached, not yet scanned

namespace {

int gc_new_bytes = 0;      // allocated since the last sweep
int gc_alloced_bytes = 0;  // on the unmarked, queued and marked lists
int gc_marked_bytes = 0;   // moved to the marked list this cycle
int gc_free_bytes = 0;     // on gc_free_list
std::atomic<int> gc_ext_new_bytes{0};  // native bytes since the last sweep (any thread)
void* gc_cache[kGcCacheChains];  // released small blocks by size / 8, linked through their first word
int64_t gc_sweep_count = 0;
int64_t gc_heap_blocks = 0;

// Storage handed out by gc_object_alloc whose constructor has not run yet. The
// constructor of gc_object finds its own entry here to learn its size; allocations
// nest when a constructor argument itself allocates.
struct Pending {
  void* block;
  int size;
};
constexpr int kMaxPending = 64;
Pending gc_pending[kMaxPending];
int gc_pending_count = 0;

// Size of the object whose destructor chain is running, for the operator delete that
// follows it; and whether it came from the free list (its bytes are counted there).
int gc_dying_size = 0;
bool gc_dying_was_garbage = false;

[[noreturn]] void gc_fatal(const char* what) {
  std::fprintf(stderr, "gc: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

inline void unlink(gc_object* o) {
  o->prev->next = o->next;
  o->next->prev = o->prev;
}

inline void append(gc_object& head, gc_object* o) {
  o->next = &head;
  o->prev = head.prev;
  head.prev->next = o;
  head.prev = o;
}

inline bool is_empty(const gc_object& head) { return head.next == &head; }

// Moves every object of `from`, in order, to the tail of `to`; `from` becomes empty.
void splice_all(gc_object& from, gc_object& to) {
  if (is_empty(from)) return;
  gc_object* first = from.next;
  gc_object* last = from.prev;
  first->prev = to.prev;
  to.prev->next = first;
  last->next = &to;
  to.prev = last;
  from.next = from.prev = &from;
}

void release_block(void* p, int size) {
  if (size <= kGcSmallBlockMax) {
    std::memcpy(p, &gc_cache[size / 8], sizeof(void*));
    gc_cache[size / 8] = p;
    GC_POISON(static_cast<char*>(p) + sizeof(void*), size - sizeof(void*));
  } else {
    std::free(p);
    --gc_heap_blocks;
  }
}

// Destroys garbage, oldest first, until at least `size` bytes of it are gone (or none
// is left).
void destroy_garbage(int size) {
  const int target = gc_free_bytes - size > 0 ? gc_free_bytes - size : 0;
  while (gc_free_bytes > target && !is_empty(gc_free_list)) {
    gc_object* o = gc_free_list.next;
    unlink(o);
    o->next = o->prev = nullptr;
    delete o;
  }
}

}  // namespace

// ---- gc_object -----------------------------------------------------------------------

gc_object::gc_object() {
  for (int i = gc_pending_count - 1; i >= 0; --i) {
    if (gc_pending[i].block != static_cast<void*>(this)) continue;
    const int size = gc_pending[i].size;
    gc_pending[i] = gc_pending[--gc_pending_count];
    flags = size | gc_markbit;
    append(gc_unmarked_list, this);
    gc_alloced_bytes += size;
    return;
  }
  // Not from the collector: a static or automatic object, never marked or freed.
  next = prev = nullptr;
  flags = kGcPermanent | kGcMarkParity;
}

gc_object::~gc_object() {
  if (gc_is_permanent()) return;
  gc_dying_size = gc_size();
  gc_dying_was_garbage = next == nullptr;
  if (next) {
    // Still on a list: a constructor threw, or someone deleted a live object.
    unlink(this);
    gc_alloced_bytes -= gc_dying_size;
    next = prev = nullptr;
  }
}

void gc_object::mark() {}

void* gc_object::operator new(std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX - 8)) gc_fatal("object too large");
  return gc_object_alloc(static_cast<int>(size));
}

void* gc_object::operator new(std::size_t size, std::size_t extra) {
  if (size + extra > static_cast<std::size_t>(INT_MAX - 8)) gc_fatal("object too large");
  return gc_object_alloc(static_cast<int>(size + extra));
}

void gc_object::operator delete(void* p) { gc_object_free(p); }
void gc_object::operator delete(void* p, std::size_t) { gc_object_free(p); }

// ---- allocation --------------------------------------------------------------------

void* gc_object_alloc(int size) {
  size = (size + 7) & ~7;
  gc_new_bytes += size;
  if (gc_free_bytes > 0) destroy_garbage(size);

  void* p;
  if (size <= kGcSmallBlockMax && gc_cache[size / 8]) {
    p = gc_cache[size / 8];
    GC_UNPOISON(p, size);
    std::memcpy(&gc_cache[size / 8], p, sizeof(void*));
  } else {
    p = std::malloc(static_cast<std::size_t>(size));
    if (!p) gc_fatal("out of memory");
    ++gc_heap_blocks;
  }
  if (gc_pending_count == kMaxPending) gc_fatal("too many nested allocations");
  gc_pending[gc_pending_count++] = {p, size};
  return p;
}

void gc_object_free(void* p) {
  for (int i = gc_pending_count - 1; i >= 0; --i) {
    if (gc_pending[i].block == p) {
      // Storage whose constructor never ran (an argument of the new-expression threw).
      const int size = gc_pending[i].size;
      gc_pending[i] = gc_pending[--gc_pending_count];
      release_block(p, size);
      return;
    }
  }
  const int size = gc_dying_size;
  if (gc_dying_was_garbage) gc_free_bytes -= size;
  release_block(p, size);
}

int gc_ext_malloced(int bytes) {
  gc_ext_new_bytes.fetch_add(bytes, std::memory_order_relaxed);
  return bytes;
}

// ---- marking -------------------------------------------------------------------------

void gc_mark_q_slow(gc_object* o) {
  o->flags ^= kGcMarkParity;
  unlink(o);
  append(gc_queued_list, o);
}

void gc_mark_now_slow(gc_object* o) {
  o->flags ^= kGcMarkParity;
  gc_marked_bytes += o->gc_size();
  unlink(o);
  append(gc_marked_list, o);
  o->mark();
}

void gc_mark_queued(int limit) {
  while (gc_marked_bytes < limit && !is_empty(gc_queued_list)) {
    gc_object* o = gc_queued_list.next;
    unlink(o);
    append(gc_marked_list, o);
    gc_marked_bytes += o->gc_size();
    o->mark();
  }
}

void gc_mark() { gc_root_base::mark_all(); }

void gc_sweep() {
  if (gc_alloced_bytes != gc_marked_bytes) {
    gc_free_bytes += gc_alloced_bytes - gc_marked_bytes;
    splice_all(gc_unmarked_list, gc_free_list);
  }
  splice_all(gc_marked_list, gc_unmarked_list);
  gc_alloced_bytes = gc_marked_bytes;
  gc_marked_bytes = 0;
  gc_markbit ^= 1;
  ++gc_sweep_count;
}

void gc_collect_full() {
  const int ext = gc_ext_new_bytes.load(std::memory_order_relaxed);
  gc_ext_new_bytes.fetch_sub(ext, std::memory_order_relaxed);
  gc_mark_queued(INT_MAX);
  gc_sweep();
  gc_mark();
  gc_new_bytes = 0;
}

void gc_collect() {
  const int ext = gc_ext_new_bytes.load(std::memory_order_relaxed);
  if (static_cast<int64_t>(gc_new_bytes) + ext > kGcSweepThreshold) {
    gc_collect_full();
    return;
  }
  // Target for all bytes marked this cycle: reaches gc_alloced_bytes as gc_new_bytes
  // reaches the threshold.
  const int64_t grown = static_cast<int64_t>(gc_alloced_bytes - gc_new_bytes) * gc_new_bytes / kGcSweepThreshold;
  gc_mark_queued(static_cast<int>(gc_new_bytes + grown));
}

void gc_destroy_garbage() { destroy_garbage(INT_MAX); }

void gc_init1() {
  // The heads are constant-initialised as empty lists, and globals built during static
  // initialisation may already sit on them; only a head never set up is reset.
  for (gc_object* head : {&gc_free_list, &gc_marked_list, &gc_unmarked_list, &gc_queued_list}) {
    if (!head->next) head->next = head->prev = head;
  }
}

void gc_init2() { gc_mark(); }

gc_counters gc_stats() {
  return {gc_new_bytes,  gc_alloced_bytes, gc_marked_bytes, gc_free_bytes,
          gc_ext_new_bytes.load(std::memory_order_relaxed), gc_sweep_count, gc_heap_blocks};
}

gc_object* gc_find_live(uintptr_t addr) {
  for (gc_object* head : {&gc_unmarked_list, &gc_queued_list, &gc_marked_list}) {
    for (gc_object* o = head->next; o != head; o = o->next) {
      if (reinterpret_cast<uintptr_t>(o) == addr) return o;
    }
  }
  return nullptr;
}

[[noreturn]] void gc_array_too_large(long long bytes) {
  std::fprintf(stderr, "gc: array of %lld bytes is too large\n", bytes);
  std::fflush(stderr);
  std::abort();
}

// ---- roots -------------------------------------------------------------------------

namespace {
constinit gc_root_base gc_roots{gc_head};  // sentinel of the registered roots
int gc_root_count = 0;
}  // namespace

gc_root_base::gc_root_base(mark_fn fn) : mark_(fn) {
  root_next_ = &gc_roots;
  root_prev_ = gc_roots.root_prev_;
  gc_roots.root_prev_->root_next_ = this;
  gc_roots.root_prev_ = this;
  ++gc_root_count;
}

gc_root_base::~gc_root_base() {
  if (!mark_) return;  // the sentinel
  root_prev_->root_next_ = root_next_;
  root_next_->root_prev_ = root_prev_;
  --gc_root_count;
}

void gc_root_base::mark_all() {
  for (gc_root_base* r = gc_roots.root_next_; r != &gc_roots; r = r->root_next_) r->mark_(r);
}

int gc_root_base::count() { return gc_root_count; }
