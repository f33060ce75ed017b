// Rectangles, the dirty-rectangle list and the sprite list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSpriteList.h"
#include "platform/core/GRect.h"

namespace {

// Checks rectangles with inclusive edges, the dirty-rectangle list built on them and the list of
// sprite pointers. Adding to the dirty list merges overlapping rectangles until the stored ones
// are disjoint, while Push appends without merging; both lists have a capacity fixed at creation.
// Removal from the dirty list may reorder it, so contents are compared after sorting by left edge,
// which needs distinct left edges in the expected lists. A random test then checks the merging
// rule over many sequences.
std::vector<GRect> Items(const GDirtyRectList& list) {
  std::vector<GRect> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(*list.At(i));
  std::sort(items.begin(), items.end(), [](const GRect& a, const GRect& b) { return a.left < b.left; });
  return items;
}

// Both edges belong to a rectangle, so 0 to 9 and 10 to 19 are neighbours without a common pixel,
// while 0 to 10 and 10 to 20 share one.
TEST(Rect, IntersectAndUnionEdgeByEdge) {
  const struct {
    GRect a, b;
    bool overlap;
    GRect intersection, bounds;
  } cases[] = {
      {{0, 0, 9, 9}, {10, 0, 19, 9}, false, {}, {0, 0, 19, 9}},
      {{0, 0, 10, 10}, {10, 10, 20, 20}, true, {10, 10, 10, 10}, {0, 0, 20, 20}},
      {{0, 0, 9, 9}, {9, 3, 15, 5}, true, {9, 3, 9, 5}, {0, 0, 15, 9}},  // touching edge: a strip
      {{5, 5, 6, 6}, {0, 0, 20, 20}, true, {5, 5, 6, 6}, {0, 0, 20, 20}},
      {{-5, -5, -1, -1}, {0, 0, 3, 3}, false, {}, {-5, -5, 3, 3}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GRect::Overlaps(c.a, c.b), c.overlap);
    EXPECT_EQ(GRect::Overlaps(c.b, c.a), c.overlap);
    // A recognisable value: when nothing overlaps, Intersect has to return false and leave the
    // output as it was.
    GRect out(7, 7, 7, 7);
    EXPECT_EQ(GRect::Intersect(out, c.a, c.b), c.overlap);
    EXPECT_EQ(out, c.overlap ? c.intersection : GRect(7, 7, 7, 7));
    GRect a = c.a;
    GRect::Union(a, a, c.b);  // the output may be an input
    EXPECT_EQ(a, c.bounds);
  }
}

TEST(Rect, SizeAndPlacement) {
  GRect r;
  EXPECT_EQ(r, GRect(0, 0, 0, 0));
  // With inclusive edges the width is right - left + 1, so even the default rectangle covers one
  // pixel and none is empty.
  EXPECT_EQ(r.Width(), 1);
  // The far edges are 10 + 30 - 1 = 39 and 20 + 40 - 1 = 59. MoveTo then keeps that size, and
  // SetSize keeps the top left corner.
  r.SetPosSize(10, 20, 30, 40);
  EXPECT_EQ(r, GRect(10, 20, 39, 59));
  r.MoveTo(-5, 0);
  EXPECT_EQ(r, GRect(-5, 0, 24, 39));
  r.SetSize(2, 3);
  EXPECT_EQ(r, GRect(-5, 0, -4, 2));
  EXPECT_TRUE(r.Contains(-4, 2));
  EXPECT_FALSE(r.Contains(-3, 2));
}

struct DirtyCase {
  const char* what;
  std::vector<GRect> added;
  std::vector<GRect> expected;  // sorted by left
};

TEST(DirtyRectList, AddMergesOverlapsUntilNoneAreLeft) {
  // In the second pass case, {4,0,8,8} misses the first item but meets {0,5,5,6}. Their union
  // {0,0,8,8} now covers the first item too, so one pass over the list is not enough.
  const DirtyCase cases[] = {
      {"grown rectangle merges again", {{0, 0, 4, 4}, {10, 0, 14, 4}, {3, 0, 11, 4}}, {{0, 0, 14, 4}}},
      {"touching stays apart", {{0, 0, 9, 9}, {10, 0, 19, 9}}, {{0, 0, 9, 9}, {10, 0, 19, 9}}},
      {"one shared pixel merges", {{0, 0, 10, 10}, {10, 10, 20, 20}}, {{0, 0, 20, 20}}},
      {"cover of two", {{0, 0, 2, 2}, {8, 8, 9, 9}, {1, 1, 8, 8}}, {{0, 0, 9, 9}}},
      // The merge with the second item grows the rectangle over the first,
      // which the pass had already looked at.
      {"second pass", {{0, 0, 1, 1}, {0, 5, 5, 6}, {4, 0, 8, 8}}, {{0, 0, 8, 8}}},
  };
  for (const DirtyCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<GDirtyRectList> list(GDirtyRectList::Create(10));
    for (const GRect& r : c.added) GDirtyRectList::Add(*list, r);
    EXPECT_EQ(Items(*list), c.expected);
  }
}

TEST(DirtyRectList, AFullListDropsOnlyARectangleThatOverlapsNothing) {
  std::unique_ptr<GDirtyRectList> list(GDirtyRectList::Create(2));
  GDirtyRectList::Add(*list, GRect(0, 0, 1, 1));
  GDirtyRectList::Add(*list, GRect(10, 0, 11, 1));
  GDirtyRectList::Add(*list, GRect(20, 0, 21, 1));  // dropped
  EXPECT_EQ(Items(*list), (std::vector<GRect>{{0, 0, 1, 1}, {10, 0, 11, 1}}));
  // Shares pixel (1, 1) with the first item. The merge takes over that item's place, so a full
  // list can still accept it.
  GDirtyRectList::Add(*list, GRect(1, 1, 5, 5));  // merged and stored
  EXPECT_EQ(Items(*list), (std::vector<GRect>{{0, 0, 5, 5}, {10, 0, 11, 1}}));
  EXPECT_EQ(list->Push(GRect()), -1);
}

// After any sequence of additions no two items overlap and every added
// pixel lies in some item.
TEST(DirtyRectList, RandomAdditionsKeepItemsApartAndCoverEverything) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(11);
  for (int round = 0; round < 50; ++round) {
    // Room for far more than the 12 additions, so none is dropped and the coverage check below
    // holds for each of them.
    std::unique_ptr<GDirtyRectList> list(GDirtyRectList::Create(100));
    std::vector<GRect> added;
    for (int i = 0; i < 12; ++i) {
      const int l = rng() % 60, t = rng() % 60;
      added.emplace_back(l, t, l + rng() % 10, t + rng() % 10);
      GDirtyRectList::Add(*list, added.back());
    }
    for (int i = 0; i < list->Count(); ++i) {
      for (int j = i + 1; j < list->Count(); ++j) EXPECT_FALSE(GRect::Overlaps(*list->At(i), *list->At(j)));
    }
    for (const GRect& r : added) {
      bool inside = false;
      for (int i = 0; i < list->Count(); ++i) {
        GRect common;
        // The common part equals r only when this one item contains all of r; being covered
        // piecewise by several items would not count.
        inside |= GRect::Intersect(common, r, *list->At(i)) && common == r;
      }
      EXPECT_TRUE(inside);
    }
  }
}

TEST(DirtyRectList, RemoveMovesTheLastItemIntoTheSlot) {
  std::unique_ptr<GDirtyRectList> list(GDirtyRectList::Create(4));
  for (int i = 0; i < 3; ++i) list->Push(GRect(i, 0, i, 0));
  // The last item fills the gap, so an index kept from before a removal may afterwards name
  // another rectangle.
  list->Remove(0);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(*list->At(0), GRect(2, 0, 2, 0));
  list->Remove(1);  // the last: only the count drops
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(*list->At(0), GRect(2, 0, 2, 0));
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
}

TEST(SpriteList, EraseRangeKeepsTheOrderAndStopsAtTheEnd) {
  GSprite* sprites[6];
  // Made-up addresses that only serve as identities: they are compared but must never be
  // dereferenced.
  for (int i = 0; i < 6; ++i) sprites[i] = reinterpret_cast<GSprite*>(static_cast<uintptr_t>(0x100 + i));
  const struct {
    int count, index, number;
    // Indices of the sprites that remain. Erasing 5 from index 2 of 4 items stops at the end and
    // leaves 0 and 1; a start at the end or a number of 0 removes nothing.
    std::vector<int> left;
  } cases[] = {
      {4, 2, 5, {0, 1}}, {6, 1, 2, {0, 3, 4, 5}}, {3, 0, 3, {}}, {3, 3, 1, {0, 1, 2}}, {3, 1, 0, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<GSpriteList> list(GSpriteList::Create(6));
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(list->Push(sprites[i]), i);
    list->EraseRange(c.index, c.number);
    ASSERT_EQ(list->Count(), static_cast<int>(c.left.size()));
    for (size_t i = 0; i < c.left.size(); ++i) EXPECT_EQ(*list->At(static_cast<int>(i)), sprites[c.left[i]]);
  }
  std::unique_ptr<GSpriteList> full(GSpriteList::Create(1));
  EXPECT_EQ(full->Push(sprites[0]), 0);
  // A full list refuses the sprite with -1, where a successful Push returns the new item's index.
  EXPECT_EQ(full->Push(sprites[1]), -1);
}

}  // namespace
