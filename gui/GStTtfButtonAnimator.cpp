/*
 * Adds a rendered text image to a bitmap button and keeps it in step with the button's position,
 * state and alpha. Create reads a dataset node, sets the frames and text offset, then has
 * InitCaption open the font and render; SetCaption later renders again through the same path. The
 * image lives in a dynamic slot of the bitmap store, owned by this object through captionSlot, so
 * the store must outlive it. Moves pass through PlaceCaption, which puts the caption's centre at
 * the button's corner plus offsetX and offsetY.
 */
#include "gui/GStTtfButtonAnimator.h"

#include <new>

#include "base/GDataset.h"
#include "graphics/font/GTtfFont.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "gui/GBaseApp.h"
#include "gui/GControlFactory.h"
#include "gui/LookFrames.h"

GStTtfButtonAnimator::GStTtfButtonAnimator() {
  captionSprite.alignment = alCentre;
  captionSprite.drawMode = dmPlaneAlpha;
  captionSprite.alpha = 255;
  // Frame -1 stands for no caption image; FreeCaptionImage returns to it.
  captionSprite.frame = GFixed::FromInt(-1);
}

// Defined here because the header only declares GTtfFont, and destroying the unique_ptr needs the
// full type.
GStTtfButtonAnimator::~GStTtfButtonAnimator() { FreeCaptionImage(); }

// Can be called repeatedly: captionSlot goes back to -1, so the same slot is not freed twice. The
// frame is reset too, so the sprite no longer refers to the freed image.
void GStTtfButtonAnimator::FreeCaptionImage() {
  if (captionSlot >= 0 && store != nullptr) store->GetSlots()->Free(captionSlot);
  captionSlot = -1;
  captionSprite.frame = GFixed::FromInt(-1);
  captionSprite.visible = 0;
}

void GStTtfButtonAnimator::AttachToLayer(GSpriteLayer* layer) {
  GStButtonAnimator::AttachToLayer(layer);
  layer->AddSprite(&captionSprite);
}

void GStTtfButtonAnimator::DetachFromLayer(GSpriteLayer* layer) {
  layer->RemoveSprite(&captionSprite);
  GStButtonAnimator::DetachFromLayer(layer);
}

// The old image is freed before anything is checked, so an empty text, a missing face or a failed
// rendering leaves no caption rather than the previous one. The sprite's position is not touched.
void GStTtfButtonAnimator::RenderCaption() {
  FreeCaptionImage();
  if (font == nullptr || !font->HasFace() || store == nullptr || shownText.IsEmpty()) return;
  const int16_t index = font->RenderText(shownText, nullptr, static_cast<int16_t>(fontSize),
                                         static_cast<uint32_t>(colour), 0, 0);
  if (index < 0) return;
  // RenderText returns an index that counts the store's fixed images first, while the slot table
  // starts at 0. With 300 fixed images, index 305 is slot 5; the sprite keeps 305 and Free gets 5.
  captionSlot = index - store->GetFixedCount();
  captionSprite.frame = GFixed::FromInt(index);
  captionSprite.drawnFrame = GFixed::FromInt(-1);
  // Uses the last visibility chosen by SetState, so a new text on a hidden button stays hidden.
  look_frames::Show(captionSprite, store, captionShown);
}

int GStTtfButtonAnimator::InitCaption(GBitmapStore* bitmaps, int px, int py, const GWideString& key,
                                      int textColour, const char* file, int size) {
  store = bitmaps;
  captionKey = key;
  colour = textColour;
  fontSize = size;
  fontFile = file != nullptr ? file : "";
  font = std::make_unique<GTtfFont>(bitmaps);
  // The result of loading is not checked here; RenderCaption asks HasFace and leaves the caption
  // empty without one.
  if (file != nullptr && file[0] != '\0') font->LoadFace(file, 0);
  shownText = look_frames::CaptionText(captionKey, translate != 0, dictionary);
  RenderCaption();
  PlaceCaption(px, py);
  return captionSlot >= 0 ? 1 : 0;
}

// Leaves captionKey as it was. The sprite is aligned by its centre, so a longer text grows to both
// sides of the same point.
void GStTtfButtonAnimator::SetCaption(const GWideString& text) {
  shownText = look_frames::CaptionText(text, translate != 0, dictionary);
  RenderCaption();
}

GRect GStTtfButtonAnimator::GetCaptionBox() const {
  const GImage* image = look_frames::Exists(store, captionSprite.frame.ToInt())
                            ? store->GetImage(captionSprite.frame.ToInt())
                            : nullptr;
  if (image == nullptr) return GRect();
  const int cx = captionSprite.x.ToInt(), cy = captionSprite.y.ToInt();
  GRect box;
  // Works back from the centre with whole halves: a 40 x 11 image centred on (100, 50) gets its
  // corner at (80, 45).
  box.SetPosSize(cx - image->width / 2, cy - image->height / 2, image->width, image->height);
  return box;
}

void GStTtfButtonAnimator::PlaceCaption(int px, int py) {
  captionSprite.SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
}

void GStTtfButtonAnimator::MoveTextOffset(int16_t dx, int16_t dy) {
  offsetX = static_cast<int16_t>(offsetX + dx);
  offsetY = static_cast<int16_t>(offsetY + dy);
}

int GStTtfButtonAnimator::SetFrames(GBitmapStore* bitmaps, int16_t normal, int16_t hover, int16_t pressed) {
  GStButtonAnimator::SetFrames(bitmaps, normal, hover, pressed);
  // The offset starts at the middle of the bounds, (60, 20) for a 120 x 40 button. This overwrites
  // any earlier MoveTextOffset and also turns translation on, so callers must adjust both
  // afterwards.
  offsetX = static_cast<int16_t>(bounds.Width() / 2);
  offsetY = static_cast<int16_t>(bounds.Height() / 2);
  translate = 1;
  return 1;
}

void GStTtfButtonAnimator::SetState(int state) {
  // A frozen look ignores the state altogether, so caption and button stay as they were.
  if (frozen != 0) return;
  GStButtonAnimator::SetState(state);
  // States 0 and 2 hide the caption, 1 shows it, 8 dims it and 9 restores full alpha. Other states
  // reach only the base class.
  switch (state) {
    case 0:
    case 2:
      captionShown = false;
      captionSprite.visible = 0;
      break;
    case 1:
      captionShown = true;
      look_frames::Show(captionSprite, store, true);
      break;
    case 8:
      captionSprite.alpha = 128;
      break;
    case 9:
      captionSprite.alpha = 255;
      break;
  }
}

void GStTtfButtonAnimator::SetPos(int px, int py) {
  GStButtonAnimator::SetPos(px, py);
  PlaceCaption(px + offsetX, py + offsetY);
}

void GStTtfButtonAnimator::SetCenter(int cx, int cy) {
  GStButtonAnimator::SetCenter(cx, cy);
  // Subtracting half the bounds turns the centre back into the corner that the offset is measured
  // from. With width 120, offset 65 and cx 200 the caption goes to 205, keeping its shift of 5.
  PlaceCaption(cx + offsetX - bounds.Width() / 2, cy + offsetY - bounds.Height() / 2);
}

void GStTtfButtonAnimator::SetAlpha(int alpha) {
  GStButtonAnimator::SetAlpha(alpha);
  captionSprite.alpha = static_cast<uint8_t>(alpha);
}

int GStTtfButtonAnimator::Save(GDataset* node) {
  node->SetAttributeString("Class", "GStTtfButtonAnimator");
  node->SetAttributeString("ID", name);
  node->SetAttributeString("Caption", translate != 0 ? shownText : captionKey);
  node->SetAttributeString("Fontname", fontFile);
  node->SetAttributeInt("Fontsize", fontSize);
  char text[16];
  // Colours are saved in hexadecimal, 255 as 0xFF. The cast keeps a negative value to eight
  // digits, so the text fits the buffer.
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(colour));
  node->SetAttributeString("TextColor", GWideString(text));
  node->SetAttributeInt("Translate", translate);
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
  look->SetDictionary(core != nullptr ? core->GetDictionary() : nullptr);
  const GWideString id = node->GetAttributeString("ID", "");
  const int first = look_frames::Find(bitmaps, id);
  if (id.IsEmpty()) {
    look->SetFrames(bitmaps, -1, -1, -1);
  } else {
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
  // Must follow SetFrames, which sets translate to 1, and precede InitCaption, which reads it to
  // choose the text.
  look->translate = node->GetAttributeInt("Translate", 1);
  look->InitCaption(bitmaps, px, py, node->GetAttributeString("Caption", ""),
                    node->GetAttributeInt("TextColor", 0), node->GetAttributeString("Fontname", "").Narrow(),
                    node->GetAttributeInt("Fontsize", 18));
  // The caption's own box, for a look without bitmaps.
  int boxWidth = 0, boxHeight = 0;
  if (const GImage* image = look_frames::Exists(bitmaps, look->captionSprite.frame.ToInt())
                                ? bitmaps->GetImage(look->captionSprite.frame.ToInt())
                                : nullptr) {
    boxWidth = image->width;
    boxHeight = image->height;
  }
  // Without bitmaps the offset becomes half the caption image, so Pos_x and Pos_y name the
  // caption's top left corner. This replaces the DeltaText shift applied above.
  if (id.IsEmpty()) {
    look->offsetX = static_cast<int16_t>(boxWidth / 2);
    look->offsetY = static_cast<int16_t>(boxHeight / 2);
  }
  // A box of at most one pixel both ways counts as not given and is taken from the caption or the
  // first bitmap. A box of 1 x 50 is kept.
  if (given.Width() <= 1 && given.Height() <= 1) {
    if (id.IsEmpty()) {
      given.SetPosSize(0, 0, boxWidth, boxHeight);
    } else if (look_frames::Exists(bitmaps, first)) {
      const GImage* image = bitmaps->GetImage(first);
      given.Set(0, 0, image->width, image->height);
    }
  }
  look->SetBounds(given);
  // InitCaption placed the caption on the bare position; this call, made once the offsets are
  // final, moves it to its proper point.
  look->SetPos(px, py);
  return look;
}

namespace {
// The initialiser runs during static initialisation and registers Create under the same name that
// Save writes as "Class".
[[maybe_unused]] const int kRegistered =
    GControlFactory::Instance().RegisterAnimator("GStTtfButtonAnimator", GStTtfButtonAnimator::Create);
}  // namespace
