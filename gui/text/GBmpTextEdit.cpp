#include "gui/text/GBmpTextEdit.h"

#include <algorithm>
#include <new>

#include "base/GDataset.h"
#include "base/GDictionary.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/store/GBitmapStore.h"
#include "gui/core/GBaseApp.h"
#include "gui/text/GBmpTextLabel.h"
#include "gui/core/GControlFactory.h"
#include "platform/GHtmlLog.h"

namespace {

GCAnimator* CreateBmpEditLook(GDataset* node, GBaseApp* core, GBaseControl*) {
  GStBMPTextEditAnimator* look = new (std::nothrow) GStBMPTextEditAnimator;
  if (look == nullptr) return nullptr;
  if (look->Load(node, core) == 0) {
    if (core != nullptr && core->GetLog() != nullptr)
      core->GetLog()->Error("GStBMPTextEditAnimator needs a Width and Height above 1 and a font");
    delete look;
    return nullptr;
  }
  return look;
}

[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterAnimator("GStBMPTextEditAnimator", CreateBmpEditLook),
};

}  // namespace

GStBMPTextEditAnimator::GStBMPTextEditAnimator() {
  window.measure = [this](const GWideString& part) {
    return textSprite != nullptr ? static_cast<int>(textSprite->GetSize(part).x) : 0;
  };
}

GStBMPTextEditAnimator::~GStBMPTextEditAnimator() = default;

void GStBMPTextEditAnimator::AttachToLayer(GSpriteLayer* layer) {
  if (background != nullptr) layer->AddSprite(background.get());
  layer->AddSprite(&caret);
  if (textSprite != nullptr) textSprite->AddToLayer(layer);
}

void GStBMPTextEditAnimator::DetachFromLayer(GSpriteLayer* layer) {
  if (background != nullptr) layer->RemoveSprite(background.get());
  layer->RemoveSprite(&caret);
  caret.FreeImage();
  if (textSprite != nullptr) textSprite->RemoveFromLayer(layer);
}

void GStBMPTextEditAnimator::SetState(int state) {
  if (!TakeState(state)) return;
  switch (state) {
    case 0:
      if (background != nullptr) background->visible = 0;
      if (textSprite != nullptr) textSprite->SetVisible(0);
      caret.StopBlink();
      if (textSprite != nullptr) textSprite->SetAlpha(128);
      break;
    case 3:
      caret.StopBlink();
      if (textSprite != nullptr) textSprite->SetAlpha(128);
      break;
    case 5:
      if (background != nullptr) background->visible = 1;
      if (textSprite != nullptr) {
        textSprite->SetAlpha(255);
        textSprite->SetVisible(1);
      }
      break;
    default:
      break;
  }
}

void GStBMPTextEditAnimator::SetPos(int px, int py) {
  if (background != nullptr) background->SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
  if (textSprite != nullptr)
    textSprite->SetPosition(GFixed::FromInt(px + insets[0]), GFixed::FromInt(py + insets[2]));
  GCAnimator::SetPos(px, py);
  SetCaret(window.first);
}

void GStBMPTextEditAnimator::SetAlpha(int alpha) {
  if (background != nullptr) {
    background->drawMode = AlphaDrawMode(background->drawMode);
    background->alpha = static_cast<uint8_t>(alpha);
  }
  caret.drawMode = AlphaDrawMode(caret.drawMode);
  caret.alpha = static_cast<uint8_t>(alpha);
  if (textSprite != nullptr) textSprite->SetAlpha(static_cast<uint8_t>(alpha));
}

void GStBMPTextEditAnimator::SetShownText(const GWideString& shown) {
  if (textSprite != nullptr) textSprite->SetText(shown);
}

int GStBMPTextEditAnimator::TextTop() const {
  return textSprite != nullptr ? textSprite->GetPosition().y.ToInt() : y + insets[2];
}

void GStBMPTextEditAnimator::PlaceCaretAt(int px, int py) {
  if (textSprite == nullptr) return;
  const int lx = textSprite->GetPosition().x.ToInt();
  const int ly = textSprite->GetPosition().y.ToInt();
  const int bandTop = ly - height / 2;
  if (py < bandTop || py >= bandTop + 2 * height) return;
  const int index = window.IndexAt(px - lx, width);
  if (index != -2) SetCaret(index);
}

int GStBMPTextEditAnimator::Save(GDataset* node) {
  node->SetAttributeString("Class", "GStBMPTextEditAnimator");
  node->SetAttributeInt("TabLeft", insets[0]);
  node->SetAttributeInt("TabRight", insets[1]);
  node->SetAttributeInt("TabTop", insets[2]);
  node->SetAttributeInt("TabBottom", insets[3]);
  node->SetAttributeString("CursorColor", ColourText(static_cast<uint32_t>(caretColour)));
  node->SetAttributeString("Fontname", fontName);
  // Saved as "Text", which the loader reads back when nothing is translated.
  if (translate == 0) node->SetAttributeString("Text", window.text);
  node->SetAttributeInt("Translate", translate);
  node->SetAttributeInt("FixedHeight", fixedHeight);
  node->SetAttributeString("PasswordChar", passwordText);
  node->SetAttributeString("BackGround", backgroundName);
  node->SetAttributeString("Cursor", cursorName);
  node->SetAttributeInt("Pos_x", x);
  node->SetAttributeInt("Pos_y", y);
  node->SetAttributeInt("Width", width);
  node->SetAttributeInt("Height", height);
  node->SetAttributeInt("Reg_x1", bounds.left);
  node->SetAttributeInt("Reg_y1", bounds.top);
  node->SetAttributeInt("Reg_x2", bounds.right);
  node->SetAttributeInt("Reg_y2", bounds.bottom);
  return 1;
}

int GStBMPTextEditAnimator::Load(GDataset* node, GBaseApp* core) {
  SetCreationNode(node);
  const int px = node->GetAttributeInt("Pos_x", 0);
  const int py = node->GetAttributeInt("Pos_y", 0);
  width = node->GetAttributeInt("Width", 100);
  height = node->GetAttributeInt("Height", 20);
  if (width <= 1 || height <= 1 || width > 4096 || height > 4096) return 0;
  box.SetPosSize(px, py, width, height);
  bounds = GRect(node->GetAttributeInt("Reg_x1", box.left), node->GetAttributeInt("Reg_y1", box.top),
                 node->GetAttributeInt("Reg_x2", box.right), node->GetAttributeInt("Reg_y2", box.bottom));
  region = bounds;
  caretOffsetX = node->GetAttributeInt("iTypeCurOffsetX", 0);
  caretOffsetY = node->GetAttributeInt("iTypeCurOffsetY", 0);
  ReadEditInsets(node, insets);
  // Insets as large as the box cannot be meant: they fall back to 2.
  for (int i : {0, 1}) {
    if (insets[i] >= width) insets[i] = 2;
  }
  for (int i : {2, 3}) {
    if (insets[i] >= height) insets[i] = 2;
  }
  store = core != nullptr ? core->GetBitmapStore() : nullptr;
  backgroundName = node->GetAttributeString("BackGround", "");
  cursorName = node->GetAttributeString("Cursor", "");
  const int backgroundIndex =
      store != nullptr && !backgroundName.IsEmpty() ? store->FindByName(backgroundName.Narrow(), 0, -1) : -1;
  const int cursorIndex =
      store != nullptr && !cursorName.IsEmpty() ? store->FindByName(cursorName.Narrow(), 0, -1) : -1;
  passwordText = node->GetAttributeString("PasswordChar", "");
  window.password = passwordText.IsEmpty() ? 0 : passwordText.At(0);
  caretColour = ReadColourAttribute(node, "CursorColor", 0);
  fixedHeight = node->GetAttributeInt("FixedHeight", -1);
  translate = node->GetAttributeInt("Translate", 0);
  GWideString firstText = node->GetAttributeString("Text", "");
  if (translate != 0) {
    firstText = node->GetAttributeString("Caption", "");
    GDictionary* dictionary = core != nullptr ? core->GetDictionary() : nullptr;
    if (dictionary != nullptr) firstText = TranslateText(firstText, dictionary);
  }

  GBmpFontManager* fonts = core != nullptr ? core->GetBmpFontManager() : nullptr;
  font = fonts != nullptr ? fonts->FindFont(node->GetAttributeString("Fontname", "")) : nullptr;
  // Without a font there is no text sprite, and every text operation needs one.
  if (font == nullptr) return 0;
  fontName = font->GetName();
  GBmpTextFormat format;
  ReadBmpTextFormat(node, &format);
  textSprite.reset(GBmpTextSprite::Create(font, static_cast<int16_t>(width / 5)));
  if (textSprite == nullptr) return 0;
  textSprite->SetFormat(format);
  window.capacity = textSprite->GetCapacity();
  window.available = width - insets[0] - insets[1];
  window.caret = 0;
  if (backgroundIndex >= 0) {
    background = std::make_unique<GSprite>();
    background->frame = GFixed::FromInt(backgroundIndex);
  }
  SetPos(px, py);
  SetText(firstText);
  caret.Init(store, height - insets[2] - insets[3], cursorIndex, caretColour);
  SetCaret(-1);
  return 1;
}
