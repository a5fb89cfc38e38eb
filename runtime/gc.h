// The collector: the header of every collected object, the incremental mark-and-sweep
// collector paced by allocation, and the reference types that run the write barrier.
// Strings are not collected (see runtime/string.h); arrays live in runtime/array.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

template <class T> class Array;

// Collector tunables.
inline constexpr int kGcSweepThreshold = 8388608;  // bytes allocated between full sweeps (8 MiB)
inline constexpr int kGcSmallBlockMax = 56;        // blocks up to this size are cached, never freed
inline constexpr int kGcCacheChains = 8;           // gc_cache chains, indexed by size / 8

// Bits of gc_object::flags below the size.
inline constexpr int kGcMarkParity = 1;  // bit 0: mark parity
inline constexpr int kGcPermanent = 2;   // bit 1: never marked, moved or freed

struct gc_head_t {};       // tag: a list head (a static, non-collected object)
struct gc_permanent_t {};  // tag: a permanent object (e.g. a shared empty array)
inline constexpr gc_head_t gc_head{};
inline constexpr gc_permanent_t gc_permanent{};

// Base of everything the collector manages. Objects are created with `new` (the class
// operator new takes the storage from the collector) and are never deleted by program
// code: the collector destroys them once a sweep has found them unreachable.
class gc_object {
 public:
  gc_object* next;
  gc_object* prev;
  int flags;  // size in bits 3-31, permanent in bit 1, parity in bit 0

  // Links a collector-allocated object at the tail of gc_unmarked_list. An object that
  // was not allocated by the collector (a static or a stack object) becomes permanent.
  gc_object();
  constexpr explicit gc_object(gc_head_t) : next(this), prev(this), flags(kGcPermanent) {}
  constexpr explicit gc_object(gc_permanent_t)
      : next(nullptr), prev(nullptr), flags(kGcPermanent | kGcMarkParity) {}
  gc_object(const gc_object&) = delete;
  gc_object& operator=(const gc_object&) = delete;
  virtual ~gc_object();

  // Reports the objects this one references: call Base::mark(), then gc_mark_q on each
  // reference field (gc_mark_fields does the second part in one line).
  virtual void mark();

  int gc_size() const { return flags & ~7; }
  bool gc_is_permanent() const { return (flags & kGcPermanent) != 0; }

  static void* operator new(std::size_t size);
  // Variable-size objects (arrays): the class size plus `extra` trailing bytes.
  static void* operator new(std::size_t size, std::size_t extra);
  static void operator delete(void* p);
  static void operator delete(void* p, std::size_t extra);
  static void* operator new[](std::size_t) = delete;
  static void operator delete[](void*) = delete;
};

// Base of interface types. References of interface type reach their object through a
// run-time checked cast; a reference that does not convert is skipped by the collector.
class gc_interface {
 public:
  virtual ~gc_interface() = default;
};

// ---- collector state ---------------------------------------------------------------
// The list heads and the parity are the collector's; code outside runtime/gc.cpp only
// reads them. Byte counters are read through gc_stats().
extern int gc_markbit;  // current parity: an object is unmarked when (flags & 3) == gc_markbit
extern gc_object gc_free_list;      // garbage found by sweeps, destroyed by later allocations
extern gc_object gc_marked_list;    // marked and scanned (or being scanned) in this cycle
extern gc_object gc_unmarked_list;  // not yet reached in this cycle; new objects go here
extern gc_object gc_queued_list;    // reached but not yet scanned (grey)

struct gc_counters {
  int new_bytes;        // allocated since the last sweep
  int alloced_bytes;    // held by objects on the unmarked, queued and marked lists
  int marked_bytes;     // moved to the marked list in the current cycle
  int free_bytes;       // held by objects on gc_free_list
  int ext_new_bytes;    // native bytes reported since the last sweep
  int64_t sweeps;       // sweeps since start
  int64_t heap_blocks;  // blocks currently taken from the system heap
};
gc_counters gc_stats();

// ---- collector operations -----------------------------------------------------------
void* gc_object_alloc(int size);  // storage for a new object; its constructor links it
void gc_object_free(void* p);     // called only by deleting destructors
void gc_mark_q_slow(gc_object* obj);
void gc_mark_now_slow(gc_object* obj);
void gc_mark();                   // root marker: queue every registered global
void gc_mark_queued(int limit);   // scan queued objects until marked bytes reach limit
void gc_sweep();                  // end a cycle (the queue must be empty)
void gc_collect();                // one collection step, run by the host between events
int gc_ext_malloced(int bytes);   // report native memory; thread-safe; returns bytes
void gc_init1();                  // make the lists empty (before module globals are set)
void gc_init2();                  // queue the roots once (after module globals are set)

// Finish the current cycle now, whatever the threshold: scan, sweep, queue the roots.
// Used by tests and benchmarks to reach a known state.
void gc_collect_full();
// Destroy everything waiting on gc_free_list (normally done lazily by allocation).
void gc_destroy_garbage();
// The live collected object whose header is at `addr` (on the unmarked, queued or
// marked list), else null. Never dereferences `addr` itself.
gc_object* gc_find_live(uintptr_t addr);

// ---- the mark test and the barrier ------------------------------------------------
inline bool gc_is_unmarked(const gc_object* o) { return (o->flags & 3) == gc_markbit; }

// Queue an object: the write barrier and the way mark() reports a reference.
inline void gc_mark_q(gc_object* o) {
  if (o && gc_is_unmarked(o)) gc_mark_q_slow(o);
}
// Mark an object at once and scan it.
inline void gc_mark(gc_object* o) {
  if (o && gc_is_unmarked(o)) gc_mark_now_slow(o);
}

// The collected object behind a reference of class or interface type (null stays null,
// an interface that is not implemented by a collected object gives null).
template <class T>
inline gc_object* gc_as_object(T* p) {
  if constexpr (std::is_base_of_v<gc_object, T>) {
    return p;
  } else {
    static_assert(std::is_polymorphic_v<T>, "references must be to collected or interface types");
    return dynamic_cast<gc_object*>(p);
  }
}

template <class T>
inline void gc_mark_q(T* p) {
  gc_mark_q(gc_as_object(p));
}
template <class T>
inline void gc_mark(T* p) {
  gc_mark(gc_as_object(p));
}

// A reference field of class or interface type. Every store runs the write barrier,
// so fields cannot be written without it. Reads convert to T*.
template <class T>
class gc_ref {
 public:
  using element_type = T;
  constexpr gc_ref() noexcept = default;
  constexpr gc_ref(std::nullptr_t) noexcept {}
  gc_ref(T* p) : p_(p) { gc_mark_q(p); }
  gc_ref(const gc_ref& o) : p_(o.p_) { gc_mark_q(p_); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  gc_ref(const gc_ref<U>& o) : gc_ref(static_cast<T*>(o.get())) {}

  gc_ref& operator=(T* p) {
    gc_mark_q(p);
    p_ = p;
    return *this;
  }
  gc_ref& operator=(const gc_ref& o) { return *this = o.p_; }
  gc_ref& operator=(std::nullptr_t) {
    p_ = nullptr;
    return *this;
  }

  T* get() const { return p_; }
  operator T*() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }

 private:
  T* p_ = nullptr;
};

// Arrays are values that run the barrier themselves (runtime/array.h); gc_ref of an
// array type is the array type.
template <class E>
class gc_ref<Array<E>> : public Array<E> {
 public:
  using Array<E>::Array;
  using Array<E>::operator=;
  gc_ref() = default;
  gc_ref(const Array<E>& a) : Array<E>(a) {}
};

template <class T>
inline void gc_mark_q(const gc_ref<T>& r) {
  gc_mark_q(r.get());
}
template <class E>
inline void gc_mark_q(const gc_ref<Array<E>>& a) {
  gc_mark_q(static_cast<const Array<E>&>(a));  // found in runtime/array.h
}

// The storage type of a reference-holding slot: T* is kept as gc_ref<T>, everything
// else (numbers, String, Array<E>) as itself.
template <class T> struct gc_slot { using type = T; };
template <class T> struct gc_slot<T*> { using type = gc_ref<T>; };
template <class T> using gc_slot_t = typename gc_slot<T>::type;

// Queue every reference field given, in order: `gc_mark_fields(m_a, m_b, m_c);`
template <class... R>
inline void gc_mark_fields(const R&... refs) {
  (gc_mark_q(refs), ...);
}

// ---- roots --------------------------------------------------------------------------
// Every gc_root registers itself when it is constructed (at static initialisation for
// globals), so the root marker queues all of them without a hand-written list.
class gc_root_base {
 public:
  using mark_fn = void (*)(gc_root_base*);
  constexpr explicit gc_root_base(gc_head_t) : root_prev_(this), root_next_(this), mark_(nullptr) {}
  explicit gc_root_base(mark_fn fn);
  ~gc_root_base();
  gc_root_base(const gc_root_base&) = delete;
  gc_root_base& operator=(const gc_root_base&) = delete;

  static void mark_all();  // queue every registered root
  static int count();      // registered roots (diagnostics)

 private:
  gc_root_base* root_prev_;
  gc_root_base* root_next_;
  mark_fn mark_;
};

// A global holding a reference (of class, interface or array type). Use it for every
// module global and static member that holds one: `gc_root<c_App> vo_app__app;`,
// `gc_root<Array<float>> vo_kelp_plr;`. Assignment runs the barrier.
template <class T>
class gc_root : private gc_root_base, public gc_ref<T> {
  using slot = gc_ref<T>;
  static void mark_root(gc_root_base* b) { gc_mark_q(static_cast<const slot&>(*static_cast<gc_root*>(b))); }

 public:
  gc_root() : gc_root_base(&mark_root) {}
  template <class A>
  gc_root(A&& v) : gc_root_base(&mark_root), slot(std::forward<A>(v)) {}
  gc_root(const gc_root&) = delete;
  using slot::operator=;
  gc_root& operator=(const gc_root& o) {
    slot::operator=(static_cast<const slot&>(o));
    return *this;
  }
};
