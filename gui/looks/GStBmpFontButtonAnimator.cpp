/*
 * Draws a button as one bitmap sprite with an optional bitmap-font caption and switches both
 * together when the state changes. Load reads the dialog element into three StateLook records,
 * builds the caption from the normal one and hands the frames to the base class. SetState then
 * picks a bitmap through ShowBitmap and a record through ApplyState. The caption may be null, so
 * code that touches it checks first. The bounds follow what is drawn: the bitmap's size, or the
 * caption's when the frame has no image.
 */
#include "gui/looks/GStBmpFontButtonAnimator.h"

#include <new>

#include "base/data/GDataset.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/surface/GImage.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"
#include "gui/looks/LookFrames.h"

namespace {
// The elements of the normal, active and pressed states, in that order.
constexpr const char* kStateElements[GStBmpFontButtonAnimator::kCaptionStates] = {
    "NormalState", "ActiveState", "PressState"};
}  // namespace

// The look owns its caption; deleting a null one does nothing.
GStBmpFontButtonAnimator::~GStBmpFontButtonAnimator() { delete caption; }

void GStBmpFontButtonAnimator::AttachToLayer(GSpriteLayer* layer) {
  GStButtonAnimator::AttachToLayer(layer);
  // The caption is a sprite of its own beside the button's, so DetachFromLayer has to take both
  // off again.
  if (caption != nullptr) caption->AddToLayer(layer);
}

void GStBmpFontButtonAnimator::DetachFromLayer(GSpriteLayer* layer) {
  GStButtonAnimator::DetachFromLayer(layer);
  if (caption != nullptr) caption->RemoveFromLayer(layer);
}

// Values in running carry over from one reading to the next: a key the node lacks keeps what the
// previous reading left. The font is the exception. It is looked up afresh on each call, so a
// state does not inherit the font of the one before.
void GStBmpFontButtonAnimator::ReadState(GDataset* node, GBmpFontManager* fonts, StateLook& running,
                                         StateLook& into) {
  GBmpTextFormat& f = running.format;
  running.colour = node->GetAttributeInt("Color", running.colour);
  running.font = fonts != nullptr ? fonts->FindFont(node->GetAttributeString("Fontname", "")) : nullptr;
  // The casts narrow without a check, so offsets must fit 16 bits and the signed spacings 8 bits:
  // a Distance of 200 would be stored as -56.
  running.offsetX = static_cast<int16_t>(node->GetAttributeInt("Text_x", running.offsetX));
  running.offsetY = static_cast<int16_t>(node->GetAttributeInt("Text_y", running.offsetY));
  f.alignment = static_cast<uint8_t>(node->GetAttributeInt("Align", f.alignment));
  f.letterSpacing = static_cast<int8_t>(node->GetAttributeInt("Distance", f.letterSpacing));
  f.fixedPitch = node->GetAttributeInt("FixedFont", f.fixedPitch);
  f.cellHeight = static_cast<int16_t>(node->GetAttributeInt("HChar", f.cellHeight));
  f.spaceWidth = static_cast<int8_t>(node->GetAttributeInt("SpaceSize", f.spaceWidth));
  f.lineSpacing = static_cast<int8_t>(node->GetAttributeInt("UnderLineDistance", f.lineSpacing));
  f.vertical = node->GetAttributeInt("Vertical", f.vertical);
  f.cellWidth = static_cast<int16_t>(node->GetAttributeInt("WChar", f.cellWidth));
  into = running;
}

// The order matters: the records are read first because the caption is built from the normal one,
// and x and y are set before SetFrames, which ends by calling SetPos with them.
void GStBmpFontButtonAnimator::Load(GDataset* node, GBitmapStore* bitmaps, GBmpFontManager* fonts,
                                    GDictionary* dictionary) {
  maxAlpha = 255;
  const GWideString id = node->GetAttributeString("ID", "");
  const int first = look_frames::Find(bitmaps, id);
  SetName(id);
  StateLook running;
  running.format.lineSpacing = 10;
  running.format.cellWidth = 20;
  running.format.cellHeight = 20;
  running.format.spaceWidth = 10;
  running.format.letterSpacing = 2;
  // An active or pressed state whose child element is missing keeps this empty record; its null
  // font makes ApplyState leave the caption alone.
  for (StateLook& look : looks) look = StateLook();
  ReadState(node, fonts, running, looks[kNormal]);
  // The children build on each other in array order. With Text_x 4 on the element, 6 in
  // ActiveState and none in the other two, the normal offset is 4, the active one 6 and the
  // pressed one also 6.
  for (int i = 0; i < kCaptionStates; ++i) {
    if (GDataset* child = node->Child(kStateElements[i])) ReadState(child, fonts, running, looks[i]);
  }
  caption = GBmpTextSprite::Create(looks[kNormal].font,
                                   static_cast<int16_t>(node->GetAttributeInt("MaxTextLength", 10)));
  translate = node->GetAttributeInt("Translate", 1);
  // The key is kept apart from the shown text so that Save can write it back in place of its
  // translation.
  captionKey = node->GetAttributeString("Caption", "");
  if (caption != nullptr) {
    caption->SetFormat(looks[kNormal].format);
    caption->SetColour(static_cast<uint32_t>(looks[kNormal].colour));
    caption->SetText(look_frames::CaptionText(captionKey, translate != 0, dictionary));
  }
  const int px = node->GetAttributeInt("Pos_x", 0);
  const int py = node->GetAttributeInt("Pos_y", 0);
  x = static_cast<int16_t>(px);
  y = static_cast<int16_t>(py);
  if (caption != nullptr) {
    caption->SetPosition(GFixed::FromInt(px + looks[kNormal].offsetX),
                         GFixed::FromInt(py + looks[kNormal].offsetY));
  }
  // SetFrames calls the virtual SetState and SetPos, so the versions of this class run and reach
  // the caption. It also takes bounds from the hover bitmap, which is why the rectangle worked out
  // below is stored afterwards.
  SetFrames(bitmaps, static_cast<int16_t>(first), look_frames::After(bitmaps, first, 1),
            look_frames::After(bitmaps, first, 2));
  GRect given(node->GetAttributeInt("Reg_x1", 0), node->GetAttributeInt("Reg_y1", 0),
              node->GetAttributeInt("Reg_x2", 0), node->GetAttributeInt("Reg_y2", 0));
  // Edges are inclusive, so missing Reg keys give 0,0,0,0 with a size of 1 by 1, which counts as
  // not given. Both sides must be that small: a rectangle 1 wide and 20 high is kept.
  if (given.Width() <= 1 && given.Height() <= 1) {
    if (look_frames::Exists(bitmaps, first)) {
      const GImage* image = bitmaps->GetImage(first);
      given.Set(0, 0, image->width, image->height);
    } else if (caption != nullptr) {
      given.SetPosSize(px + looks[kNormal].offsetX, py + looks[kNormal].offsetY, caption->GetWidth(),
                       caption->GetHeight());
    }
  }
  bounds = given;
  SetPos(px, py);
}

// Unlike ShowFrame of the base class, this also refits bounds to the new bitmap, so the clickable
// area can change with the state.
void GStBmpFontButtonAnimator::ShowBitmap(int frame) {
  sprite.frame = GFixed::FromInt(frame);
  const GImage* image = look_frames::Exists(store, frame) ? store->GetImage(frame) : nullptr;
  if (image == nullptr) {
    // With no image the caption stands in for the button, and bounds become its current position
    // and size.
    sprite.visible = 0;
    if (caption != nullptr) {
      const GFixedPos at = caption->GetPosition();
      bounds.SetPosSize(at.x.ToInt(), at.y.ToInt(), caption->GetWidth(), caption->GetHeight());
    }
    return;
  }
  // States 0, 1 and 2 switch sprite and caption together, so the caption's visibility tells
  // whether the button is shown. A frame change therefore does not bring a hidden button into
  // view.
  sprite.visible = (caption != nullptr ? !caption->IsHidden() : spriteShown) ? 1 : 0;
  bounds.SetPosSize(x, y, image->width, image->height);
}

void GStBmpFontButtonAnimator::ApplyState(int i) {
  const StateLook& look = looks[i];
  // A record without a font changes nothing at all: colour, layout and offset of the previous
  // state stay too.
  if (look.font == nullptr || caption == nullptr) return;
  caption->SetFormat(look.format);
  caption->SetFont(look.font);
  // Offsets count from the look's position: with x 100 and an offset of 3 the caption goes to 103.
  caption->SetPosition(GFixed::FromInt(x + look.offsetX), GFixed::FromInt(y + look.offsetY));
  caption->SetColour(static_cast<uint32_t>(look.colour));
}

void GStBmpFontButtonAnimator::SetState(int state) {
  // A state that TakeState turns down leaves bitmap, caption and alpha untouched.
  if (!TakeState(state)) return;
  switch (state) {
    case 0:
    case 2:
      ShowSprite(false);
      if (caption != nullptr) caption->SetVisible(0);
      break;
    case 1:
      ShowSprite(true);
      if (caption != nullptr) caption->SetVisible(1);
      break;
    case 3:
      ShowBitmap(pressedFrame);
      ApplyState(kPressed);
      break;
    case 4:
    case 6:
    case 7:
      ShowBitmap(normalFrame);
      ApplyState(kNormal);
      break;
    case 5:
      ShowBitmap(hoverFrame);
      ApplyState(kActive);
      break;
    case 8:
      maxAlpha = 128;
      // The alpha form is prepared before the alpha drops to 128. A negative frame index means
      // there is no bitmap, and the remap is skipped.
      if (sprite.frame.ToInt() >= 0) BlitTypeRemap(sprite, store);
      if (caption != nullptr) caption->SetAlpha(128);
      sprite.alpha = 128;
      break;
    case 9:
      maxAlpha = 255;
      if (caption != nullptr) caption->SetAlpha(255);
      sprite.alpha = 255;
      break;
  }
}

void GStBmpFontButtonAnimator::SetPos(int px, int py) {
  GStButtonAnimator::SetPos(px, py);
  if (caption != nullptr) {
    // Moving the look uses the normal state's offset; ApplyState puts in the offset of another
    // state when that state is entered.
    caption->SetPosition(GFixed::FromInt(px + looks[kNormal].offsetX),
                         GFixed::FromInt(py + looks[kNormal].offsetY));
  }
}

void GStBmpFontButtonAnimator::SetAlpha(int alpha) {
  // The check comes before the base call so that bitmap and caption keep the same alpha. While
  // disabled, with a maximum of 128, a call with 200 changes neither and one with 100 changes
  // both.
  if (alpha > maxAlpha) return;
  GStButtonAnimator::SetAlpha(alpha);
  if (caption != nullptr) caption->SetAlpha(static_cast<uint8_t>(alpha));
}

int GStBmpFontButtonAnimator::Save(GDataset* node) {
  node->SetAttributeString("Class", "GStBmpFontButtonAnimator");
  node->SetAttributeString("ID", name);
  node->SetAttributeString("Fontname",
                           looks[kNormal].font != nullptr ? looks[kNormal].font->GetName() : GWideString());
  // With translation on, the key is written, not the translated text, so a reload can translate it
  // again. With it off, the caption's present text is written.
  node->SetAttributeString("Caption", translate != 0 || caption == nullptr ? captionKey : caption->GetText());
  node->SetAttributeInt("Translate", translate);
  node->SetAttributeInt("Pos_x", x);
  node->SetAttributeInt("Pos_y", y);
  node->SetAttributeInt("Reg_x1", bounds.left);
  node->SetAttributeInt("Reg_y1", bounds.top);
  node->SetAttributeInt("Reg_x2", bounds.right);
  node->SetAttributeInt("Reg_y2", bounds.bottom);
  node->SetAttributeInt("MaxTextLength", caption != nullptr ? caption->GetCapacity() : 0);
  for (int i = 0; i < kCaptionStates; ++i) {
    GDataset* child = node->Child(kStateElements[i]);
    // An existing child is reused, so saving twice into one node adds no second set. If no child
    // can be added, that state is left out and Save still returns 1.
    if (child == nullptr) child = node->AddChild(kStateElements[i]);
    if (child != nullptr) SaveState(child, looks[i]);
  }
  return 1;
}

void GStBmpFontButtonAnimator::SaveState(GDataset* node, const StateLook& look) {
  node->SetAttributeString("Fontname", look.font != nullptr ? look.font->GetName() : GWideString());
  node->SetAttributeInt("SpaceSize", look.format.spaceWidth);
  node->SetAttributeInt("Distance", look.format.letterSpacing);
  node->SetAttributeInt("Text_x", look.offsetX);
  node->SetAttributeInt("Text_y", look.offsetY);
}

// A null core is allowed and passes null services on to Load, but node is read at once and must
// not be null.
GCAnimator* GStBmpFontButtonAnimator::Create(GDataset* node, GBaseApp* core, GBaseControl*) {
  auto* look = new (std::nothrow) GStBmpFontButtonAnimator;
  if (look == nullptr) return nullptr;
  look->SetCreationNode(node);
  look->Load(node, core != nullptr ? core->GetBitmapStore() : nullptr,
             core != nullptr ? core->GetBmpFontManager() : nullptr,
             core != nullptr ? core->GetDictionary() : nullptr);
  return look;
}

namespace {
// The initialiser registers the creator before main runs, and the constant exists just for that.
// The name must match the Class that Save writes.
[[maybe_unused]] const int kRegistered = GControlFactory::Instance().RegisterAnimator(
    "GStBmpFontButtonAnimator", GStBmpFontButtonAnimator::Create);
}  // namespace
