// Arrays, stacks, the red-black map, the random generator, the math helpers and the
// saturating float-to-int conversion.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "runtime/array.h"
#include "runtime/map.h"
#include "runtime/convert.h"
#include "runtime/math.h"
#include "runtime/random.h"
#include "runtime/stack.h"

namespace {

class Item : public Object {
 public:
  int m_id = 0;
  Item* m_new(int id) {
    m_id = id;
    return this;
  }
};

class Iface : public gc_interface {};
class ItemWithIface : public Object, public Iface {};

TEST(Arrays, ZeroValuesSharedEmptyAndCopies) {
  Array<int> ints(3);
  Array<float> floats(2);
  Array<bool> bools(2);
  Array<String> strings(2);
  Array<Item*> items(2);
  EXPECT_EQ(ints[2], 0);
  EXPECT_EQ(floats[1], 0.0f);
  EXPECT_FALSE(bools[1]);
  EXPECT_EQ(strings[1].GetRep(), &String::nullRep);
  EXPECT_EQ(items[1], nullptr);
  EXPECT_EQ(Array<int>(0).GetRep(), Array<int>().GetRep());
  EXPECT_EQ(Array<int>(-4).GetRep(), &Array<int>::Rep::empty);
  EXPECT_EQ(ints.Resize(0).GetRep(), &Array<int>::Rep::empty);

  Array<int> alias = ints;  // shares the elements
  alias[0] = 7;
  EXPECT_EQ(ints[0], 7);
  Array<int> copy = ints.Slice();
  copy[0] = 8;
  EXPECT_EQ(ints[0], 7);

  Array<int> grown = ints.Resize(5);
  EXPECT_EQ(grown.Length(), 5);
  EXPECT_EQ(grown[0], 7);
  EXPECT_EQ(grown[4], 0);
  EXPECT_EQ(ints.Resize(1).Length(), 1);
}

TEST(Arrays, StringElementsAreCountedAndReleased) {
  String text("counted");
  {
    Array<String> a(2);
    a[0] = text;
    a[1] = text;
    Array<String> b = a.Slice();
    EXPECT_EQ(text.GetRep()->refs, 5);
    EXPECT_EQ(b[1], text);
  }
  gc_collect_full();  // both arrays unreachable: destroyed by the next sweeps
  gc_collect_full();
  gc_destroy_garbage();
  EXPECT_EQ(text.GetRep()->refs, 1);
}

TEST(Arrays, MarkReachesObjectAndInterfaceElements) {
  gc_root<Array<Item*>> items(Array<Item*>(2));
  gc_root<Array<Iface*>> ifaces(Array<Iface*>(1));
  items[1] = (new Item())->m_new(5);
  ItemWithIface* both = new ItemWithIface();
  ifaces[0] = both;
  for (int i = 0; i < 3; ++i) gc_collect_full();
  gc_destroy_garbage();
  EXPECT_EQ(items[1]->m_id, 5);
  EXPECT_EQ(gc_find_live(reinterpret_cast<uintptr_t>(static_cast<gc_object*>(both))), both);
}

// Pages of [p, p + bytes) the kernel holds in memory.
int ResidentPages(void* p, size_t bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in(bytes / page);
  if (mincore(p, bytes, in.data()) != 0) return -1;
  int n = 0;
  for (unsigned char c : in) n += c & 1;
  return n;
}

// Cleared blocks read zero from the first byte to the last, the bytes around them stay,
// and a large block's whole pages leave memory instead of being written.
TEST(Arrays, ZeroFillClearsExactlyAndReleasesWholePages) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t blockBytes = 8 * kZeroFillPagesFrom;
  void* block = mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  unsigned char* bytes = static_cast<unsigned char*>(block);
  for (size_t length : {size_t{100}, kZeroFillPagesFrom - 1, kZeroFillPagesFrom, 4 * kZeroFillPagesFrom + 3}) {
    SCOPED_TRACE(length);
    std::memset(bytes, 0xab, blockBytes);
    const size_t from = 37;  // neither end on a page boundary
    vo_ZeroFill(bytes + from, length);
    size_t wrong = 0;
    for (size_t i = 0; i < from + length + 64; ++i) wrong += bytes[i] != (i >= from && i < from + length ? 0 : 0xab);
    EXPECT_EQ(wrong, 0u);
  }
  // Every whole page inside a fill is given back: none is resident afterwards, while the
  // written page before it is.
  std::memset(bytes, 0xab, blockBytes);
  vo_ZeroFill(bytes + page, 4 * kZeroFillPagesFrom);
  EXPECT_EQ(ResidentPages(bytes + page, 4 * kZeroFillPagesFrom), 0);
  EXPECT_EQ(ResidentPages(bytes, page), 1);

  // An array's clear goes the same way: a big number array cleared is all zero.
  Array<float> a(static_cast<int>(kZeroFillPagesFrom));
  for (float& v : a) v = 2.5f;
  ClearElements(a, a.Length() - 1);
  EXPECT_EQ(a[0], 0.0f);
  EXPECT_EQ(a[a.Length() - 2], 0.0f);
  EXPECT_EQ(a[a.Length() - 1], 2.5f);
  munmap(block, blockBytes);
}

TEST(Stacks, GrowthLengthAndClear) {
  c_Stack2* s = (new c_Stack2())->m_new();
  EXPECT_EQ(s->m_data.Length(), 0);
  EXPECT_EQ(s->p_ToArray().GetRep(), &Array<String>::Rep::empty);
  std::vector<int> capacities;
  for (int i = 0; i < 11; ++i) {
    s->p_Push4(String(i));
    capacities.push_back(s->m_data.Length());
  }
  EXPECT_EQ(capacities.front(), 10);
  EXPECT_EQ(capacities.back(), 30) << "10 full: grows to 10 * 2 + 10";
  EXPECT_EQ(s->p_Get(10).ToInt(), 10);

  String last = s->m_data[10];  // pushed after the last resize: held by one array only
  s->p_Length(8);
  EXPECT_EQ(last.GetRep()->refs, 1) << "the dropped slot released its string";
  s->p_Length(5);
  EXPECT_EQ(s->p_Length2(), 5);
  for (int i = 5; i < 8; ++i) EXPECT_EQ(s->m_data[i].GetRep(), &String::nullRep) << i;

  c_Stack2* t = (new c_Stack2())->m_new2(Array<String>(8));  // length 8, capacity 8
  t->p_Push4("x");  // length 9, capacity 8 * 2 + 10 = 26
  t->p_Length(8);
  t->p_Length(40);  // past the capacity: max(8 * 2 + 10, 40)
  EXPECT_EQ(t->m_data.Length(), 40);
  EXPECT_EQ(t->p_Length2(), 40);
  t->p_Length(20);  // within the capacity: kept
  EXPECT_EQ(t->m_data.Length(), 40);

  t->p_Clear();
  EXPECT_EQ(t->p_Length2(), 0);
  EXPECT_EQ(t->m_data.Length(), 40);
  EXPECT_EQ(t->m_data[0].GetRep(), &String::nullRep);
}

TEST(Stacks, RangePushesCopiesJoinAndContains) {
  const Array<String> words{"a", "b", "c", "d"};
  c_StringStack* s = (new c_StringStack())->m_new2();
  s->p_Push5(words, 1, 2);
  s->p_Push5(words, 0, 0);
  s->p_Push6(words, 3);
  EXPECT_EQ(s->p_Join("-").ToUtf8(), "b-c-d");
  EXPECT_EQ(s->p_Join().ToUtf8(), "bcd");

  c_StringStack* copy = (new c_StringStack())->m_new(words);
  words[0] = "changed";
  EXPECT_EQ(copy->p_Get(0).ToUtf8(), "a") << "m_new copies the array";

  Stack<Iface*>* sources = (new Stack<Iface*>())->m_new();
  ItemWithIface* one = new ItemWithIface();
  ItemWithIface* other = new ItemWithIface();
  sources->p_Push(one);
  EXPECT_TRUE(sources->p_Contains2(one));
  EXPECT_FALSE(sources->p_Contains2(other));
  sources->p_Clear();
  EXPECT_FALSE(sources->p_Contains2(one));
  EXPECT_EQ(sources->m_data[0], Stack<Iface*>::m_NIL);
}

using Tree = IntMap<Item*>;

// The tree as text: (left key right) with r/b colours, "." for an empty child; checks
// every parent link on the way.
std::string shape(MapNode<Item*>* n, MapNode<Item*>* parent = nullptr) {
  if (!n) return ".";
  EXPECT_EQ(n->m_parent.get(), parent) << "parent link of " << n->m_key;
  std::string out = "(";
  out += shape(n->m_left, n);
  out += ' ';
  out += std::to_string(n->m_key);
  out += n->m_color == kMapRed ? "r " : "b ";
  out += shape(n->m_right, n);
  out += ")";
  return out;
}

TEST(Maps, RedBlackInsertionShapes) {
  struct Case {
    std::vector<int> keys;
    const char* want;
  };
  const Case cases[] = {
      {{1}, "(. 1r .)"},  // a lone root stays red until a fix-up runs
      {{1, 2, 3}, "((. 1r .) 2b (. 3r .))"},
      {{3, 2, 1}, "((. 1r .) 2b (. 3r .))"},
      {{1, 3, 2}, "((. 1r .) 2b (. 3r .))"},
      {{1, 2, 3, 4}, "((. 1b .) 2b (. 3b (. 4r .)))"},
      {{5, 1, 9, 3, 7, 2}, "(((. 1r .) 2b (. 3r .)) 5b ((. 7r .) 9b .))"},
  };
  for (const Case& c : cases) {
    Tree* map = (new Tree())->m_new();
    for (int k : c.keys) EXPECT_TRUE(map->p_Set(k, (new Item())->m_new(k)));
    EXPECT_EQ(shape(map->m_root), c.want);
  }
}

// Black height of the subtree, or -1 where a red-black rule or the key order breaks.
int blackHeight(MapNode<Item*>* n, int64_t low, int64_t high) {
  if (!n) return 1;
  if (n->m_key <= low || n->m_key >= high) return -1;
  if (n->m_color == kMapRed &&
      ((n->m_left && n->m_left->m_color == kMapRed) || (n->m_right && n->m_right->m_color == kMapRed))) {
    return -1;
  }
  const int left = blackHeight(n->m_left, low, n->m_key);
  const int right = blackHeight(n->m_right, n->m_key, high);
  if (left < 0 || left != right) return -1;
  return left + (n->m_color == kMapBlack ? 1 : 0);
}

// Both rotation directions and both sides of the fix-up run many times over orders that
// are ascending, descending, zig-zag and shuffled; the rules must hold after every insert.
TEST(Maps, RedBlackRulesHoldAfterEveryInsertion) {
  std::vector<std::vector<int>> orders(4);
  for (int k = 0; k < 300; ++k) {
    orders[0].push_back(k);
    orders[1].push_back(300 - k);
    orders[2].push_back(k % 2 ? k : 600 - k);
  }
  uint32_t seed = 12345;
  for (int k = 0; k < 300; ++k) {
    seed = seed * 1103515245u + 12345u;
    orders[3].push_back(static_cast<int>(seed >> 16) % 1000 - 500);
  }
  for (size_t o = 0; o < orders.size(); ++o) {
    Tree* map = (new Tree())->m_new();
    for (size_t i = 0; i < orders[o].size(); ++i) {
      const int k = orders[o][i];
      map->p_Set(k, nullptr);
      // A lone root stays red until the first fix-up.
      if (i > 0) {
        ASSERT_EQ(map->m_root->m_color, kMapBlack) << "order " << o << " key " << k;
      }
      ASSERT_GT(blackHeight(map->m_root, INT64_MIN, INT64_MAX), 0) << "order " << o << " key " << k;
    }
    shape(map->m_root);  // parent links
    for (int k : orders[o]) EXPECT_TRUE(map->p_Contains(k));
  }
}

TEST(Maps, ReplacingAKeyKeepsTheShapeAndLookupsFind) {
  Tree* map = (new Tree())->m_new();
  for (int k = 0; k < 50; ++k) map->p_Set(k * 7 % 50, (new Item())->m_new(k));
  const std::string before = shape(map->m_root);
  Item* replacement = (new Item())->m_new(-1);
  EXPECT_FALSE(map->p_Insert(21, replacement));
  EXPECT_EQ(shape(map->m_root), before);
  EXPECT_EQ(map->p_Get(21), replacement);
  EXPECT_TRUE(map->p_Contains(49));
  EXPECT_FALSE(map->p_Contains(50));
  EXPECT_EQ(map->p_FindNode(-3), nullptr);
  // Keys far apart still order correctly.
  EXPECT_TRUE(map->p_Set(INT32_MIN, nullptr));
  EXPECT_TRUE(map->p_Set(INT32_MAX, nullptr));
  EXPECT_TRUE(map->p_Contains(INT32_MIN));
  EXPECT_TRUE(map->p_Contains(INT32_MAX));
}

TEST(Maps, TreeSurvivesCollectionThroughItsRoot) {
  gc_root<Tree> map((new Tree())->m_new());
  for (int k = 0; k < 200; ++k) map->p_Set(k, (new Item())->m_new(k));
  for (int i = 0; i < 3; ++i) {
    gc_collect_full();
    gc_destroy_garbage();
    for (int k = 0; k < 200; k += 3) map->p_Set(k, (new Item())->m_new(-k));  // rotations and stores mid-cycle
  }
  for (int k = 0; k < 200; ++k) EXPECT_EQ(map->p_Get(k)->m_id, k % 3 == 0 ? -k : k) << k;
}

TEST(Random, FirstDrawsAfterSeed1234) {
  vo_random_Seed = kRandomInitialSeed;
  const float first = vo_random_Rnd();
  EXPECT_EQ(static_cast<uint32_t>(vo_random_Seed), 3067928073u);
  EXPECT_EQ(first, static_cast<float>(3067928073u >> 8) / 16777216.0f);
  // The scaled draws are the same formula on the same draw; whether the compiler fuses
  // the multiply and add may change the last bit, so they are compared within a few ulps.
  vo_random_Seed = kRandomInitialSeed;
  EXPECT_FLOAT_EQ(vo_random_Rnd2(10, 20), first * 10 + 10);
  vo_random_Seed = kRandomInitialSeed;
  EXPECT_FLOAT_EQ(vo_random_Rnd3(4), first * 4);
  vo_random_Seed = -1;  // wraps modulo 2^32 and stays in [0, 1)
  const float r = vo_random_Rnd();
  EXPECT_GE(r, 0.0f);
  EXPECT_LT(r, 1.0f);
}

TEST(Math, TableOfEdgeValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(vo_math_Max2(nan, 1), 1);
  EXPECT_TRUE(std::isnan(vo_math_Max2(1, nan)));
  EXPECT_EQ(vo_math_Max2(2, 1), 2);
  EXPECT_EQ(vo_math_Abs(-5), 5);
  EXPECT_EQ(vo_math_Abs(INT32_MIN), INT32_MIN);
  EXPECT_EQ(vo_math_Abs2(-0.5f), 0.5f);
  EXPECT_EQ(vo_math_Max(-3, -4), -3);
  EXPECT_NEAR(vo_math_Sin(30), 0.5f, 1e-6);
  EXPECT_NEAR(vo_math_Cos(180), -1.0f, 1e-6);
  EXPECT_NEAR(vo_math_ATan2(1, 1), 45.0f, 1e-4);
  EXPECT_EQ(D2R, static_cast<float>(M_PI / 180));
  EXPECT_EQ(R2D, static_cast<float>(180 / M_PI));
}

// Out-of-range values are ones a plain cast leaves undefined (and the sanitizer build
// flags); they come from game data and drawing rectangles, so they must saturate.
TEST(Math, TruncToIntTruncatesTowardZeroAndSaturates) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double in;
    int out;
  } cases[] = {
      {1.9, 1},
      {-1.9, -1},
      {-0.5, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {inf, INT32_MAX},
      {-inf, INT32_MIN},
      {4e9, INT32_MAX},
      {-4e9, INT32_MIN},
      {2147483647.0, INT32_MAX},
      {-2147483648.0, INT32_MIN},
      {2147483646.5, 2147483646},
      {static_cast<double>(2147483520.0f), 2147483520},  // the largest float below 2^31
      {static_cast<double>(2147483648.0f), INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(voTruncToInt(c.in), c.out) << c.in;
}

}  // namespace
