/*
 * Draws a button by changing the frame index of a single sprite. Create reads the frames through
 * LoadFrames, SetFrames stores them and resets the look to hidden, and SetState picks a frame,
 * visibility or alpha from then on. SetFrames must come before other calls because it supplies the
 * store in which images are looked up.
 */
#include "gui/looks/GStButtonAnimator.h"

#include "base/data/GDataset.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"
#include "gui/looks/LookFrames.h"

void GStButtonAnimator::AttachToLayer(GSpriteLayer* layer) { layer->AddSprite(&sprite); }

void GStButtonAnimator::DetachFromLayer(GSpriteLayer* layer) { layer->RemoveSprite(&sprite); }

// The wish to be shown is remembered apart from the sprite's own flag, so that ShowFrame can apply
// it again to a later frame that does have an image.
void GStButtonAnimator::ShowSprite(bool shown) {
  spriteShown = shown;
  look_frames::Show(sprite, store, shown);
}

void GStButtonAnimator::ShowFrame(int frame) {
  sprite.frame = GFixed::FromInt(frame);
  look_frames::Show(sprite, store, spriteShown);
}

void GStButtonAnimator::SetState(int state) {
  if (!TakeState(state)) return;
  switch (state) {
    case 0:
    case 2:
      ShowSprite(false);
      break;
    case 1:
      ShowSprite(true);
      break;
    case 3:
      ShowFrame(pressedFrame);
      break;
    case 4:
    // Three states share the normal bitmap; they change the frame but neither visibility nor
    // alpha.
    case 6:
    case 7:
      ShowFrame(normalFrame);
      break;
    case 5:
      ShowFrame(hoverFrame);
      break;
    case 8:
      sprite.alpha = 128;
      maxAlpha = 128;
      break;
    case 9:
      sprite.alpha = 255;
      maxAlpha = 255;
      break;
  }
}

void GStButtonAnimator::SetPos(int px, int py) {
  sprite.SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
  GCAnimator::SetPos(px, py);
}

// The centre is turned into a top left corner from the bounds, rounding down: a width of 41
// centred on 100 puts the sprite at 80.
void GStButtonAnimator::SetCenter(int cx, int cy) {
  sprite.SetPosition(GFixed::FromInt(cx - bounds.Width() / 2), GFixed::FromInt(cy - bounds.Height() / 2));
  GCAnimator::SetCenter(cx, cy);
}

void GStButtonAnimator::SetAlpha(int alpha) {
  // The remap happens even when the alpha is then refused for being above the maximum.
  BlitTypeRemap(sprite, store);
  if (alpha <= maxAlpha) sprite.alpha = static_cast<uint8_t>(alpha);
}

// Hidden at the end through the virtual SetState, so a derived look's version runs as well.
int GStButtonAnimator::SetFrames(GBitmapStore* bitmaps, int16_t normal, int16_t hover, int16_t pressed) {
  store = bitmaps;
  normalFrame = normal;
  hoverFrame = hover;
  pressedFrame = pressed;
  sprite.alpha = 255;
  maxAlpha = 255;
  sprite.frame = GFixed::FromInt(normal);
  // If the hover frame has no image, bounds keep their previous value.
  if (const GImage* image = look_frames::Exists(store, hover) ? store->GetImage(hover) : nullptr) {
    bounds.Set(0, 0, image->width, image->height);
  }
  SetState(0);
  // Bounds were just set at the origin, so the stored position is applied again.
  SetPos(x, y);
  return 1;
}

int GStButtonAnimator::LoadFrames(GDataset* node, GBitmapStore* bitmaps) {
  const GWideString id = node->GetAttributeString("ID", "");
  const int first = look_frames::Find(bitmaps, id);
  SetFrames(bitmaps, static_cast<int16_t>(first), look_frames::After(bitmaps, first, 1),
            look_frames::After(bitmaps, first, 2));
  SetName(id);
  return first;
}

int GStButtonAnimator::Save(GDataset* node) {
  node->SetAttributeString("ID", name);
  node->SetAttributeString("Class", "GStButtonAnimator");
  node->SetAttributeInt("Pos_x", x);
  node->SetAttributeInt("Pos_y", y);
  node->SetAttributeInt("Align", 0);
  node->SetAttributeInt("Reg_x1", bounds.left);
  node->SetAttributeInt("Reg_y1", bounds.top);
  node->SetAttributeInt("Reg_x2", bounds.right);
  node->SetAttributeInt("Reg_y2", bounds.bottom);
  return 1;
}

GCAnimator* GStButtonAnimator::Create(GDataset* node, GBaseApp* core, GBaseControl*) {
  auto* look = new GStButtonAnimator;
  look->SetCreationNode(node);
  look->LoadFrames(node, core != nullptr ? core->GetBitmapStore() : nullptr);
  // Placing comes after the frames are loaded, since SetFrames starts the bounds again from the
  // origin.
  look_frames::Place(*look, node);
  return look;
}

namespace {
// Registration happens during static initialisation; the string is the class name Save writes.
[[maybe_unused]] const int kRegistered =
    GControlFactory::Instance().RegisterAnimator("GStButtonAnimator", GStButtonAnimator::Create);
}  // namespace
