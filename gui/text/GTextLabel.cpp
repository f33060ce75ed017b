/*
 * Lays out a text as lines, renders them into one image and shows it with a sprite; it also
 * registers the creators that build the label and its look by class name. The control forwards
 * texts and states to its look. Both loaders gather settings and end in Init, which opens the font
 * and calls SetText. SetText translates, splits, measures, gets an image slot, draws and finally
 * points the sprite at the result. The slot belongs to the look until FreeImage returns it, and
 * the shown flag keeps the wanted visibility while there is no image.
 */
#include "gui/text/GTextLabel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/data/GCfgTree.h"
#include "base/data/GDataset.h"
#include "base/data/GDictionary.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"
#include "gui/text/GTextFace.h"
#include "platform/files/PlatformUtils.h"

namespace {

constexpr uint8_t kPlaneAlphaMode = 3;

// The look is not built here: the control just keeps its node and the class name of its look,
// which is empty when there is no "Animator" child.
GBaseControl* CreateTextLabel(GDataset* node, GBaseApp*) {
  GTextLabel* label = new (std::nothrow) GTextLabel;
  if (label == nullptr) return nullptr;
  label->SetCreationNode(node);
  GDataset* look = node->Child("Animator");
  label->SetAnimatorClass(look != nullptr ? look->GetAttributeString("Class", "").Narrow() : "");
  label->SetName(node->GetAttributeString("Name", ""));
  return label;
}

// The text look base draws nothing and cannot be named in a dialog file.
GCAnimator* CreateTextLabelBaseLook(GDataset*, GBaseApp*, GBaseControl*) {
  AlertBox("Загрузка GStTextLabelAnimator из XML НЕ поддерживается!");
  return nullptr;
}

GCAnimator* CreateTtfLabelLook(GDataset* node, GBaseApp* core, GBaseControl*) {
  GStTtfTextLabelAnimator* look = new (std::nothrow) GStTtfTextLabelAnimator;
  if (look == nullptr) return nullptr;
  // Without a core the store is null, so Init returns 0 and the look is deleted again.
  GBitmapStore* store = core != nullptr ? core->GetBitmapStore() : nullptr;
  GDictionary* dictionary = core != nullptr ? core->GetDictionary() : nullptr;
  if (look->Load(node, store, dictionary) == 0) {
    delete look;
    return nullptr;
  }
  return look;
}

[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterControl("TEXT LABEL", "GStTextLabelAnimator", CreateTextLabel),
    GControlFactory::Instance().RegisterAnimator("GStTextLabelAnimator", CreateTextLabelBaseLook),
    GControlFactory::Instance().RegisterAnimator("GStTtfTextLabelAnimator", CreateTtfLabelLook),
};

// Gives null both for no look and for a look of another kind, so callers need a single check.
GStTextLabelAnimator* TextLook(GCAnimator* look) { return dynamic_cast<GStTextLabelAnimator*>(look); }

}  // namespace

GWideString ColourText(uint32_t colour) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", colour);
  return GWideString(buffer);
}

// A missing or empty attribute gives the fallback. "0xFF8000" reads as 16744448 and "255" as plain
// decimal 255.
int ReadColourAttribute(GDataset* node, const char* name, int fallback) {
  const GWideString text = node->GetAttributeString(name, "");
  if (text.IsEmpty()) return fallback;
  const bool hex = text.Length() > 1 && text.At(0) == u'0' && (text.At(1) == u'x' || text.At(1) == u'X');
  // Colours above 0x7FFFFFFF keep their bit pattern.
  if (hex) return static_cast<int>(std::strtoul(text.Narrow() + 2, nullptr, 16));
  return text.ToInt(10);
}

// The length is tested before the "~": "~Ab" becomes "Ab", but "~A" has two units and comes back
// whole. Without a dictionary the "~" stays too.
GWideString TranslateText(const GWideString& text, GDictionary* dictionary) {
  if (dictionary == nullptr || text.Length() <= 2) return text;
  if (text.At(0) == u'~') return text.SubString(1, text.Length() - 1);
  return dictionary->Lookup(text);
}

// GTextLabel

void GTextLabel::Update() {
  if (animator != nullptr) animator->Update();
}

int GTextLabel::Save(GDataset* node) {
  GBaseControl::Save(node);
  node->SetAttributeString("Name", GetName());
  return 1;
}

void GTextLabel::SetVisible(int flag) {
  visible = flag;
  SetLookState(flag != 0 ? 1 : 2);
}

// An unchanged flag is dropped here, while SetVisible passes its state on at each call.
void GTextLabel::SetEnabled(int flag) {
  if (flag == enabled) return;
  enabled = flag;
  SetLookState(flag != 0 ? 4 : 3);
}

void GTextLabel::SetText(const GWideString& newText) {
  if (GStTextLabelAnimator* look = TextLook(animator)) look->SetText(newText);
}

GWideString GTextLabel::GetText() {
  GStTextLabelAnimator* look = TextLook(animator);
  return look != nullptr ? look->GetText() : GWideString();
}

// GStTextLabelAnimator

void GStTextLabelAnimator::SetState(int state) { TakeState(state); }

// GStTtfTextLabelAnimator

GStTtfTextLabelAnimator::GStTtfTextLabelAnimator() = default;

GStTtfTextLabelAnimator::~GStTtfTextLabelAnimator() = default;

void GStTtfTextLabelAnimator::AttachToLayer(GSpriteLayer* layer) { layer->AddSprite(&sprite); }

void GStTtfTextLabelAnimator::DetachFromLayer(GSpriteLayer* layer) {
  layer->RemoveSprite(&sprite);
  FreeImage();
}

// The flag shown is left alone, so a label that was visible appears again once its next SetText
// has rendered an image.
void GStTtfTextLabelAnimator::FreeImage() {
  if (store != nullptr && slot >= 0) store->GetSlots()->Free(slot);
  slot = -1;
  image = nullptr;
  sprite.frame = GFixed::FromInt(-1);
  sprite.visible = 0;
}

// States 0, 1, 2 and 5 decide visibility; 3 and 4 change just the opacity, so a hidden label can
// be disabled or enabled without appearing.
void GStTtfTextLabelAnimator::SetState(int state) {
  if (!TakeState(state)) return;
  switch (state) {
    case 0:
    case 2:
      shown = 0;
      sprite.visible = 0;
      break;
    case 1:
    case 5:
      shown = 1;
      // A label without an image has nothing to show.
      sprite.visible = image != nullptr ? 1 : 0;
      break;
    case 3:
      sprite.alpha = 128;
      break;
    case 4:
      sprite.alpha = 255;
      break;
    default:
      break;
  }
}

void GStTtfTextLabelAnimator::SetPos(int px, int py) {
  sprite.SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
  GCAnimator::SetPos(px, py);
}

void GStTtfTextLabelAnimator::SetCenter(int cx, int cy) {
  sprite.SetPosition(GFixed::FromInt(cx - bounds.Width() / 2), GFixed::FromInt(cy - bounds.Height() / 2));
  GCAnimator::SetCenter(cx, cy);
}

int GStTtfTextLabelAnimator::Save(GDataset* node) {
  node->SetAttributeString("Class", "GStTtfTextLabelAnimator");
  // With translation on, text already holds the translated words, so it is not written as the
  // caption.
  if (translate == 0) node->SetAttributeString("Caption", text);
  node->SetAttributeString("Fontname", fontFile);
  node->SetAttributeString("Color", ColourText(colour));
  node->SetAttributeInt("Pos_x", x);
  node->SetAttributeInt("Pos_y", y);
  node->SetAttributeInt("Width", box.Width());
  node->SetAttributeInt("Height", box.Height());
  node->SetAttributeInt("Fontsize", fontSize);
  node->SetAttributeInt("AlignText", textAlign);
  node->SetAttributeInt("AlignPos", positionAlign);
  node->SetAttributeInt("FixedHeight", fixedHeight);
  node->SetAttributeInt("Translate", translate);
  return 1;
}

// Pixels are three bytes with the low byte of the colour first: 0x112233 is stored as 33, 22, 11.
// The transparency plane is not touched, which keeps the shapes of the letters. Rows are stepped
// by the pitch, as it may exceed the pixels' own bytes.
void GStTtfTextLabelAnimator::SetColor(int newColour) {
  if (image == nullptr) return;
  colour = static_cast<uint32_t>(newColour);
  for (int row = 0; row < image->height; ++row) {
    uint8_t* p = image->GetPixels() + row * image->GetPitch();
    for (int col = 0; col < image->width; ++col, p += 3) {
      p[0] = static_cast<uint8_t>(colour);
      p[1] = static_cast<uint8_t>(colour >> 8);
      p[2] = static_cast<uint8_t>(colour >> 16);
    }
  }
  // The frame number is the same as before although the pixels differ, so the last drawn one is
  // reset to no longer match it.
  sprite.drawnFrame = GFixed::FromInt(-1);
}

void GStTtfTextLabelAnimator::SetAlign(int textAlignment, int positionAlignment) {
  if (textAlignment >= 0 && textAlignment <= 2) textAlign = static_cast<int16_t>(textAlignment);
  if (positionAlignment >= 0 && positionAlignment <= 2)
    positionAlign = static_cast<int16_t>(positionAlignment);
}

void GStTtfTextLabelAnimator::ClearImage() {
  if (image == nullptr || image->GetPlane() == nullptr) return;
  // The plane has one byte per pixel and no row padding; 255 is fully transparent.
  std::memset(image->GetPlane(), 255, static_cast<size_t>(image->width) * image->height);
}

// Alignment, line height and translation are set before Init, because Init already renders the
// caption with them. A missing size means 100 by 30, so such a label gets a fixed box.
int GStTtfTextLabelAnimator::Load(GDataset* node, GBitmapStore* imageStore, GDictionary* dict) {
  dictionary = dict;
  SetCreationNode(node);
  const int px = node->GetAttributeInt("Pos_x", 0);
  const int py = node->GetAttributeInt("Pos_y", 0);
  GRect fixedBox;
  fixedBox.SetPosSize(px, py, node->GetAttributeInt("Width", 100), node->GetAttributeInt("Height", 30));
  const int size = node->GetAttributeInt("Fontsize", 18);
  SetAlign(node->GetAttributeInt("AlignText", 0), node->GetAttributeInt("AlignPos", 0));
  SetFixedHeight(node->GetAttributeInt("FixedHeight", 0));
  const int textColour = ReadColourAttribute(node, "Color", 0);
  SetTranslate(node->GetAttributeInt("Translate", 1));
  const GWideString file = node->GetAttributeString("Fontname", "");
  const GWideString caption = node->GetAttributeString("Caption", "");
  return Init(imageStore, px, py, caption, textColour, file.Narrow(), size, &fixedBox);
}

// A missing size is 0 here, not 100 by 30, so the label then grows with its text.
int GStTtfTextLabelAnimator::LoadFromCfg(GCfgTree* node, GBitmapStore* imageStore, GDictionary* dict) {
  dictionary = dict;
  auto number = [node](const char* key, int fallback) {
    const char* value = node->Get(key, nullptr);
    return value != nullptr ? GWideString(value).ToInt(0) : fallback;
  };
  const int px = number("pos_x", 0);
  const int py = number("pos_y", 0);
  GRect fixedBox;
  fixedBox.SetPosSize(px, py, number("width", 0), number("height", 0));
  const int size = number("Fontsize", 18);
  SetAlign(number("AlignText", 0), number("AlignPos", 0));
  SetFixedHeight(number("FixedHeight", 0));
  SetTranslate(number("Translate", 1));
  const int textColour = number("Color0", 0);
  return Init(imageStore, px, py, GWideString(node->Get("Caption", "")), textColour,
              node->Get("Fontname", ""), size, &fixedBox);
}

// Can return 0 after the store, position and box are already set. An empty font name is no
// failure: the face stays unopened and lines measure 0. An empty first text is accepted as well.
int GStTtfTextLabelAnimator::Init(GBitmapStore* imageStore, int px, int py, const GWideString& first,
                                  int textColour, const char* file, int size, const GRect* fixedBox) {
  if (imageStore == nullptr) return 0;
  store = imageStore;
  colour = static_cast<uint32_t>(textColour);
  sprite.alignment = alLeftTop;
  sprite.visible = 0;
  sprite.drawMode = kPlaneAlphaMode;
  sprite.alpha = 255;
  sprite.frame = GFixed::FromInt(-1);
  SetPos(px, py);
  fontSize = static_cast<int16_t>(size);
  fontFile = file != nullptr ? file : "";
  // The box first: a look kept after its font failed still has its size.
  if (fixedBox != nullptr && fixedBox->Width() > 1 && fixedBox->Height() > 1) {
    box = *fixedBox;
    hasBox = 1;
  }
  face.reset(GTextFace::Make(store));
  if (face == nullptr) return 0;
  if (!fontFile.IsEmpty() && face->Load(fontFile.Narrow()) == 0) return 0;
  // Rendering comes first and state 0 after it, so the image is ready but hidden until a later
  // state shows it.
  SetText(first);
  SetState(0);
  return 1;
}

void GStTtfTextLabelAnimator::MeasureLine(const GWideString& line, int* width, int* height) const {
  *width = 0;
  *height = 0;
  if (face != nullptr) face->Measure(line, fontSize, width, height);
}

GArray<GWideString> GStTtfTextLabelAnimator::Lines(const GWideString& all) {
  return all.Split(GWideString("\\n"));
}

void GStTtfTextLabelAnimator::SetText(const GWideString& newText) {
  text = translate != 0 ? TranslateText(newText, dictionary) : newText;
  // The text is kept even without a store, so GetText still answers.
  if (store == nullptr) return;
  const GArray<GWideString> lines = Lines(text);
  const int count = lines.Count();
  GArray<int> widths(count), heights(count);
  int textWidth = 0;
  int textHeight = 0;
  for (int i = 0; i < count; ++i) {
    MeasureLine(*lines.At(i), widths.At(i), heights.At(i));
    textWidth = std::max(textWidth, *widths.At(i));
    textHeight += *heights.At(i);
  }
  GImageSlots* slots = store->GetSlots();
  if (hasBox == 0) {
    // With a fixed height of 20, three lines and a last line of 24, the image is 20 * 3 + 24 - 1 =
    // 83 high. A single line keeps its measured height.
    if (fixedHeight > 1 && count >= 2) textHeight = fixedHeight * count + *heights.At(count - 1) - 1;
    // Image sides are 16-bit; an image of no pixels holds nothing to show.
    const int w = std::clamp(textWidth, 1, kMaxImageSide);
    const int h = std::clamp(textHeight, 1, kMaxImageSide);
    // Without a fixed box each text needs its own image size, so the old image is freed and its
    // slot number is offered for the new one.
    if (slot >= 0) slots->Free(slot);
    slot = static_cast<int16_t>(slots->Put(static_cast<int16_t>(w), static_cast<int16_t>(h), colour, 2,
                                           nullptr, nullptr, slot >= 0 ? slot : -1));
  } else if (slot < 0) {
    const int w = std::min(box.Width(), kMaxImageSide);
    const int h = std::min(box.Height(), kMaxImageSide);
    slot = static_cast<int16_t>(
        slots->Put(static_cast<int16_t>(w), static_cast<int16_t>(h), colour, 2, nullptr, nullptr, -1));
  }
  image = slot >= 0 ? slots->GetImage(slot) : nullptr;
  if (image == nullptr) {
    slot = -1;
    sprite.visible = 0;
    return;
  }
  // A reused image still holds the previous text, which would show through the new one.
  ClearImage();
  int lineY = 0;
  for (int i = 0; i < count && lineY <= image->height; ++i) {
    const int lineWidth = *widths.At(i);
    int offset = 0;
    // In an image 100 wide a line of 60 starts at 20 when centred and at 40 when set right. A line
    // as wide as the image or wider starts at 0, so its beginning is what shows.
    if (lineWidth < image->width) {
      if (textAlign == 1) offset = (image->width - lineWidth) / 2;
      if (textAlign == 2) offset = image->width - lineWidth;
    }
    if (lineY < image->height)
      face->Render(*lines.At(i), image, fontSize, static_cast<uint32_t>(GetLineColor(i)), offset, lineY);
    lineY += fixedHeight > 1 ? fixedHeight : *heights.At(i);
  }
  // The box takes the rendered size for GetBox and Save, but hasBox stays 0, so the next text can
  // resize it.
  if (hasBox == 0) {
    box.SetPosSize(x, y, image->width, image->height);
  }
  ShowImage();
}

// Dynamic slots are numbered after the store's fixed images: with 500 fixed ones, slot 7 is frame
// 507. Visibility comes from shown, so setting a text on a hidden label does not reveal it.
void GStTtfTextLabelAnimator::ShowImage() {
  sprite.frame = GFixed::FromInt(store->GetFixedCount() + slot);
  sprite.alignment = static_cast<uint8_t>(positionAlign);
  sprite.visible = static_cast<uint8_t>(shown);
  sprite.drawnFrame = GFixed::FromInt(-1);
}
