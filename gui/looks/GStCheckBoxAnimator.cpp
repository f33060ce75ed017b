/*
 * Draws a check box or radio button with one sprite that steps through six frames. The state
 * number carries both the check mark and the mouse state: 1 to 10 are the checked states and 11 to
 * 20 the same ten unchecked, while 0 hides the look. Create collects the frame indices, SetFrames
 * stores them and resets the look, and SetState maps each number to a frame, visibility or alpha.
 */
#include "gui/looks/GStCheckBoxAnimator.h"

#include "base/data/GDataset.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"
#include "gui/looks/LookFrames.h"

namespace {
// The values index the frames array, so their order must match that of the bitmaps: kCheckedHover
// is 4, the fifth bitmap.
enum Frame { kUnchecked = 0, kUncheckedHover, kUncheckedPressed, kChecked, kCheckedHover, kCheckedPressed };
}  // namespace

void GStCheckBoxAnimator::AttachToLayer(GSpriteLayer* layer) { layer->AddSprite(&sprite); }

void GStCheckBoxAnimator::DetachFromLayer(GSpriteLayer* layer) { layer->RemoveSprite(&sprite); }

void GStCheckBoxAnimator::ShowSprite(bool shown) {
  spriteShown = shown;
  look_frames::Show(sprite, store, shown);
}

void GStCheckBoxAnimator::ShowFrame(int which) {
  // The argument is a position in frames, not a store index; the table turns it into one.
  sprite.frame = GFixed::FromInt(frames[which]);
  look_frames::Show(sprite, store, spriteShown);
}

// An unchecked state is its checked partner plus 10: 3 shows the checked pressed bitmap and 13 the
// unchecked pressed one. Keep the two halves in step when changing a case.
void GStCheckBoxAnimator::SetState(int state) {
  if (!TakeState(state, 20)) return;
  switch (state) {
    case 0:
    case 2:
    case 12:
      ShowSprite(false);
      break;
    case 1:
      // Showing also sets the frame, as the sprite may still hold the bitmap of the other check
      // value.
      ShowFrame(kChecked);
      ShowSprite(true);
      break;
    case 3:
      ShowFrame(kCheckedPressed);
      break;
    case 4:
    case 7:
    case 8:
      ShowFrame(kChecked);
      break;
    case 5:
    case 6:
      ShowFrame(kCheckedHover);
      break;
    case 9:
    case 19:
      sprite.alpha = 128;
      break;
    case 10:
    case 20:
      sprite.alpha = 255;
      break;
    case 11:
      ShowFrame(kUnchecked);
      ShowSprite(true);
      break;
    case 13:
      ShowFrame(kUncheckedPressed);
      break;
    case 14:
    case 17:
    case 18:
      ShowFrame(kUnchecked);
      break;
    case 15:
    case 16:
      ShowFrame(kUncheckedHover);
      break;
  }
}

void GStCheckBoxAnimator::SetPos(int px, int py) {
  sprite.SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
  GCAnimator::SetPos(px, py);
}

void GStCheckBoxAnimator::SetCenter(int cx, int cy) {
  sprite.SetPosition(GFixed::FromInt(cx - bounds.Width() / 2), GFixed::FromInt(cy - bounds.Height() / 2));
  GCAnimator::SetCenter(cx, cy);
}

int GStCheckBoxAnimator::SetFrames(GBitmapStore* bitmaps, const int16_t (&given)[kFrames]) {
  store = bitmaps;
  // The indices are copied, so the caller's array may be a local one, as it is in Create.
  for (int i = 0; i < kFrames; ++i) frames[i] = given[i];
  sprite.drawMode = dmPlaneAlpha;
  sprite.alpha = 255;
  sprite.frame = GFixed::FromInt(frames[kUnchecked]);
  // The checked hover bitmap gives the size although the look starts on the unchecked one. Without
  // that image bounds stay as they were.
  if (look_frames::Exists(store, frames[kCheckedHover])) {
    const GImage* image = store->GetImage(frames[kCheckedHover]);
    bounds.Set(0, 0, image->width, image->height);
  }
  // The look starts hidden, and SetPos then applies the stored position to the bounds just set at
  // the origin.
  SetState(0);
  SetPos(x, y);
  return 1;
}

int GStCheckBoxAnimator::Save(GDataset* node) {
  node->SetAttributeString("ID", name);
  node->SetAttributeString("Class", "GStCheckBoxAnimator");
  node->SetAttributeInt("Pos_x", x);
  node->SetAttributeInt("Pos_y", y);
  // The current bounds are written, and Create prefers them to the bitmap's size on reading back.
  node->SetAttributeInt("Reg_x1", bounds.left);
  node->SetAttributeInt("Reg_y1", bounds.top);
  node->SetAttributeInt("Reg_x2", bounds.right);
  node->SetAttributeInt("Reg_y2", bounds.bottom);
  return 1;
}

GCAnimator* GStCheckBoxAnimator::Create(GDataset* node, GBaseApp* core, GBaseControl*) {
  GBitmapStore* bitmaps = core != nullptr ? core->GetBitmapStore() : nullptr;
  auto* look = new GStCheckBoxAnimator;
  look->SetCreationNode(node);
  const GWideString id = node->GetAttributeString("ID", "");
  const int first = look_frames::Find(bitmaps, id);
  int16_t frames[kFrames];
  for (int i = 0; i < kFrames; ++i) frames[i] = look_frames::After(bitmaps, first, i);
  look->SetFrames(bitmaps, frames);
  look->SetName(id);
  const GRect given(node->GetAttributeInt("Reg_x1", 0), node->GetAttributeInt("Reg_y1", 0),
                    node->GetAttributeInt("Reg_x2", 0), node->GetAttributeInt("Reg_y2", 0));
  look_frames::Place(*look, node);
  // The file's rectangle goes in last so that it replaces the bounds derived from the bitmap. Both
  // edges must be nonzero: 0,0,30,0 is ignored.
  if (given.right != 0 && given.bottom != 0) look->SetBounds(given);
  return look;
}

namespace {
// Static initialisation registers the creator under the name that Save writes as Class.
[[maybe_unused]] const int kRegistered =
    GControlFactory::Instance().RegisterAnimator("GStCheckBoxAnimator", GStCheckBoxAnimator::Create);
}  // namespace
