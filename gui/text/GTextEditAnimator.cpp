#include "gui/text/GTextEditAnimator.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/GDataset.h"
#include "base/GDictionary.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/store/GBitmapStore.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"
#include "platform/GHtmlLog.h"
#include "platform/PlatformUtils.h"

namespace {

GCAnimator* CreateTextEditLook(GDataset* node, GBaseApp* core, GBaseControl*) {
  GTextEditAnimator* look = new (std::nothrow) GTextEditAnimator;
  if (look == nullptr) return nullptr;
  if (look->Load(node, core) == 0) {
    if (core != nullptr && core->GetLog() != nullptr)
      core->GetLog()->Error("GTextEditAnimator needs a Width and Height above 1");
    delete look;
    return nullptr;
  }
  return look;
}

[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterAnimator("GTextEditAnimator", CreateTextEditLook),
};

}  // namespace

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

int GTextEditAnimator::LineHeight() {
  if (lineHeight == 0) {
    int w = 0;
    label.MeasureLine(window.text.IsEmpty() ? GWideString("Mjg") : window.text, &w, &lineHeight);
  }
  return lineHeight;
}

int GTextEditAnimator::TextOffsetY() {
  return insets[2] + (height - insets[2] - insets[3] - LineHeight()) / 2;
}

void GTextEditAnimator::SetPos(int px, int py) {
  if (background != nullptr) background->SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
  label.SetPos(px + insets[0], py + TextOffsetY());
  GCAnimator::SetPos(px, py);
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
  const int bandTop = labelPos.y - height / 2;
  if (py < bandTop || py >= bandTop + 2 * height) return;
  const int index = window.IndexAt(px - labelPos.x, width);
  if (index != -2) SetCaret(index);
}

int GTextEditAnimator::Save(GDataset* node) {
  node->SetAttributeString("Class", "GTextEditAnimator");
  node->SetAttributeInt("TabLeft", insets[0]);
  node->SetAttributeInt("TabRight", insets[1]);
  node->SetAttributeInt("TabTop", insets[2]);
  node->SetAttributeInt("TabBottom", insets[3]);
  node->SetAttributeInt("Fontsize", fontSize);
  node->SetAttributeString("CursorColor", ColourText(static_cast<uint32_t>(caretColour)));
  node->SetAttributeString("Color0", ColourText(static_cast<uint32_t>(textColour)));
  node->SetAttributeString("Fontname", fontFile);
  if (translate != 0) {
    node->SetAttributeInt("Translate", translate);
    node->SetAttributeString("Text", window.text);
  }
  node->SetAttributeInt("FixedHeight", fixedHeight);
  node->SetAttributeString("PasswordChar", passwordText);
  node->SetAttributeString("BackGround", backgroundName);
  node->SetAttributeString("Cursor", cursorName);
  const GPoint16 corner = GetPos();
  node->SetAttributeInt("Pos_x", corner.x);
  node->SetAttributeInt("Pos_y", corner.y);
  node->SetAttributeInt("Width", width);
  node->SetAttributeInt("Height", height);
  node->SetAttributeInt("Reg_x1", bounds.left);
  node->SetAttributeInt("Reg_y1", bounds.top);
  node->SetAttributeInt("Reg_x2", bounds.right);
  node->SetAttributeInt("Reg_y2", bounds.bottom);
  return 1;
}

int GTextEditAnimator::Load(GDataset* node, GBaseApp* core) {
  SetCreationNode(node);
  const int px = node->GetAttributeInt("Pos_x", 0);
  const int py = node->GetAttributeInt("Pos_y", 0);
  width = node->GetAttributeInt("Width", 100);
  height = node->GetAttributeInt("Height", 20);
  // Without a box there is nowhere to lay the text out or to put the caret.
  if (width <= 1 || height <= 1 || width > 4096 || height > 4096) return 0;
  box.SetPosSize(px, py, width, height);
  bounds = box;
  region = box;
  caretOffsetX = node->GetAttributeInt("iTypeCurOffsetX", 0);
  caretOffsetY = node->GetAttributeInt("iTypeCurOffsetY", 0);
  ReadEditInsets(node, insets);
  fontSize = node->GetAttributeInt("Fontsize", 8);
  store = core != nullptr ? core->GetBitmapStore() : nullptr;
  backgroundName = node->GetAttributeString("BackGround", "");
  cursorName = node->GetAttributeString("Cursor", "");
  const int backgroundIndex =
      store != nullptr && !backgroundName.IsEmpty() ? store->FindByName(backgroundName.Narrow(), 0, -1) : -1;
  const int cursorIndex =
      store != nullptr && !cursorName.IsEmpty() ? store->FindByName(cursorName.Narrow(), 0, -1) : -1;
  GRect labelBox(node->GetAttributeInt("Reg_x1", box.left), node->GetAttributeInt("Reg_y1", box.top),
                 node->GetAttributeInt("Reg_x2", box.right), node->GetAttributeInt("Reg_y2", box.bottom));
  passwordText = node->GetAttributeString("PasswordChar", "");
  window.password = passwordText.IsEmpty() ? 0 : passwordText.At(0);
  caretColour = ReadColourAttribute(node, "CursorColor", 0);
  textColour = ReadColourAttribute(node, "Color0", -1);
  fontFile = node->GetAttributeString("Fontname", "");
  fixedHeight = node->GetAttributeInt("FixedHeight", -1);
  translate = node->GetAttributeInt("Translate", 0);
  if (translate != 0) {
    firstText = node->GetAttributeString("Text", "");
    GDictionary* dictionary = core != nullptr ? core->GetDictionary() : nullptr;
    if (dictionary != nullptr) firstText = dictionary->Lookup(firstText);
  }

  if (fixedHeight != -1) label.SetFixedHeight(fixedHeight);
  label.Init(store, px, py, GWideString(), textColour & 0xFFFFFF, fontFile.Narrow(), fontSize, &labelBox);
  window.available = width - insets[0] - insets[1];
  window.caret = 0;
  if (backgroundIndex >= 0) {
    background = std::make_unique<GSprite>();
    background->frame = GFixed::FromInt(backgroundIndex);
  }
  SetPos(px, py);
  if (translate != 0) SetText(firstText);
  caret.Init(store, height - insets[2] - insets[3], cursorIndex, caretColour);
  SetCaret(-1);
  return 1;
}
