// Collector benchmarks: allocation through the collector against plain new/delete, and
// the pause of one collection step over a 64 MiB live graph while every event
// allocates 64 KiB, with a full Boehm collection of the same graph as the peer.
#include <benchmark/benchmark.h>
#include <gc.h>  // Boehm's collector, the peer of the pause benchmark

#include <algorithm>
#include <chrono>
#include <vector>

#include "runtime/array.h"
#include "runtime/gc.h"
#include "runtime/object.h"

namespace {

constexpr int kAllocsPerEvent = 1000;  // allocation benchmarks run a step every so often

template <int N>
class GcBlob : public Object {
  char m_pad[N - sizeof(Object)];
};
template <int N>
struct PlainBlob {
  virtual ~PlainBlob() = default;
  char pad[N - sizeof(void*)];
};

// Objects of 32 to 56 bytes (a collected object has at least its 32-byte header).
void BM_GcAllocSmall(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    gc_object* p;
    switch (n & 3) {
      case 0: p = new GcBlob<32>(); break;
      case 1: p = new GcBlob<40>(); break;
      case 2: p = new GcBlob<48>(); break;
      default: p = new GcBlob<56>(); break;
    }
    benchmark::DoNotOptimize(p);
    if (++n == kAllocsPerEvent) {
      n = 0;
      gc_collect();
    }
  }
}
BENCHMARK(BM_GcAllocSmall);

void BM_NewDeleteSmall(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    switch (n++ & 3) {
      case 0: { auto* p = new PlainBlob<32>(); benchmark::DoNotOptimize(p); delete p; break; }
      case 1: { auto* p = new PlainBlob<40>(); benchmark::DoNotOptimize(p); delete p; break; }
      case 2: { auto* p = new PlainBlob<48>(); benchmark::DoNotOptimize(p); delete p; break; }
      default: { auto* p = new PlainBlob<56>(); benchmark::DoNotOptimize(p); delete p; break; }
    }
  }
}
BENCHMARK(BM_NewDeleteSmall);

// Sizes 64, 128, ... 4096 bytes in turn.
constexpr int kLargeSizes[] = {64, 128, 256, 512, 1024, 2048, 4096};

void BM_GcAllocLarge(benchmark::State& state) {
  const int header = static_cast<int>(sizeof(Array<char>::Rep));
  int n = 0, k = 0;
  for (auto _ : state) {
    Array<char> a(kLargeSizes[k] - header);
    benchmark::DoNotOptimize(a.GetRep());
    k = k == 6 ? 0 : k + 1;
    if (++n == kAllocsPerEvent) {
      n = 0;
      gc_collect();
    }
  }
}
BENCHMARK(BM_GcAllocLarge);

void BM_NewDeleteLarge(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    char* p = new char[static_cast<size_t>(kLargeSizes[k])];
    benchmark::DoNotOptimize(p);
    delete[] p;
    k = k == 6 ? 0 : k + 1;
  }
}
BENCHMARK(BM_NewDeleteLarge);

// ---- pause of a collection step ------------------------------------------------------

constexpr int kNodeBytes = 256;
constexpr int kLiveBytes = 64 * 1024 * 1024;
constexpr int kNodes = kLiveBytes / kNodeBytes;
constexpr int kEventBytes = 64 * 1024;
constexpr int kGarbageBytes = 1024;  // the event's allocation, in 1 KiB arrays

class GraphNode : public Object {
 public:
  gc_ref<GraphNode> m_kids[4];
  char m_pad[kNodeBytes - sizeof(Object) - 4 * sizeof(gc_ref<GraphNode>)];
  void mark() override {
    Object::mark();
    gc_mark_fields(m_kids[0], m_kids[1], m_kids[2], m_kids[3]);
  }
};
static_assert(sizeof(GraphNode) == kNodeBytes);

gc_root<GraphNode> graph_root;

// A tree of kNodes nodes, four children each, in breadth-first order.
void build_graph() {
  std::vector<GraphNode*> nodes(kNodes);
  for (int i = 0; i < kNodes; ++i) nodes[static_cast<size_t>(i)] = new GraphNode();
  for (int i = 0; i < kNodes; ++i) {
    for (int c = 0; c < 4; ++c) {
      const int kid = 4 * i + 1 + c;
      if (kid < kNodes) nodes[static_cast<size_t>(i)]->m_kids[c] = nodes[static_cast<size_t>(kid)];
    }
  }
  graph_root = nodes[0];
}

void report(benchmark::State& state, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["max_us"] = us.back();
}

// One event = 64 KiB of allocation that becomes garbage, then the collection step the
// host runs after it. Only the step is timed.
void BM_GcStepPause(benchmark::State& state) {
  if (!graph_root) build_graph();
  gc_collect_full();
  gc_collect_full();
  gc_destroy_garbage();
  const int64_t sweeps = gc_stats().sweeps;
  std::vector<double> us;
  for (auto _ : state) {
    for (int b = 0; b < kEventBytes; b += kGarbageBytes) {
      Array<char> garbage(kGarbageBytes - static_cast<int>(sizeof(Array<char>::Rep)));
      benchmark::DoNotOptimize(garbage.GetRep());
    }
    const auto t0 = std::chrono::steady_clock::now();
    gc_collect();
    const auto t1 = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    us.push_back(s * 1e6);
  }
  report(state, us);
  state.counters["sweeps"] = static_cast<double>(gc_stats().sweeps - sweeps);
  state.counters["live_MiB"] = gc_stats().alloced_bytes / 1048576.0;
}
// 1024 events: eight full cycles of 128 events each.
BENCHMARK(BM_GcStepPause)->Iterations(1024)->UseManualTime()->Unit(benchmark::kMicrosecond);

struct BoehmNode {
  BoehmNode* kids[4];
  char pad[kNodeBytes - 4 * sizeof(BoehmNode*)];
};

BoehmNode* boehm_root;

// The same graph under Boehm's collector; each iteration is one full collection.
void BM_BoehmFullCollect(benchmark::State& state) {
  if (!boehm_root) {
    // Each node is linked into the tree as soon as it exists: the vector lives in the
    // malloc heap, which Boehm's collector does not scan.
    std::vector<BoehmNode*> nodes(kNodes);
    boehm_root = nodes[0] = static_cast<BoehmNode*>(GC_MALLOC(sizeof(BoehmNode)));
    for (int i = 1; i < kNodes; ++i) {
      BoehmNode* n = static_cast<BoehmNode*>(GC_MALLOC(sizeof(BoehmNode)));
      nodes[static_cast<size_t>((i - 1) / 4)]->kids[(i - 1) % 4] = n;
      nodes[static_cast<size_t>(i)] = n;
    }
  }
  std::vector<double> us;
  for (auto _ : state) {
    for (int b = 0; b < kEventBytes; b += kGarbageBytes) benchmark::DoNotOptimize(GC_MALLOC_ATOMIC(kGarbageBytes));
    const auto t0 = std::chrono::steady_clock::now();
    GC_gcollect();
    const auto t1 = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    us.push_back(s * 1e6);
  }
  report(state, us);
  state.counters["heap_MiB"] = static_cast<double>(GC_get_heap_size()) / 1048576.0;
}
BENCHMARK(BM_BoehmFullCollect)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  GC_INIT();
  gc_init1();
  gc_init2();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
