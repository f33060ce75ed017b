/*
 * A text field drawn from a background sprite, a blinking caret and a bitmap-font text sprite. The
 * window object decides which part of the text is shown and measures it through a callback into
 * the text sprite. Load creates that sprite and fails without a font; until then the other methods
 * skip the text or fall back on stored values. Positions start from the box's corner, with the
 * text moved in by the insets.
 */
#include "gui/text/GBmpTextEdit.h"

#include <algorithm>
#include <new>

#include "base/data/GDataset.h"
#include "base/data/GDictionary.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/store/GBitmapStore.h"
#include "gui/core/GBaseApp.h"
#include "gui/text/GBmpTextLabel.h"
#include "gui/core/GControlFactory.h"
#include "platform/log/GHtmlLog.h"

namespace {

GCAnimator* CreateBmpEditLook(GDataset* node, GBaseApp* core, GBaseControl*) {
  GStBMPTextEditAnimator* look = new (std::nothrow) GStBMPTextEditAnimator;
  if (look == nullptr) return nullptr;
  return KeepLoadedLook(look, look->Load(node, core), core,
                        "GStBMPTextEditAnimator needs a Width and Height above 1 and a font");
}

// Registers the creator during static initialization, so that the class name in a node can lead to
// this look.
[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterAnimator("GStBMPTextEditAnimator", CreateBmpEditLook),
};

}  // namespace

GStBMPTextEditAnimator::GStBMPTextEditAnimator() {
  // The callback looks at textSprite on each call, so it can be installed before Load has created
  // the sprite; until then every width is 0. It captures this, so it is valid only for this object
  // at its present address.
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
  // Freed only after the caret has left the layer, so that the layer does not hold a caret without
  // its image.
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
      // The text is left dimmed as well as hidden; state 5 restores both.
      if (textSprite != nullptr) textSprite->SetAlpha(128);
      break;
    case 3:
      caret.StopBlink();
      if (textSprite != nullptr) textSprite->SetAlpha(128);
      break;
    case 5:
      if (background != nullptr) background->visible = 1;
      if (textSprite != nullptr) {
        // Full opacity is set before the text is made visible. States other than 0, 3 and 5 are
        // stored without touching the sprites, so a text dimmed by 3 stays dimmed until 5.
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
  // Done last, when the text sprite and the stored position already hold the new place that
  // TextTop reports.
  SetCaret(window.first);
}

void GStBMPTextEditAnimator::SetAlpha(int alpha) {
  if (background != nullptr) {
    background->drawMode = AlphaDrawMode(background->drawMode);
    background->alpha = static_cast<uint8_t>(alpha);
  }
  caret.drawMode = AlphaDrawMode(caret.drawMode);
  caret.alpha = static_cast<uint8_t>(alpha);
  // The next state 0, 3 or 5 overwrites the text's alpha with 128 or 255, while the background and
  // the caret keep this one.
  if (textSprite != nullptr) textSprite->SetAlpha(static_cast<uint8_t>(alpha));
}

void GStBMPTextEditAnimator::SetShownText(const GWideString& shown) {
  if (textSprite != nullptr) textSprite->SetText(shown);
}

int GStBMPTextEditAnimator::TextTop() const {
  // The fallback is the same top that SetPos gives the text: the box's y plus the top inset.
  return textSprite != nullptr ? textSprite->GetPosition().y.ToInt() : y + insets[2];
}

void GStBMPTextEditAnimator::PlaceCaretAt(int px, int py) {
  if (textSprite == nullptr) return;
  const int lx = textSprite->GetPosition().x.ToInt();
  const int ly = textSprite->GetPosition().y.ToInt();
  const int bandTop = ly - height / 2;
  // The accepted band is twice the box height and starts half a height above the text, so a near
  // miss still counts: with the text at 100 and a height of 30 it runs from 85 to 144.
  if (py < bandTop || py >= bandTop + 2 * height) return;
  // The window counts from the left edge of the text, hence px - lx. A result of -2 means no
  // position, and the caret stays where it is.
  const int index = window.IndexAt(px - lx, width);
  if (index != -2) SetCaret(index);
}

int GStBMPTextEditAnimator::Save(GDataset* node) {
  node->SetAttributeString("Class", "GStBMPTextEditAnimator");
  SaveInsets(node);
  node->SetAttributeString("CursorColor", ColourText(static_cast<uint32_t>(caretColour)));
  node->SetAttributeString("Fontname", fontName);
  // Saved as "Text", which the loader reads back when nothing is translated.
  if (translate == 0) node->SetAttributeString("Text", window.text);
  node->SetAttributeInt("Translate", translate);
  SaveBox(node);
  return 1;
}

int GStBMPTextEditAnimator::Load(GDataset* node, GBaseApp* core) {
  Element element;
  if (!LoadElement(node, core, &element)) return 0;
  bounds = ElementBounds(node);
  region = bounds;
  // Insets as large as the box cannot be meant: they fall back to 2.
  for (int i : {0, 1}) {
    // Entries 0 and 1 are the horizontal insets and are checked against the width, 2 and 3 against
    // the height. In a box 40 wide an inset of 40 becomes 2, while 39 is kept.
    if (insets[i] >= width) insets[i] = 2;
  }
  for (int i : {2, 3}) {
    if (insets[i] >= height) insets[i] = 2;
  }
  GWideString firstText = node->GetAttributeString("Text", "");
  // With translation on, the text comes from "Caption" instead of "Text"; without a dictionary the
  // caption is used as it stands.
  if (translate != 0) {
    firstText = node->GetAttributeString("Caption", "");
    GDictionary* dictionary = core != nullptr ? core->GetDictionary() : nullptr;
    if (dictionary != nullptr) firstText = TranslateText(firstText, dictionary);
  }

  GBmpFontManager* fonts = core != nullptr ? core->GetBmpFontManager() : nullptr;
  font = fonts != nullptr ? fonts->FindFont(node->GetAttributeString("Fontname", "")) : nullptr;
  // Without a font there is no text sprite, and every text operation needs one.
  if (font == nullptr) return 0;
  // Taken from the font that was found, not from the node, so Save writes the name of the font in
  // use.
  fontName = font->GetName();
  GBmpTextFormat format;
  ReadBmpTextFormat(node, &format);
  // The size requested from the sprite follows the box width: 200 gives 40.
  textSprite.reset(GBmpTextSprite::Create(font, static_cast<int16_t>(width / 5)));
  if (textSprite == nullptr) return 0;
  textSprite->SetFormat(format);
  // Read back from the sprite, so that the window's limit matches what the sprite reports and not
  // the number requested above.
  window.capacity = textSprite->GetCapacity();
  // Needs the sprite, its format and the window's capacity in place, because the first text can
  // only be measured once textSprite exists.
  FinishLoad(element, &firstText);
  return 1;
}
