// The collector: lazy destruction of garbage, the write barrier, the sweep threshold,
// pacing of incremental marking, permanent objects and the small-block cache.
#include <gtest/gtest.h>

#include <climits>

#include "runtime/array.h"
#include "runtime/gc.h"
#include "runtime/object.h"

namespace {

constexpr int kSweepThreshold = 8 * 1024 * 1024;  // bytes allocated between full sweeps

int destroyed = 0;

// A collected object that counts its destruction and holds two kinds of reference: a
// barriered field and a raw pointer that its mark() still reports.
class Node : public Object {
 public:
  gc_ref<Node> m_child;
  Node* m_raw = nullptr;
  ~Node() override { ++destroyed; }
  void mark() override {
    Object::mark();
    gc_mark_fields(m_child);
    gc_mark_q(m_raw);
  }
};

// Reaches a known state: everything unreachable from the registered roots has been
// found by a sweep and destroyed; the roots are queued for the next cycle.
void settle() {
  gc_collect_full();
  gc_collect_full();
  gc_destroy_garbage();
  destroyed = 0;
}

bool on_list(const gc_object& head, const gc_object* o) {
  for (const gc_object* p = head.next; p != &head; p = p->next) {
    if (p == o) return true;
  }
  return false;
}

class Collector : public ::testing::Test {
 protected:
  void SetUp() override { settle(); }
};

TEST_F(Collector, UnreachableObjectIsDestroyedByLaterAllocationsOldestFirst) {
  for (int i = 0; i < 4; ++i) new Node();  // dropped at once, stored nowhere
  const int node = static_cast<int>(sizeof(Node));
  gc_collect_full();
  EXPECT_EQ(destroyed, 0) << "a sweep only lists garbage; allocation destroys it";
  EXPECT_EQ(gc_stats().free_bytes, 4 * node);

  new Node();  // destroys at least its own size of garbage: exactly one node
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(gc_stats().free_bytes, 3 * node);
  Array<char> big(2 * node + 1);  // asks for more than two nodes: the last three go
  EXPECT_EQ(destroyed, 4);
  EXPECT_EQ(gc_stats().free_bytes, 0);
}

TEST_F(Collector, BarrierKeepsObjectStoredIntoScannedObjectAlive) {
  gc_root<Node> root(new Node());
  gc_collect_full();  // the holder is queued as a root ...
  gc_mark_queued(INT_MAX);  // ... and scanned: it is on the marked list now
  ASSERT_TRUE(on_list(gc_marked_list, root.get()));

  root->m_child = new Node();  // barrier: queued although its holder is already scanned
  root->m_raw = new Node();    // no barrier: the collector never hears of it this cycle
  Node* kept = root->m_child;
  EXPECT_TRUE(on_list(gc_queued_list, kept));

  gc_collect_full();
  gc_destroy_garbage();
  EXPECT_EQ(destroyed, 1) << "only the object stored without the barrier is lost";
  EXPECT_NE(gc_find_live(reinterpret_cast<uintptr_t>(kept)), nullptr);
  root->m_raw = nullptr;

  // Once reached through its holder it survives every later cycle.
  for (int i = 0; i < 3; ++i) gc_collect_full();
  gc_destroy_garbage();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(root->m_child.get(), kept);
}

TEST_F(Collector, RootsAndArrayElementsKeepTheirObjects) {
  gc_root<Array<Node*>> slots(Array<Node*>(3));
  slots[1] = new Node();
  slots[1]->m_child = new Node();
  Node* grandchild = new Node();
  slots[1]->m_child->m_child = grandchild;
  for (int i = 0; i < 3; ++i) gc_collect_full();
  gc_destroy_garbage();
  EXPECT_EQ(destroyed, 0);

  slots[1] = nullptr;  // the whole chain becomes garbage
  gc_collect_full();
  gc_collect_full();
  gc_destroy_garbage();
  EXPECT_EQ(destroyed, 3);
}

TEST_F(Collector, SweepsExactlyOnceWhenAllocatedPlusNativeBytesPassThreshold) {
  const int64_t sweeps = gc_stats().sweeps;
  ASSERT_EQ(gc_stats().new_bytes, 0);
  Array<int> a(1000);  // collector bytes count toward the threshold ...
  const int held = gc_stats().new_bytes;
  ASSERT_GT(held, 4000);
  gc_ext_malloced(kSweepThreshold - held);  // ... together with reported native bytes
  gc_collect();
  EXPECT_EQ(gc_stats().sweeps, sweeps) << "exactly at the threshold: no sweep yet";

  gc_ext_malloced(1);
  gc_collect();
  EXPECT_EQ(gc_stats().sweeps, sweeps + 1);
  EXPECT_EQ(gc_stats().new_bytes, 0);
  EXPECT_EQ(gc_stats().ext_new_bytes, 0);
  gc_collect();
  EXPECT_EQ(gc_stats().sweeps, sweeps + 1);
}

TEST_F(Collector, IncrementalStepMarksUpToTheAllocationPacedLimit) {
  // A rooted chain of 4 KiB chunks: scanning one queues the next, so marking advances
  // one chunk at a time and stops at the first chunk that reaches the limit.
  class Chunk : public Object {
   public:
    gc_ref<Chunk> m_next;
    char m_pad[4096 - sizeof(gc_object) - sizeof(gc_ref<Chunk>)];
    void mark() override {
      Object::mark();
      gc_mark_fields(m_next);
    }
  };
  constexpr int kChunks = 1024;  // 4 MiB live
  gc_root<Chunk> head(new Chunk());
  Chunk* tail = head;
  for (int i = 1; i < kChunks; ++i) {
    tail->m_next = new Chunk();
    tail = tail->m_next;
  }
  settle();  // chain live, roots queued, nothing marked yet
  ASSERT_EQ(gc_stats().marked_bytes, 0);

  Array<char> allocated(1024 * 1024);  // 1 MiB allocated this cycle
  const gc_counters before = gc_stats();
  // (4 MiB live) x (1 MiB new) overflows 32 bits: the product must be taken in 64.
  const int64_t limit = before.new_bytes +
      static_cast<int64_t>(before.alloced_bytes - before.new_bytes) * before.new_bytes / kSweepThreshold;
  ASSERT_LT(limit, kChunks * 4096);
  gc_collect();
  const int marked = gc_stats().marked_bytes;
  EXPECT_GE(marked, limit);
  EXPECT_LT(marked, limit + 4096);
}

TEST_F(Collector, PermanentObjectsAndNullAreNeverQueuedMarkedOrFreed) {
  gc_root<Array<int>> root;
  gc_root<Node> holder(new Node());
  Array<int>::Rep* empty = Array<int>().GetRep();
  Object on_stack;  // not from the collector: permanent
  for (int i = 0; i < 3; ++i) {
    root = Array<int>();
    root = Array<int>(0);
    holder->m_child = nullptr;
    gc_mark_q(empty);
    gc_mark(empty);
    gc_mark_q(&gc_unmarked_list);
    gc_mark_q(&on_stack);
    gc_collect_full();
  }
  gc_destroy_garbage();
  EXPECT_EQ(empty->flags, kGcPermanent | kGcMarkParity);
  EXPECT_EQ(empty->next, nullptr);
  EXPECT_EQ(empty->length, 0);
  EXPECT_TRUE(on_stack.gc_is_permanent());
  EXPECT_EQ(on_stack.next, nullptr);
  for (const gc_object* head : {&gc_free_list, &gc_marked_list, &gc_unmarked_list, &gc_queued_list}) {
    EXPECT_EQ(head->flags, kGcPermanent);
    EXPECT_EQ(gc_find_live(reinterpret_cast<uintptr_t>(head)), nullptr);
  }
  EXPECT_EQ(destroyed, 0);

  // Queueing an object that is already queued changes nothing.
  Node* n = new Node();
  holder->m_child = n;
  const int flags = n->flags;
  gc_mark_q(n);
  EXPECT_EQ(n->flags, flags);
  EXPECT_TRUE(on_list(gc_queued_list, n));
}

TEST_F(Collector, SmallBlocksAreReusedBySizeAndLargeBlocksReturnToHeap) {
  // Array<bool>(n) is a header of sizeof(Array<bool>::Rep) bytes plus n bytes.
  const int header = static_cast<int>(sizeof(Array<bool>::Rep));
  void* small = Array<bool>(56 - header).GetRep();  // a 56-byte block
  const int64_t heap = gc_stats().heap_blocks;
  gc_collect_full();
  gc_destroy_garbage();
  EXPECT_EQ(gc_stats().heap_blocks, heap) << "a small block stays with the collector";
  void* reused = Array<bool>(49 - header).GetRep();  // 49 rounds up to 56
  EXPECT_EQ(reused, small);
  EXPECT_EQ(gc_stats().heap_blocks, heap);

  Array<bool>(64 - header);  // a 64-byte block: never cached, so always new
  EXPECT_EQ(gc_stats().heap_blocks, heap + 1);
  gc_collect_full();
  gc_collect_full();
  gc_destroy_garbage();
  EXPECT_EQ(gc_stats().heap_blocks, heap) << "64 bytes and more go back to the heap";
}

TEST_F(Collector, FindLiveKnowsOnlyCollectedObjectsOnTheLiveLists) {
  gc_root<Node> root(new Node());
  Node* garbage = new Node();
  const auto addr = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
  EXPECT_EQ(gc_find_live(addr(root.get())), root.get());
  EXPECT_EQ(gc_find_live(addr(garbage)), garbage);
  EXPECT_EQ(gc_find_live(addr(root.get()) + 8), nullptr);
  EXPECT_EQ(gc_find_live(0x1234), nullptr);
  gc_collect_full();
  EXPECT_EQ(gc_find_live(addr(garbage)), nullptr) << "on the free list: not live";
}

}  // namespace
