/*
 * Tests the base classes of controls and looks by themselves, with probe classes in place of real
 * ones. A control owns the look it is given and passes calls on to it, so the tests cover having
 * no look, replacing one and removing it. The look is then tested alone for placement, hit areas
 * and the choice of draw mode.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/sprite/GSprite.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GCAnimator.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// A look whose deletion is seen.
class CountedLook : public gui_test::ProbeLook {
 public:
  // The counter is only pointed to, so it must still exist when the look is destroyed.
  CountedLook(GBitmapStore* store, int* deletions) : ProbeLook(store, 0, 0, 11, 7, 0), deletions(deletions) {}
  ~CountedLook() override { ++*deletions; }
  int* deletions;
};

class ControlBaseTest : public testing::Test {
 protected:
  std::unique_ptr<GBitmapStore> store{GBitmapStore::CreateEmpty(8)};
};

TEST_F(ControlBaseTest, ControlWithoutALookIgnoresLookCalls) {
  gui_test::ProbeControl control;
  EXPECT_EQ(control.HitTest(0, 0), 0);
  EXPECT_EQ(control.HitTestRegion(0, 0), 0);
  control.SetLookState(3);
  int deletions = 0;
  control.SetAnimator(new CountedLook(store.get(), &deletions));
  control.SetAnimator(new CountedLook(store.get(), &deletions));
  // Setting the second look has deleted the first.
  EXPECT_EQ(deletions, 1);
  control.SetLookState(5);
  EXPECT_EQ(control.GetAnimator()->GetState(), 5);
  control.SetAnimator(nullptr);
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(control.GetAnimator(), nullptr);
  EXPECT_EQ(control.GetListener(0), nullptr);
  control.AddListener(nullptr);
  EXPECT_EQ(control.GetListenerCount(), 0);
}

TEST_F(ControlBaseTest, LookPlacementAndHitTests) {
  gui_test::ProbeLook look(store.get(), 0, 0, 11, 7, 0);
  look.SetRegion(GRect(3, 2, 5, 4));
  look.SetCenter(100, 100);
  // 11 by 7 around (100, 100) reaches 5 pixels left and right and 3 up and down, edges included.
  EXPECT_EQ(look.GetBounds(), GRect(95, 97, 105, 103));
  // The region keeps its size, but its left-top moves to that of the bounds; the earlier offset of
  // (3, 2) is not kept.
  EXPECT_EQ(look.GetRegion(), GRect(95, 97, 97, 99));
  look.SetPos(10, 20);
  EXPECT_EQ(look.GetRegion(), GRect(10, 20, 12, 22));
  EXPECT_EQ(look.GetPos().x, 10);
  EXPECT_EQ(look.HitTestBounds(20, 26), 1);
  EXPECT_EQ(look.HitTestBounds(21, 26), 0);
  EXPECT_EQ(look.HitTestRegion(12, 22), 1);
  EXPECT_EQ(look.HitTestRegion(13, 22), 0);
  // A frozen look ignores state changes, so neither 4 nor 8 arrives.
  look.SetFrozen(1);
  look.SetState(4);
  look.SetState(8);
  EXPECT_EQ(look.GetState(), 0);
}

TEST_F(ControlBaseTest, AlphaDrawModes) {
  struct Case {
    uint8_t mode;
    int imageType;  // -1: no image
    uint8_t expected;
  };
  // Modes 0, 1, 2, 12, 16, 18 and 20 change even with no image, while 3 and 15 stay. Mode 6
  // depends on the image's type: 12 gives 10, 2 gives 3, and type 3 or no image leaves it at 6.
  const Case cases[] = {
      {0, -1, 7}, {1, -1, 8},   {2, -1, 3},  {12, -1, 10}, {16, -1, 17}, {18, -1, 19}, {20, -1, 21},
      {3, -1, 3}, {15, -1, 15}, {6, 12, 10}, {6, 2, 3},    {6, 3, 6},    {6, -1, 6},
  };
  for (const Case& c : cases) {
    GSprite sprite;
    sprite.drawMode = c.mode;
    // Frame -1 stands for no image and stays so unless the case names a type.
    sprite.frame = GFixed::FromInt(-1);
    if (c.imageType >= 0) {
      const int slot =
          store->GetSlots()->Put(2, 2, 0, static_cast<uint8_t>(c.imageType), nullptr, nullptr, -1);
      sprite.frame = GFixed::FromInt(store->GetFixedCount() + slot);
    }
    GCAnimator::BlitTypeRemap(sprite, store.get());
    EXPECT_EQ(sprite.drawMode, c.expected) << int(c.mode) << " over type " << c.imageType;
  }
}

}  // namespace
