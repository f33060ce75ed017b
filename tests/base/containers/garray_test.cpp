/*
 * Checks the growable array GArray: how its capacity grows, how odd indexes and counts are
 * treated, and what is left after removal, copying, sorting and failed allocations. Small helpers
 * build an array from a list and turn it back into a vector, so most tests compare whole contents.
 * One element type records its own construction and destruction by address, and a scope guard
 * makes allocations fail for the length of a block.
 */
#include "base/containers/GArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "base/text/GWideString.h"

namespace {

// The argument is the number of allocations that still succeed, so 0 makes the very next one fail.
// The destructor passes -1 to end the failures, and the tests close the block before they examine
// the array.
struct AllocationFailures {
  explicit AllocationFailures(int successes) { basetest::FailAllocationsAfter(successes); }
  ~AllocationFailures() { basetest::FailAllocationsAfter(-1); }
};

// Filling by Append gives these arrays a capacity of 256 however few values they hold; the failed
// allocation test relies on that.
GArray<int> Numbers(std::initializer_list<int> values) {
  GArray<int> a;
  for (int v : values) a.Append(v);
  return a;
}

// For an array without a buffer this is a null pointer plus 0, an empty range, so the vector comes
// out empty.
std::vector<int> Contents(const GArray<int>& a) { return std::vector<int>(a.Data(), a.Data() + a.Count()); }

TEST(GArray, GrowsTo256ThenDoubles) {
  GArray<int> a;
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_EQ(a.Append(7), 1);
  EXPECT_EQ(a.Capacity(), 256);
  // With the 7 already in, 255 more values fill all 256 slots without growing; the 257th element
  // then doubles the buffer to 512.
  for (int i = 1; i < 256; ++i) a.Append(i);
  EXPECT_EQ(a.Capacity(), 256);
  EXPECT_EQ(a.Add(256), 257);
  EXPECT_EQ(a.Capacity(), 512);
  EXPECT_EQ(*a.At(0), 7);
  EXPECT_EQ(*a.At(256), 256);
}

TEST(GArray, SetCapacityKeepsTheFirstElementsAndZeroMeans256) {
  GArray<int> a;
  for (int i = 0; i < 300; ++i) a.Append(i);
  // Zero asks for the default of 256, so the last 44 of the 300 elements are cut off.
  EXPECT_TRUE(a.SetCapacity(0));
  EXPECT_EQ(a.Capacity(), 256);
  EXPECT_EQ(a.Count(), 256);
  EXPECT_EQ(*a.At(255), 255);
  EXPECT_TRUE(a.SetCapacity(1000));
  EXPECT_EQ(a.Count(), 256);
  // A negative capacity is refused and the current one stays.
  EXPECT_FALSE(a.SetCapacity(-1));
  EXPECT_EQ(a.Capacity(), 1000);
}

TEST(GArray, InsertAtTheEndOrPastItAppends) {
  struct Case {
    int index;
    std::vector<int> expected;
  } cases[] = {
      {0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}}, {3, {1, 2, 3, 9}}, {7, {1, 2, 3, 9}}, {-1, {1, 2, 3, 9}}};
  for (const auto& c : cases) {
    GArray<int> a = Numbers({1, 2, 3});
    // A negative index counts as past the end: -1 gives 1, 2, 3, 9 just as 7 does.
    a.InsertAt(9, c.index);
    EXPECT_EQ(Contents(a), c.expected) << "index " << c.index;
  }
  GArray<int> empty;
  empty.InsertAt(4, 0);
  EXPECT_EQ(Contents(empty), std::vector<int>{4});
}

TEST(GArray, RemoveRangeCutsAtTheEnd) {
  struct Case {
    int index;
    int n;
    std::vector<int> expected;
  } cases[] = {
      {2, 10, {0, 1}},          {5, 1, {0, 1, 2, 3, 4}}, {1, 2, {0, 3, 4}},        {0, 5, {}},
      {-1, 1, {0, 1, 2, 3, 4}}, {1, 0, {0, 1, 2, 3, 4}}, {1, -2, {0, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    GArray<int> a = Numbers({0, 1, 2, 3, 4});
    // Index 2 with a count of 10 removes only the three elements that exist from there on. A start
    // outside the array, or a count of zero or less, removes nothing.
    a.RemoveRange(c.index, c.n);
    EXPECT_EQ(Contents(a), c.expected) << c.index << "," << c.n;
  }
}

TEST(GArray, IndexOfClampsTheLastIndex) {
  GArray<int> a = Numbers({5, 6, 5, 7});
  // The search starts at index 1, so it passes over the 5 at index 0 and finds the one at 2; the
  // limit of 100 is cut to the array's end.
  EXPECT_EQ(a.IndexOf(5, 1, 100), 2);
  EXPECT_EQ(a.IndexOf(7, 0, 2), -1);
  EXPECT_EQ(a.IndexOf(6, 2, 3), -1);
  EXPECT_EQ(a.Find(7), 3);
  EXPECT_EQ(GArray<int>().Find(0), -1);
  EXPECT_EQ(GArray<int>().IndexOf(0, 0, 10), -1);
}

TEST(GArray, PopOnEmptyGivesAZeroedElementNeverAStaleSlot) {
  int target = 1;
  GArray<int*> never;
  // Even an array that never had a buffer must return a pointer that can be read.
  ASSERT_NE(never.Pop(), nullptr);
  EXPECT_EQ(*never.Pop(), nullptr);

  GArray<int*> a;
  a.Append(&target);
  a.Append(&target);
  EXPECT_EQ(*a.Pop(), &target);
  a.Clear();
  // The slot held &target before Clear, so a null here shows that Pop does not hand out the old
  // slot.
  int** popped = a.Pop();
  EXPECT_EQ(*popped, nullptr);
  EXPECT_EQ(a.Count(), 0);
  *popped = &target;  // what a caller does with it cannot leak into the next one
  EXPECT_EQ(*a.Pop(), nullptr);

  GArray<GWideString> strings;
  strings.Append(GWideString("x"));
  strings.Clear();
  EXPECT_TRUE(strings.Pop()->IsEmpty());
}

TEST(GArray, CopiesAreDeepAndReuseALargeEnoughBuffer) {
  GArray<int> a = Numbers({1, 2, 3});
  GArray<int> b(a);
  EXPECT_NE(b.Data(), a.Data());
  EXPECT_EQ(Contents(b), Contents(a));
  // A copy is sized to the three elements, not to the 256 slots of its source.
  EXPECT_EQ(b.Capacity(), 3);

  GArray<int> big;
  big.SetCapacity(10);
  int* buffer = big.Data();
  big = a;
  // Ten slots are enough for three elements, so assignment keeps the buffer and its address.
  EXPECT_EQ(big.Data(), buffer);
  EXPECT_EQ(Contents(big), Contents(a));
  // Assigning an array without a buffer gives the target's buffer up too, instead of only setting
  // its count to 0.
  big = GArray<int>();
  EXPECT_EQ(big.Data(), nullptr);
  EXPECT_EQ(big.Capacity(), 0);
}

// An element that records the life of every object at each address, so that
// a slot used before construction, constructed twice, destroyed twice or
// never destroyed is caught.
struct Tracked {
  // The map is shared by all objects. A destroyed object leaves false at its address, so another
  // may be constructed there later.
  static std::map<const Tracked*, bool>& Alive() {
    static std::map<const Tracked*, bool> alive;
    return alive;
  }
  static int Live() {
    return static_cast<int>(std::count_if(Alive().begin(), Alive().end(), [](auto& e) { return e.second; }));
  }
  Tracked() { Born(); }
  Tracked(const Tracked& other) : value(other.value) {
    other.Check();
    Born();
  }
  Tracked& operator=(const Tracked& other) {
    Check();
    other.Check();
    value = other.value;
    return *this;
  }
  ~Tracked() {
    Check();
    Alive()[this] = false;
  }
  // Looking up an unknown address adds it as false, so the first construction at any address
  // passes.
  void Born() {
    EXPECT_FALSE(Alive()[this]) << "constructed twice";
    Alive()[this] = true;
  }
  void Check() const { EXPECT_TRUE(Alive()[this]) << "slot used while not constructed"; }
  bool operator==(const Tracked& other) const { return value == other.value; }
  int value = 0;
};

TEST(GArray, EverySlotIsConstructedAndDestroyedExactlyOnce) {
  Tracked::Alive().clear();
  {
    GArray<Tracked> a;
    Tracked item;
    for (int i = 0; i < 300; ++i) {
      item.value = i;
      a.Append(item);
    }
    EXPECT_EQ(Tracked::Live(), 512 + 1);  // every slot of the buffer, and the item
    // The item holds 299 by now. The array becomes 0 to 4, 299, 5, 6 and so on; removing ten
    // elements takes 0 to 4, 299 and 5 to 8, which leaves 9 in front.
    a.InsertAt(item, 5);
    a.RemoveRange(0, 10);
    EXPECT_EQ(a.At(0)->value, 9);
    // Of the 291 elements left, the first 100 stay: the values 9 to 108.
    a.SetCapacity(100);
    EXPECT_EQ(Tracked::Live(), 100 + 1);
    GArray<Tracked> b(a);
    b = a;
    a.Free();
    // Free destroys the slots of a, so what remains is the 100 slots of b and the item.
    EXPECT_EQ(Tracked::Live(), 100 + 1);
    // The comparator says whether x goes before y, so this order is descending: 108 comes first
    // and Pop takes 9 from the end.
    b.Sort([](const Tracked* x, const Tracked* y) { return x->value > y->value; });
    EXPECT_EQ(b.At(0)->value, 108);
    EXPECT_EQ(b.Pop()->value, 9);
  }
  EXPECT_EQ(Tracked::Live(), 0);
}

TEST(GArray, RemovedStringsLeaveTheirOldValuesInTheSlotsPastTheEnd) {
  GArray<GWideString> a;
  for (const char* s : {"a", "b", "c", "d"}) a.Append(GWideString(s));
  a.RemoveRange(1, 1);
  EXPECT_EQ(a.Count(), 3);
  EXPECT_TRUE(*a.At(1) == "c");
  EXPECT_TRUE(*a.At(2) == "d");
  // Index 3 lies past the count of 3. Removing "b" moved "c" and "d" down one slot and left the
  // old "d" in place.
  EXPECT_TRUE(*a.At(3) == "d");  // a constructed string, live or not
}

int g_comparisons = 0;
// Calls every pair equal, so the sort gets no help from it in finding where to stop.
int NeverBefore(int* const*, int* const*) {
  ++g_comparisons;
  return 0;
}

TEST(GArray, QuickSortTerminatesWhenTheComparatorAlwaysSaysNo) {
  GArray<int*> empty;
  g_comparisons = 0;
  empty.Sort(NeverBefore);
  EXPECT_EQ(g_comparisons, 0);

  std::vector<int> values(1000);
  GArray<int*> a;
  for (int& v : values) a.Append(&v);
  a.Sort(NeverBefore);
  EXPECT_EQ(a.Count(), 1000);
  std::vector<int*> sorted(a.Data(), a.Data() + a.Count());
  std::sort(sorted.begin(), sorted.end());
  // No two pointers are equal and the count is still 1000, so none was lost or stored twice.
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());  // a permutation
}

TEST(GArray, QuickSortOrdersRandomAndPresortedInput) {
  // A fixed seed repeats the same numbers on each run. Drawing 10000 values from 5000 possible
  // ones also guarantees duplicates.
  std::mt19937 generator(12345);
  std::vector<int> random(10000);
  for (int& v : random) v = static_cast<int>(generator() % 5000);
  // Sorted input is the classic worst case for a quicksort that takes its pivot from an end.
  std::vector<int> presorted(20000);
  for (size_t i = 0; i < presorted.size(); ++i) presorted[i] = static_cast<int>(i);
  for (const auto& input : {random, presorted}) {
    GArray<int> a;
    for (int v : input) a.Append(v);
    a.Sort([](const int* x, const int* y) { return *x < *y; });
    std::vector<int> expected = input;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Contents(a), expected);
  }
}

TEST(GArray, FailedAllocationsKeepTheArrayUsable) {
  GArray<int> a = Numbers({1, 2, 3});
  {
    AllocationFailures fail(0);
    EXPECT_FALSE(a.SetCapacity(10));
  }
  EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a.Capacity(), 256);

  // Shrinking to the exact count leaves no free slot, so the next Append has to allocate.
  a.SetCapacity(3);
  {
    AllocationFailures fail(0);
    EXPECT_EQ(a.Append(4), 3);  // dropped, never stored past the buffer
    a.InsertAt(5, 0);
  }
  EXPECT_EQ(Contents(a), (std::vector<int>{1, 2, 3}));

  GArray<int> b;
  {
    AllocationFailures fail(0);
    // The target had no buffer, and a failed copy must leave it that way, with a count of 0.
    b.Assign(a);
  }
  EXPECT_EQ(b.Data(), nullptr);
  EXPECT_EQ(b.Count(), 0);
}

}  // namespace
