/*
 * Checks a pool of sprites kept as the look of a control: how it is filled, how it enters and
 * leaves a layer, and how the control factory builds it from a parameter tree. The core supplies
 * the bitmap store and the sprite list that a dialog passes on to the look. The pool keeps its
 * clips while the layer refers to them, so a detach has to empty the list again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/data/GCfgTree.h"
#include "graphics/sprite/GRotatingSprite.h"
#include "graphics/sprite/GSpriteList.h"
#include "gui/core/GClipStorage.h"
#include "gui/core/GControlFactory.h"
#include "gui/dialog/GDialog.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

class ClipStorageTest : public testing::Test {
 protected:
  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  std::unique_ptr<gui_test::TestCore> core = std::make_unique<gui_test::TestCore>();
};

TEST_F(ClipStorageTest, CreateClipsReplacesThePool) {
  GClipStorageAnimator look(core->GetBitmapStore());
  EXPECT_EQ(look.CreateClips(5, 0), 5);
  EXPECT_EQ(dynamic_cast<GRotatingSprite*>(look.GetClip(4)), nullptr);
  // The second argument picks the sprite class, 0 for plain and 1 for rotating. A new call
  // discards the old five clips instead of adding to them, so pointers from GetClip do not survive
  // it.
  EXPECT_EQ(look.CreateClips(3, 1), 3);
  ASSERT_EQ(look.GetClipCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_NE(dynamic_cast<GRotatingSprite*>(look.GetClip(i)), nullptr);
  EXPECT_EQ(look.GetClip(3), nullptr);
  EXPECT_EQ(look.GetClip(-1), nullptr);
}

TEST_F(ClipStorageTest, ClipsLieOnTheLayerInOrder) {
  GClipStorageAnimator look(core->GetBitmapStore());
  look.CreateClips(2, 0);
  GDialog dialog;
  dialog.Attach(nullptr, core->GetBitmapStore(), core->GetClipArray(), core->GetRectArray());
  look.AttachToLayer(&dialog);
  GSpriteList* sprites = core->GetClipArray();
  ASSERT_EQ(sprites->Count(), 2);
  // The list holds the pool's own sprites, not copies, in index order.
  EXPECT_EQ(*sprites->At(0), look.GetClip(0));
  EXPECT_EQ(*sprites->At(1), look.GetClip(1));
  look.DetachFromLayer(&dialog);
  EXPECT_EQ(sprites->Count(), 0);
}

TEST_F(ClipStorageTest, OnlyAParameterTreeDescribesOne) {
  GCfgTree tree;
  tree.values["Type"] = {"CLIP STORAGE"};
  tree.values["Name"] = {"pool"};
  auto look = std::make_unique<GCfgTree>();
  look->values["ClipCount"] = {"4"};
  look->values["TypeClip"] = {"1"};
  // The look's tree is handed over here, and the local pointer is empty from this line on.
  tree.objects["animator"].push_back(std::move(look));
  std::unique_ptr<GBaseControl> control(GControlFactory::Instance().CreateCfgControl(&tree, nullptr));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetName(), "pool");
  EXPECT_EQ(control->GetType(), "CLIP STORAGE");
  EXPECT_EQ(control->IsHidden(), 1);
  EXPECT_EQ(control->CanFocus(), 0);
  auto* clips = dynamic_cast<GClipStorageAnimator*>(control->GetAnimator());
  ASSERT_NE(clips, nullptr);
  EXPECT_EQ(clips->GetClipCount(), 4);
  EXPECT_NE(dynamic_cast<GRotatingSprite*>(clips->GetClip(0)), nullptr);
}

}  // namespace
