/*
 * Shows an editable text in a box with a TrueType font by joining a background, a caret and a text
 * label. Load reads the box, colours and font, readies the label with an empty text and then hands
 * over the first text. A text set later goes through the base class, and SetShownText passes the
 * visible part to the label, which renders it. Clicks become caret indexes through widths measured
 * by that same label, so they agree with the drawn glyphs.
 */
#include "gui/text/GTextEditAnimator.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/data/GDataset.h"
#include "base/data/GDictionary.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/store/GBitmapStore.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"
#include "platform/log/GHtmlLog.h"
#include "platform/files/PlatformUtils.h"

namespace {

GCAnimator* CreateTextEditLook(GDataset* node, GBaseApp* core, GBaseControl*) {
  GTextEditAnimator* look = new (std::nothrow) GTextEditAnimator;
  if (look == nullptr) return nullptr;
  return KeepLoadedLook(look, look->Load(node, core), core, "GTextEditAnimator needs a Width and Height above 1");
}

[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterAnimator("GTextEditAnimator", CreateTextEditLook),
};

}  // namespace

// The lambda holds this, so the look must stay at its address for as long as window can call it.
GTextEditAnimator::GTextEditAnimator() {
  window.measure = [this](const GWideString& part) {
    int w = 0, h = 0;
    label.MeasureLine(part, &w, &h);
    return w;
  };
}

GTextEditAnimator::~GTextEditAnimator() = default;

void GTextEditAnimator::AttachToLayer(GSpriteLayer* layer) {
  if (background != nullptr) layer->AddSprite(background.get());
  layer->AddSprite(&caret);
  label.AttachToLayer(layer);
}

void GTextEditAnimator::DetachFromLayer(GSpriteLayer* layer) {
  if (background != nullptr) layer->RemoveSprite(background.get());
  label.DetachFromLayer(layer);
  layer->RemoveSprite(&caret);
  caret.FreeImage();
}

void GTextEditAnimator::SetState(int state) {
  if (!TakeState(state)) return;
  switch (state) {
    case 0:
      if (background != nullptr) background->visible = 0;
      caret.StopBlink();
      label.SetState(0);
      break;
    case 3:
      caret.StopBlink();
      label.SetState(3);
      break;
    case 5:
      if (background != nullptr) background->visible = 1;
      label.SetState(5);
      break;
    default:
      break;
  }
}

void GTextEditAnimator::Update() {
  label.Update();
  caret.Update();
}

// Zero means not measured yet. An empty text is replaced by sample letters with tall and hanging
// parts, so an empty edit can still centre its line.
int GTextEditAnimator::LineHeight() {
  if (lineHeight == 0) {
    int w = 0;
    label.MeasureLine(window.text.IsEmpty() ? GWideString("Mjg") : window.text, &w, &lineHeight);
  }
  return lineHeight;
}

// With height 30, insets of 4 above and 2 below and a line of 16, the offset is 4 + (30 - 4 - 2 -
// 16) / 2 = 8. A line of 40 gives -4 and starts above the box.
int GTextEditAnimator::TextOffsetY() {
  return insets[2] + (height - insets[2] - insets[3] - LineHeight()) / 2;
}

void GTextEditAnimator::SetPos(int px, int py) {
  if (background != nullptr) background->SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
  label.SetPos(px + insets[0], py + TextOffsetY());
  GCAnimator::SetPos(px, py);
  // The index is unchanged; it is set again last, after the box and the label have moved.
  SetCaret(window.caret);
}

GPoint16 GTextEditAnimator::GetPos() const { return GPoint16{x, y}; }

void GTextEditAnimator::SetText(const GWideString& newText) {
  // A new text may come in another size: measure the line again.
  if (!newText.IsEmpty()) lineHeight = 0;
  GCaretEditAnimator::SetText(newText);
}

void GTextEditAnimator::PlaceCaretAt(int px, int py) {
  const GPoint16 labelPos = label.GetPos();
  // The band starts half a box above the label's top and is two boxes high: a label at 100 with
  // height 20 takes clicks from 90 to 129.
  const int bandTop = labelPos.y - height / 2;
  if (py < bandTop || py >= bandTop + 2 * height) return;
  const int index = window.IndexAt(px - labelPos.x, width);
  if (index != -2) SetCaret(index);
}

int GTextEditAnimator::Save(GDataset* node) {
  node->SetAttributeString("Class", "GTextEditAnimator");
  SaveInsets(node);
  node->SetAttributeInt("Fontsize", fontSize);
  node->SetAttributeString("CursorColor", ColourText(static_cast<uint32_t>(caretColour)));
  node->SetAttributeString("Color0", ColourText(static_cast<uint32_t>(textColour)));
  node->SetAttributeString("Fontname", fontFile);
  if (translate != 0) {
    node->SetAttributeInt("Translate", translate);
    node->SetAttributeString("Text", window.text);
  }
  SaveBox(node);
  return 1;
}

int GTextEditAnimator::Load(GDataset* node, GBaseApp* core) {
  Element element;
  if (!LoadElement(node, core, &element)) return 0;
  bounds = box;
  region = box;
  fontSize = node->GetAttributeInt("Fontsize", 8);
  GRect labelBox = ElementBounds(node);
  textColour = ReadColourAttribute(node, "Color0", -1);
  fontFile = node->GetAttributeString("Fontname", "");
  if (translate != 0) {
    firstText = node->GetAttributeString("Text", "");
    GDictionary* dictionary = core != nullptr ? core->GetDictionary() : nullptr;
    if (dictionary != nullptr) firstText = dictionary->Lookup(firstText);
  }

  if (fixedHeight != -1) label.SetFixedHeight(fixedHeight);
  // The result is ignored, so a font that cannot be opened does not fail the look. The mask turns
  // the default -1 into white, 0xFFFFFF.
  label.Init(store, element.x, element.y, GWideString(), textColour & 0xFFFFFF, fontFile.Narrow(), fontSize,
             &labelBox);
  FinishLoad(element, translate != 0 ? &firstText : nullptr);
  return 1;
}
