/*
 * Draws a slider as a track sprite and a thumb sprite, with an optional overlay that copies the
 * track and has the part before the thumb altered. SetFrames derives travel, margins and bounds
 * from the bitmap sizes, and SetPos turns them into screen coordinates. MoveThumb clamps a point
 * to that travel and enters state 9 or 10, where SetState moves the thumb sprite and recuts the
 * overlay. The overlay's plane is rebuilt from savedPlane on each cut, so savedPlane must stay
 * unaltered.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "base/data/GDataset.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"
#include "gui/controls/GSliderBarAnimator.h"
#include "gui/looks/LookFrames.h"

// The look owns the overlay sprite and its slot in the store. The slot is freed through core,
// which therefore has to outlive the look.
GStSliderBarAnimator::~GStSliderBarAnimator() {
  delete overlay;
  if (overlaySlot >= 0 && Store() != nullptr) Store()->FreeSlot(overlaySlot);
}

GBitmapStore* GStSliderBarAnimator::Store() const {
  return core != nullptr ? core->GetBitmapStore() : nullptr;
}

const GImage* GStSliderBarAnimator::GetOverlayImage() const {
  // Here the slot number is used directly, whereas the sprite's frame index has the count of fixed
  // bitmaps added.
  return overlay != nullptr && Store() != nullptr ? Store()->GetSlots()->GetImage(overlaySlot) : nullptr;
}

// The overlay goes between track and thumb. It is made in SetFrames, so that call must come before
// attaching or the overlay is not added.
void GStSliderBarAnimator::AttachToLayer(GSpriteLayer* layer) {
  layer->AddSprite(&backgroundSprite);
  if (overlay != nullptr) layer->AddSprite(overlay);
  layer->AddSprite(&thumbSprite);
}

void GStSliderBarAnimator::DetachFromLayer(GSpriteLayer* layer) {
  layer->RemoveSprite(&thumbSprite);
  if (overlay != nullptr) layer->RemoveSprite(overlay);
  layer->RemoveSprite(&backgroundSprite);
}

// On failure the overlay stays null and the slider works with the plain track. The store is not
// checked here; SetFrames calls this with an image taken from it, so it exists.
void GStSliderBarAnimator::MakeOverlay(const GImage& bitmap) {
  GBitmapStore* store = Store();
  if (bitmap.GetPlane() == nullptr) return;
  // The copy shares the track's pixels and has a plane of its own.
  const int slot = store->GetSlots()->Put(bitmap.width, bitmap.height, bitmap.colourKey, bitmap.type,
                                          bitmap.GetPixelBlock(), nullptr, -1);
  if (slot < 0) return;
  const GImage* image = store->GetSlots()->GetImage(slot);
  // A copy without a plane cannot be cut, so its slot is given back.
  if (image->GetPlane() == nullptr) {
    store->FreeSlot(slot);
    return;
  }
  // The plane has one byte per pixel: a track of 200 by 20 needs 4000 bytes.
  const size_t planeSize = static_cast<size_t>(bitmap.width) * bitmap.height;
  savedPlane.assign(bitmap.GetPlane(), bitmap.GetPlane() + planeSize);
  std::memcpy(image->GetPlane(), savedPlane.data(), planeSize);
  overlaySlot = slot;
  overlay = new GSprite;
  overlay->drawMode = dmPlaneAlpha;
  overlay->alpha = 255;
  overlay->visible = 0;
  // Slots are numbered after the fixed bitmaps: with 300 fixed ones, slot 7 is frame 307.
  overlay->frame = GFixed::FromInt(store->GetFixedCount() + slot);
}

// Example for a horizontal track of 200 by 20 with a thumb of 20 by 30 and default margins:
// trackLength is 200, halfWidth 10, both margins 10, boundsOffset 15 - 10 = 5, and bounds start as
// 0,0,200,30.
int GStSliderBarAnimator::SetFrames(GBaseApp* owner, int16_t bg, int16_t th, int16_t bgActive,
                                    int16_t thActive, int16_t dmin, int16_t dmax, int16_t doubled) {
  core = owner;
  background = bg;
  thumb = th;
  activeBackground = bgActive;
  activeThumb = thActive;
  deltaMin = dmin;
  deltaMax = dmax;
  doubleBackground = doubled;
  for (GSprite* sprite : {&backgroundSprite, &thumbSprite}) {
    sprite->drawMode = dmPlaneAlpha;
    sprite->alpha = 255;
  }
  backgroundSprite.frame = GFixed::FromInt(bg);
  thumbSprite.frame = GFixed::FromInt(th);
  thumbSprite.alignment = alCentre;
  GBitmapStore* store = Store();
  const GImage* track = look_frames::Exists(store, bg) ? store->GetImage(bg) : nullptr;
  if (doubled != 0 && track != nullptr) MakeOverlay(*track);
  // Without either image the sizes cannot be derived; the indices stay stored, but state and
  // position are not set.
  if (!look_frames::Exists(store, th) || track == nullptr) return 0;
  const GImage* knob = store->GetImage(th);
  const int W = track->width, H = track->height, w = knob->width, h = knob->height;
  // The defaults of half the thumb's length apply when both margins are negative. If just one is,
  // both are used as given.
  const bool defaults = dmin < 0 && dmax < 0;
  if (Vertical()) {
    trackLength = static_cast<int16_t>(H);
    halfWidth = static_cast<int16_t>(W / 2);
    boundsOffset = static_cast<int16_t>(w > W ? w / 2 - W / 2 : 0);
    lowMargin = defaults ? static_cast<int16_t>(h / 2) : dmin;
    highMargin = defaults ? static_cast<int16_t>(h / 2) : dmax;
    bounds.Set(0, 0, std::max(W, w), H);
  } else {
    trackLength = static_cast<int16_t>(W);
    halfWidth = static_cast<int16_t>(H / 2);
    boundsOffset = static_cast<int16_t>(h > H ? h / 2 - H / 2 : 0);
    lowMargin = defaults ? static_cast<int16_t>(w / 2) : dmin;
    highMargin = defaults ? static_cast<int16_t>(w / 2) : dmax;
    bounds.Set(0, 0, W, std::max(H, h));
  }
  SetState(0);
  SetPos(x, y);
  return 1;
}

// With the sizes of the SetFrames example and px 50, the thumb travels from 60 to 240.
void GStSliderBarAnimator::SetPos(int px, int py) {
  for (GSprite* sprite : {&backgroundSprite, overlay}) {
    if (sprite != nullptr) sprite->SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
  }
  if (Vertical()) {
    trackStart = static_cast<int16_t>(py + lowMargin);
    trackEnd = static_cast<int16_t>(py + trackLength - highMargin);
    thumbSprite.SetPosition(GFixed::FromInt(px + halfWidth), GFixed::FromInt(trackStart));
    GCAnimator::SetPos(px, py);
    // A thumb wider than the track sticks out on both sides, so bounds shift by the overhang to
    // cover it. In the horizontal case the shift is upwards.
    bounds.Offset(-boundsOffset, 0);
  } else {
    trackStart = static_cast<int16_t>(px + lowMargin);
    trackEnd = static_cast<int16_t>(px + trackLength - highMargin);
    thumbSprite.SetPosition(GFixed::FromInt(trackStart), GFixed::FromInt(py + halfWidth));
    GCAnimator::SetPos(px, py);
    bounds.Offset(0, -boundsOffset);
  }
  // This comes last because it needs the new trackStart and trackEnd: the last thumb point is
  // clamped into them and the sprite placed there.
  MoveThumb(thumbPoint.x, thumbPoint.y, 0);
}

void GStSliderBarAnimator::SetCenter(int cx, int cy) {
  const int left = cx - bounds.Width() / 2;
  const int top = cy - bounds.Height() / 2;
  backgroundSprite.SetPosition(GFixed::FromInt(left), GFixed::FromInt(top));
  // SetPos brings the overlay and thumb along and works out the travel again.
  SetPos(left, top);
  GCAnimator::SetCenter(cx, cy);
}

void GStSliderBarAnimator::SetAlpha(int alpha) {
  backgroundSprite.alpha = static_cast<uint8_t>(alpha);
  thumbSprite.alpha = static_cast<uint8_t>(alpha);
}

void GStSliderBarAnimator::MoveThumb(int16_t px, int16_t py, int dragging) {
  // A track whose end lies before its start (margins from the file) holds
  // the thumb at its start.
  const auto along = [this](int v) {
    // The explicit int is needed because the int16_t limits and the int value would not deduce one
    // type. With a travel of 60 to 240, 300 gives 240 and 10 gives 60.
    return static_cast<int16_t>(std::max<int>(trackStart, std::min<int>(v, trackEnd)));
  };
  if (Vertical()) {
    thumbPoint.Set(x + halfWidth, along(py));
  } else {
    thumbPoint.Set(along(px), y + halfWidth);
  }
  // The sprite itself is moved in SetState; up to here just thumbPoint has changed. Both states
  // are drawn alike.
  SetState(dragging != 0 ? 9 : 10);
}

void GStSliderBarAnimator::ShowBitmaps(bool active) {
  // A negative active index means no such bitmap was given, and the normal one stays. Track and
  // thumb are decided separately.
  const bool swap = active && activeBackground >= 0;
  backgroundSprite.frame = GFixed::FromInt(swap ? activeBackground : background);
  thumbSprite.frame = GFixed::FromInt(active && activeThumb >= 0 ? activeThumb : thumb);
}

void GStSliderBarAnimator::CutOverlay() {
  const GImage* image = GetOverlayImage();
  // A thumb point with a negative coordinate leaves the plane as it is.
  if (image == nullptr || thumbPoint.x < 0 || thumbPoint.y < 0) return;
  overlayCut = 1;
  const int w = image->width, h = image->height;
  // The full plane is put back first; otherwise a thumb moving back towards the start would leave
  // the longer earlier cut in place.
  std::memcpy(image->GetPlane(), savedPlane.data(), savedPlane.size());
  // The part before the thumb, never more than the image holds.
  if (Vertical()) {
    const int rows = std::max(0, std::min(thumbPoint.y - y, h));
    // Rows lie one after the other, so a vertical cut is a single block from the top, while a
    // horizontal one needs a fill per row.
    std::memset(image->GetPlane(), 255, static_cast<size_t>(rows) * w);
  } else {
    // With x 50 and the thumb at 140, the first 90 bytes of each row are filled.
    const int columns = std::max(0, std::min(thumbPoint.x - x, w));
    for (int row = 0; row < h; ++row)
      std::memset(image->GetPlane() + row * w, 255, static_cast<size_t>(columns));
  }
  // The plane's bytes changed but the frame numbers did not; -1 makes drawnFrame differ from any
  // valid frame.
  backgroundSprite.drawnFrame = GFixed::FromInt(-1);
  overlay->drawnFrame = GFixed::FromInt(-1);
}

void GStSliderBarAnimator::RestoreOverlay() {
  // The flag is set in CutOverlay once an overlay image was found, so overlay is not null past
  // this check.
  if (overlayCut == 0) return;
  overlay->visible = 0;
  if (const GImage* image = GetOverlayImage())
    std::memcpy(image->GetPlane(), savedPlane.data(), savedPlane.size());
}

// States 3 and 4 have no case here and change nothing that is drawn.
void GStSliderBarAnimator::SetState(int state) {
  if (!TakeState(state, 10)) return;
  GBitmapStore* store = Store();
  switch (state) {
    case 0:
    case 2:
      look_frames::Show(backgroundSprite, store, false);
      look_frames::Show(thumbSprite, store, false);
      RestoreOverlay();
      break;
    case 1:
      look_frames::Show(backgroundSprite, store, true);
      look_frames::Show(thumbSprite, store, true);
      RestoreOverlay();
      break;
    case 5:
      ShowBitmaps(true);
      if (overlay != nullptr) {
        CutOverlay();
        // The overlay copies the track's visibility, so a hidden slider does not show it on
        // becoming active.
        overlay->visible = backgroundSprite.visible;
      }
      break;
    case 6:
      ShowBitmaps(false);
      RestoreOverlay();
      break;
    case 7:
      SetAlpha(128);
      RestoreOverlay();
      break;
    case 8:
      SetAlpha(255);
      RestoreOverlay();
      break;
    case 9:
    case 10:
      // The cut follows the thumb even while the overlay is hidden; its visibility is left alone
      // here.
      if (overlay != nullptr) CutOverlay();
      thumbSprite.SetPosition(GFixed::FromInt(thumbPoint.x), GFixed::FromInt(thumbPoint.y));
      break;
  }
}

int GStSliderBarAnimator::Save(GDataset* node) {
  node->SetAttributeString("Class", "GStSliderBarAnimator");
  node->SetAttributeString("ID", id);
  node->SetAttributeInt("Orientation", orientation);
  // The margins are written as they were given, not as derived, so -1 stays -1 and a reload takes
  // them from the bitmaps again.
  node->SetAttributeInt("delta_min", deltaMin);
  node->SetAttributeInt("delta_max", deltaMax);
  node->SetAttributeInt("DoubleBackground", doubleBackground);
  node->SetAttributeInt("Reg_x1", bounds.left);
  node->SetAttributeInt("Reg_y1", bounds.top);
  node->SetAttributeInt("Reg_x2", bounds.right);
  node->SetAttributeInt("Reg_y2", bounds.bottom);
  node->SetAttributeInt("Pos_x", x);
  node->SetAttributeInt("Pos_y", y);
  return 1;
}

GCAnimator* GStSliderBarAnimator::Create(GDataset* node, GBaseApp* core, GBaseControl*) {
  auto* look = new (std::nothrow) GStSliderBarAnimator;
  if (look == nullptr) return nullptr;
  look->SetCreationNode(node);
  GBitmapStore* store = core != nullptr ? core->GetBitmapStore() : nullptr;
  look->id = node->GetAttributeString("ID", "");
  const std::vector<std::string> names = look_frames::Names(look->id);
  // Names fill the places in the order track, thumb, active track, active thumb, and further ones
  // are ignored. With two names the active places stay -1, so ShowBitmaps keeps the normal
  // bitmaps.
  int16_t frames[4] = {0, 0, -1, -1};
  for (size_t i = 0; i < names.size() && i < 4; ++i) {
    const int found = look_frames::Find(store, GWideString(names[i].c_str()));
    frames[i] = static_cast<int16_t>(found);
  }
  // The orientation is stored before SetFrames, which chooses its axis through Vertical().
  look->orientation = static_cast<int16_t>(node->GetAttributeInt("Orientation", 0));
  look->SetFrames(core, frames[0], frames[1], frames[2], frames[3],
                  static_cast<int16_t>(node->GetAttributeInt("delta_min", -1)),
                  static_cast<int16_t>(node->GetAttributeInt("delta_max", -1)),
                  static_cast<int16_t>(node->GetAttributeInt("DoubleBackground", 0)));
  look->SetPos(node->GetAttributeInt("Pos_x", 0), node->GetAttributeInt("Pos_y", 0));
  // The file's rectangle is set last because SetFrames and SetPos both change bounds.
  look->SetBounds(GRect(node->GetAttributeInt("Reg_x1", 0), node->GetAttributeInt("Reg_y1", 0),
                        node->GetAttributeInt("Reg_x2", 0), node->GetAttributeInt("Reg_y2", 0)));
  return look;
}

namespace {
// Static initialisation makes the look available to the factory under the Class name that Save
// writes.
[[maybe_unused]] const int kRegistered =
    GControlFactory::Instance().RegisterAnimator("GStSliderBarAnimator", GStSliderBarAnimator::Create);
}  // namespace
