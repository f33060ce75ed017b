/*
 * Lets the sprite of an older control serve as a look by passing layer, position and hit-test
 * calls on to it. The sprite may be null, so each of these calls checks for it first and otherwise
 * does nothing or answers with zero.
 */
#include "gui/looks/GOldControlContainerAnimator.h"

#include <new>

#include "base/data/GDataset.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GControlFactory.h"

namespace {

// The older library's controls cannot be made: the type always reports
// itself as not registered.
GBaseControl* CreateOldControl(GDataset*, GBaseApp*) { return nullptr; }

GCAnimator* CreateOldControlLook(GDataset* node, GBaseApp*, GBaseControl* owner) {
  // The cast gives null for a null owner and for one that is not a GOldControl; the look is then
  // made all the same, with no sprite.
  GOldControl* old = dynamic_cast<GOldControl*>(owner);
  auto* look =
      new (std::nothrow) GOldControlContainerAnimator(old != nullptr ? old->GetOldSprite() : nullptr);
  if (look != nullptr) look->SetCreationNode(node);
  return look;
}

// The control type and its look are registered separately, so the look can be created although the
// control cannot.
[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterControl("OLD CONTROL", "GOldControlContainerAnimator",
                                                CreateOldControl),
    GControlFactory::Instance().RegisterAnimator("GOldControlContainerAnimator", CreateOldControlLook),
};

}  // namespace

void GOldControlContainerAnimator::AttachToLayer(GSpriteLayer* layer) {
  if (sprite != nullptr) layer->AddSprite(sprite);
}

void GOldControlContainerAnimator::DetachFromLayer(GSpriteLayer* layer) {
  if (sprite != nullptr) layer->RemoveSprite(sprite);
}

void GOldControlContainerAnimator::SetPos(int px, int py) {
  if (sprite != nullptr) sprite->SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
}

int GOldControlContainerAnimator::HitTestBounds(int px, int py) {
  // Tests the rectangle the sprite holds at the moment, not one worked out from its position.
  return sprite != nullptr && sprite->screenRect.Contains(px, py) ? 1 : 0;
}

GPoint16 GOldControlContainerAnimator::GetPos() const {
  // A result of 0, 0 means either no sprite or a sprite at the origin.
  if (sprite == nullptr) return GPoint16{0, 0};
  return GPoint16{static_cast<int16_t>(sprite->x.ToInt()), static_cast<int16_t>(sprite->y.ToInt())};
}
