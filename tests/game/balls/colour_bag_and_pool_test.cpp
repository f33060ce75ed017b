#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/balls/GColorBag.h"
#include "game/balls/GSpritePool.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/sprite/GSpriteList.h"

namespace {

std::vector<int> Contents(const GColorBag& bag) {
  return std::vector<int>(bag.colours, bag.colours + bag.count);
}

TEST(ColourBag, FillRemoveAndAddKeepTheLineCounter) {
  GColorBag bag;
  const int32_t list[] = {3, 3, 1, 3};
  bag.Fill(4, list);
  EXPECT_EQ(Contents(bag), (std::vector<int>{3, 1}));
  EXPECT_EQ(bag.GetLinesPerInsert(), 1);
  bag.Remove(3);
  bag.Remove(1);
  EXPECT_EQ(bag.GetLinesPerInsert(), 3);
  bag.Remove(1);  // absent: nothing changes
  EXPECT_EQ(bag.GetLinesPerInsert(), 3);
  bag.Add(1);
  EXPECT_EQ(bag.GetLinesPerInsert(), 2);
  bag.Add(1);  // present: nothing changes
  EXPECT_EQ(bag.GetLinesPerInsert(), 2);
  EXPECT_EQ(Contents(bag), (std::vector<int>{1}));
}

// Colours outside 0..5 never enter the bag, and it never holds more than six.
TEST(ColourBag, RefusesUnknownColoursAndASeventh) {
  GColorBag bag;
  const int32_t list[] = {9, -1, 0, 1, 2, 3, 4, 5, 25};
  bag.Fill(9, list);
  EXPECT_EQ(Contents(bag), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  bag.Remove(2);
  bag.Add(6);
  bag.Add(-1);
  EXPECT_EQ(bag.GetCount(), 5);
  bag.Add(2);
  EXPECT_EQ(bag.GetCount(), 6);
}

TEST(ColourBag, BagsSeededAlikeDealAlikeAndAnEmptyBagDealsZero) {
  GColorBag a, b;
  const int32_t list[] = {0, 2, 4, 5};
  a.Fill(4, list);
  b.Fill(4, list);
  a.SetSeed(77);
  b.SetSeed(77);
  std::vector<int> dealtA, dealtB;
  for (int i = 0; i < 50; ++i) {
    dealtA.push_back(a.Pick());
    dealtB.push_back(b.Pick());
  }
  EXPECT_EQ(dealtA, dealtB);
  for (int colour : dealtA) EXPECT_TRUE(a.Contains(static_cast<int16_t>(colour)));
  GColorBag empty;
  empty.Fill(0, nullptr);
  EXPECT_EQ(empty.Pick(), 0);
}

TEST(SpritePool, LendsByKindAndKeepsLentSpritesInFront) {
  GSpritePool pool;
  const int16_t counts[] = {2, 3};
  pool.Create(2, counts);
  EXPECT_EQ(pool.total, 5);
  EXPECT_EQ(pool.GetSprite(3)->parked, 1);  // a parked sprite waits for Take
  GSprite* first = pool.Take(1);
  GSprite* second = pool.Take(1);
  GSprite* third = pool.Take(1);
  EXPECT_EQ(first->parked, 0);
  EXPECT_EQ(pool.Take(1), nullptr);
  EXPECT_EQ(pool.Take(2), nullptr);
  EXPECT_EQ(pool.Take(-1), nullptr);
  first->visible = 1;
  pool.Release(first);
  EXPECT_EQ(first->visible, 0);
  EXPECT_EQ(first->x, GFixed::FromInt(-10000));
  EXPECT_EQ(pool.GetUsed(1), 2);
  EXPECT_EQ(pool.GetSprite(2), third);  // the last lent one moved into the freed place
  EXPECT_EQ(pool.GetSprite(3), second);
  EXPECT_EQ(pool.GetSprite(4), first);
  pool.Release(first);  // not lent any more: nothing else changes
  EXPECT_EQ(pool.GetUsed(1), 2);
  EXPECT_EQ(first->parked, 1);
  EXPECT_EQ(pool.Take(1), first);
  // Another keeper's sprite is hidden but not parked: its keeper shows it
  // again by `visible` alone.
  GSprite foreign;
  foreign.visible = 1;
  pool.Release(&foreign);
  EXPECT_EQ(foreign.visible, 0);
  EXPECT_EQ(foreign.parked, 0);
  const int16_t again[] = {9};
  pool.Create(1, again);  // a pool that has kinds keeps them
  EXPECT_EQ(pool.total, 5);
}

TEST(SpritePool, TakesNoMoreThanTheKindHolds) {
  GSpritePool pool;
  const int16_t counts[] = {0, 2000};
  pool.Create(2, counts);
  int taken = 0;
  while (pool.Take(1) != nullptr) ++taken;
  EXPECT_EQ(taken, 2000);
  EXPECT_EQ(pool.Take(0), nullptr);
}

// The pool's sprites join a layer in table order and leave it again; with
// no layer the helpers do nothing.
TEST(SpritePool, JoinsAndLeavesALayerAndIgnoresNone) {
  GSpritePool pool;
  const int16_t counts[] = {1, 2};
  pool.Create(2, counts);
  std::unique_ptr<GSpriteList> list(GSpriteList::Create(16));
  std::unique_ptr<GDirtyRectList> dirty(GDirtyRectList::Create(16));
  GSpriteLayer layer;
  layer.AttachSurface(nullptr, nullptr, list.get(), dirty.get());
  pool.AddToLayer(nullptr);
  pool.RemoveFromLayer(nullptr);
  EXPECT_EQ(list->Count(), 0);
  pool.AddToLayer(&layer);
  ASSERT_EQ(list->Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(*list->At(i), pool.GetSprite(i)) << i;
  pool.RemoveFromLayer(&layer);
  EXPECT_EQ(list->Count(), 0);
}

}  // namespace
