/*
 * Registers the clip storage control and its look for parameter-tree nodes, and manages the look's
 * sprites. The control's creator stores the look class and name; the look's creator fills the pool
 * from ClipCount and TypeClip. The look owns the sprites, while a layer is only handed pointers to
 * them.
 */
#include "gui/core/GClipStorage.h"

#include <new>

#include "base/data/GCfgTree.h"
#include "graphics/sprite/GRotatingSprite.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"

namespace {

GBaseControl* CreateClipStorage(GCfgTree* node, GBaseApp*) {
  auto* control = new (std::nothrow) GClipStorage;
  if (control == nullptr) return nullptr;
  control->SetAnimatorClass(node->Get("animator.class", ""));
  control->SetName(node->Get("Name", ""));
  return control;
}

GCAnimator* CreateClipStorageLook(GCfgTree* node, GBaseApp* core, GBaseControl*) {
  auto* look = new (std::nothrow) GClipStorageAnimator(core != nullptr ? core->GetBitmapStore() : nullptr);
  if (look != nullptr) look->CreateClips(node->GetI("ClipCount", 0), node->GetI("TypeClip", 0));
  return look;
}

// The array exists for its initialiser: computing its values before main is what makes both
// registrations.
[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterCfgControl("CLIP STORAGE", "GClipStorageAnimator", CreateClipStorage),
    GControlFactory::Instance().RegisterCfgAnimator("GClipStorageAnimator", CreateClipStorageLook),
};

GSprite* MakeClip(int kind, GBitmapStore* source) {
  if (kind != 1) return new (std::nothrow) GSprite;
  auto* rotating = new (std::nothrow) GRotatingSprite;
  if (rotating != nullptr) rotating->SetSource(source);
  return rotating;
}

}  // namespace

void GClipStorage::Update() {
  if (animator != nullptr) animator->Update();
}

void GClipStorageAnimator::AttachToLayer(GSpriteLayer* layer) {
  for (int i = 0; i < clips.Count(); ++i) layer->AddSprite(*clips.At(i));
}

void GClipStorageAnimator::DetachFromLayer(GSpriteLayer* layer) {
  for (int i = clips.Count() - 1; i >= 0; --i) layer->RemoveSprite(*clips.At(i));
}

int GClipStorageAnimator::CreateClips(int count, int kind) {
  // A count of 0 or less therefore just empties the pool.
  DeleteClips();
  for (int i = 0; i < count; ++i) {
    GSprite* clip = MakeClip(kind, imageSource);
    // Running out of memory ends the loop early; the clips made so far stay, and the returned
    // count tells how many there are.
    if (clip == nullptr) break;
    clips.Append(clip);
  }
  return clips.Count();
}

void GClipStorageAnimator::DeleteClips() {
  for (int i = 0; i < clips.Count(); ++i) delete *clips.At(i);
  clips.Free();
}
