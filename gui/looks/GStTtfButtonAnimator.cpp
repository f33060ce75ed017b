/*
 * Pairs a bitmap button with a text label and keeps the two in step: state, position and alpha go
 * to the button base first and then to the caption. The caption is placed by its centre, at the
 * button's top-left corner plus an offset that starts as half the button's size. Create depends on
 * its order of calls, because SetFrames resets both the offset and the translate flag, and the
 * caption must be rendered before its box can be measured.
 */
#include "gui/looks/GStTtfButtonAnimator.h"

#include <new>

#include "base/data/GDataset.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"
#include "gui/looks/LookFrames.h"

namespace {

// The caption's look state for a button look state; -1 leaves it alone.
int CaptionState(int state) {
  switch (state) {
    case 0:
    case 1:
    case 2:
      return state;
    case 8:
      // The caption numbers these two states differently, so they are translated. Button states
      // such as 3 and 4 must not pass through unchanged, because to the caption they mean what 8
      // and 9 mean to the button.
      return 3;
    case 9:
      return 4;
    default:
      return -1;
  }
}

}  // namespace

GStTtfButtonAnimator::~GStTtfButtonAnimator() { caption.FreeImage(); }

void GStTtfButtonAnimator::AttachToLayer(GSpriteLayer* layer) {
  GStButtonAnimator::AttachToLayer(layer);
  caption.AttachToLayer(layer);
}

void GStTtfButtonAnimator::DetachFromLayer(GSpriteLayer* layer) {
  caption.DetachFromLayer(layer);
  GStButtonAnimator::DetachFromLayer(layer);
}

int GStTtfButtonAnimator::InitCaption(GBitmapStore* bitmaps, int px, int py, const GWideString& text,
                                      int colour, const char* fontFile, int size) {
  return caption.Init(bitmaps, px, py, text, colour, fontFile, size, nullptr);
}

GRect GStTtfButtonAnimator::GetCaptionBox() {
  const GImage* image = caption.GetImage();
  if (image == nullptr) return GRect();
  const GSprite& sprite = *caption.GetSprite();
  GRect box;
  // The sprite's position is the centre of the image, so half the size is taken off: a 61 by 20
  // image at (100, 50) has its corner at (70, 40).
  box.SetPosSize(sprite.x.ToInt() - image->width / 2, sprite.y.ToInt() - image->height / 2, image->width,
                 image->height);
  return box;
}

void GStTtfButtonAnimator::MoveTextOffset(int16_t dx, int16_t dy) {
  // Adds to the current offset and moves nothing by itself; the caption follows at the next SetPos
  // or SetCenter.
  offsetX = static_cast<int16_t>(offsetX + dx);
  offsetY = static_cast<int16_t>(offsetY + dy);
}

int GStTtfButtonAnimator::SetFrames(GBitmapStore* bitmaps, int16_t normal, int16_t hover, int16_t pressed) {
  GStButtonAnimator::SetFrames(bitmaps, normal, hover, pressed);
  // Replaces any earlier offset, so a call to MoveTextOffset has to come after this one. Bounds
  // 120 wide and 31 high give 60 and 15.
  offsetX = static_cast<int16_t>(bounds.Width() / 2);
  offsetY = static_cast<int16_t>(bounds.Height() / 2);
  caption.SetTranslate(1);
  return 1;
}

void GStTtfButtonAnimator::SetState(int state) {
  // Tested before either part is touched; otherwise a frozen button would still pass the new state
  // on to its caption.
  if (frozen != 0) return;
  GStButtonAnimator::SetState(state);
  const int captionState = CaptionState(state);
  if (captionState >= 0) caption.SetState(captionState);
}

void GStTtfButtonAnimator::SetPos(int px, int py) {
  GStButtonAnimator::SetPos(px, py);
  caption.SetPos(px + offsetX, py + offsetY);
}

void GStTtfButtonAnimator::SetCenter(int cx, int cy) {
  GStButtonAnimator::SetCenter(cx, cy);
  // The centre less half the size is the top-left corner, to which the offset is added as in
  // SetPos. With the default offset the halves cancel and the caption lands on (cx, cy); an extra
  // text offset of 5 puts it at cx + 5.
  caption.SetPos(cx + offsetX - bounds.Width() / 2, cy + offsetY - bounds.Height() / 2);
}

void GStTtfButtonAnimator::SetAlpha(int alpha) {
  GStButtonAnimator::SetAlpha(alpha);
  caption.SetAlpha(alpha);
}

int GStTtfButtonAnimator::Save(GDataset* node) {
  node->SetAttributeString("Class", "GStTtfButtonAnimator");
  node->SetAttributeString("ID", name);
  node->SetAttributeString("Caption", caption.IsTranslate() != 0 ? caption.GetText() : captionKey);
  node->SetAttributeString("Fontname", caption.GetFontFile());
  node->SetAttributeInt("Fontsize", caption.GetFontSize());
  node->SetAttributeString("TextColor", ColourText(static_cast<uint32_t>(caption.GetColor())));
  node->SetAttributeInt("Translate", caption.IsTranslate());
  node->SetAttributeInt("Pos_x", x);
  node->SetAttributeInt("Pos_y", y);
  node->SetAttributeInt("Reg_x1", bounds.left);
  node->SetAttributeInt("Reg_y1", bounds.top);
  node->SetAttributeInt("Reg_x2", bounds.right);
  node->SetAttributeInt("Reg_y2", bounds.bottom);
  return 1;
}

GCAnimator* GStTtfButtonAnimator::Create(GDataset* node, GBaseApp* core, GBaseControl*) {
  auto* look = new (std::nothrow) GStTtfButtonAnimator;
  if (look == nullptr) return nullptr;
  look->SetCreationNode(node);
  GBitmapStore* bitmaps = core != nullptr ? core->GetBitmapStore() : nullptr;
  const GWideString id = node->GetAttributeString("ID", "");
  const int first = look_frames::Find(bitmaps, id);
  if (id.IsEmpty()) {
    look->SetFrames(bitmaps, -1, -1, -1);
  } else {
    // The bitmaps are consecutive in the store: a first index of 40 gives 40, 41 and 42, and a
    // further one without an image becomes -1.
    look->SetFrames(bitmaps, static_cast<int16_t>(first), look_frames::After(bitmaps, first, 1),
                    look_frames::After(bitmaps, first, 2));
  }
  look->SetName(id);
  look->MoveTextOffset(static_cast<int16_t>(node->GetAttributeInt("DeltaTextX", 0)),
                       static_cast<int16_t>(node->GetAttributeInt("DeltaTextY", 0)));
  GRect given(node->GetAttributeInt("Reg_x1", 0), node->GetAttributeInt("Reg_y1", 0),
              node->GetAttributeInt("Reg_x2", 0), node->GetAttributeInt("Reg_y2", 0));
  const int px = node->GetAttributeInt("Pos_x", 0);
  const int py = node->GetAttributeInt("Pos_y", 0);
  look->captionKey = node->GetAttributeString("Caption", "");
  // Every line centred on the others, the whole centred on its point.
  look->caption.SetAlign(1, 1);
  // Comes after SetFrames, which switches translation on, and before InitCaption, which hands the
  // text to the label.
  look->caption.SetTranslate(node->GetAttributeInt("Translate", 1));
  look->caption.SetDictionary(core != nullptr ? core->GetDictionary() : nullptr);
  look->InitCaption(bitmaps, px, py, look->captionKey, ReadColourAttribute(node, "TextColor", 0),
                    node->GetAttributeString("Fontname", "").Narrow(), node->GetAttributeInt("Fontsize", 18));
  // A caption without bitmaps is the whole button.
  const GRect box = look->caption.GetBox();
  if (id.IsEmpty()) {
    // There is no bitmap to centre on, so half the text's own box becomes the offset and Pos_x,
    // Pos_y mark the top-left corner of the text: a box 90 wide puts the caption's centre at px +
    // 45.
    look->offsetX = static_cast<int16_t>(box.Width() / 2);
    look->offsetY = static_cast<int16_t>(box.Height() / 2);
  }
  // A region of at most 1 by 1, which includes absent Reg_ attributes, counts as not given. It is
  // then taken from the text box or the first bitmap; when "ID" names no bitmap it stays as read.
  if (given.Width() <= 1 && given.Height() <= 1) {
    if (id.IsEmpty()) {
      given = box;
    } else if (look_frames::Exists(bitmaps, first)) {
      const GImage* image = bitmaps->GetImage(first);
      given.Set(0, 0, image->width, image->height);
    }
  }
  look->SetBounds(given);
  // InitCaption was given the bare position; this call adds the final offset to it.
  look->SetPos(px, py);
  return look;
}

namespace {
// Evaluated during static initialization for the sake of the registration; the value is not used.
[[maybe_unused]] const int kRegistered =
    GControlFactory::Instance().RegisterAnimator("GStTtfButtonAnimator", GStTtfButtonAnimator::Create);
}  // namespace
