/*
 * Makes a text label from a dataset or configuration element, draws it through one GBmpTextSprite,
 * and writes it back to a dataset. Both loaders gather position, format, colour and capacity, then
 * end in Init, directly with a given font or through InitByName, which looks the font up. Init
 * creates the sprite and only then sets format, colour, position and text, since the setters pass
 * over a missing sprite. The dictionary and the translate flag have to be in place before Init,
 * because SetText reads both.
 */
#include "gui/text/GBmpTextLabel.h"

#include <algorithm>
#include <new>

#include "base/data/GCfgTree.h"
#include "base/data/GDataset.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpFontManager.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"

namespace {

// Passes no font of its own, so Load looks the font up by the element's "Fontname". A null core
// means no font list, which makes Load fail and the factory give null.
GCAnimator* CreateBmpLabelLook(GDataset* node, GBaseApp* core, GBaseControl*) {
  GStBmpTextLabelAnimator* look = new (std::nothrow) GStBmpTextLabelAnimator;
  if (look == nullptr) return nullptr;
  if (look->Load(node, core, core != nullptr ? core->GetBmpFontManager() : nullptr, nullptr) == 0) {
    delete look;
    return nullptr;
  }
  return look;
}

// Nothing reads the array; its initialiser registers the factory during static initialisation,
// before any element can ask for this class by name.
[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterAnimator("GStBmpTextLabelAnimator", CreateBmpLabelLook),
};

}  // namespace

// Sets each field, by its default where the attribute is missing. The casts keep only the low
// bits: a "Distance" of 200 ends up as -56 in the signed byte.
void ReadBmpTextFormat(GDataset* node, GBmpTextFormat* format) {
  format->alignment = static_cast<uint8_t>(node->GetAttributeInt("Align", 0));
  format->letterSpacing = static_cast<int8_t>(node->GetAttributeInt("Distance", 2));
  format->fixedPitch = node->GetAttributeInt("FixedFont", 0);
  format->cellHeight = static_cast<int16_t>(node->GetAttributeInt("HChar", 20));
  format->cellWidth = static_cast<int16_t>(node->GetAttributeInt("WChar", 20));
  format->spaceWidth = static_cast<int8_t>(node->GetAttributeInt("SpaceSize", 10));
  format->lineSpacing = static_cast<int8_t>(node->GetAttributeInt("UnderLineDistance", 10));
  format->vertical = node->GetAttributeInt("Vertical", 0);
}

// The look owns its sprite; the font is only borrowed and is left alone here.
GStBmpTextLabelAnimator::~GStBmpTextLabelAnimator() { delete textSprite; }

void GStBmpTextLabelAnimator::AttachToLayer(GSpriteLayer* layer) {
  if (textSprite != nullptr) textSprite->AddToLayer(layer);
}

void GStBmpTextLabelAnimator::DetachFromLayer(GSpriteLayer* layer) {
  if (textSprite != nullptr) textSprite->RemoveFromLayer(layer);
}

void GStBmpTextLabelAnimator::SetState(int state) {
  // A state that TakeState turns down changes nothing. Of the accepted ones, 0 and 2 hide the
  // sprite, 1 and 5 show it, and the others leave its visibility as it was.
  if (!TakeState(state) || textSprite == nullptr) return;
  if (state == 0 || state == 2) textSprite->SetVisible(0);
  if (state == 1 || state == 5) textSprite->SetVisible(1);
}

// The base position is recorded even when there is no sprite yet.
void GStBmpTextLabelAnimator::SetPos(int px, int py) {
  if (textSprite != nullptr) textSprite->SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
  GCAnimator::SetPos(px, py);
}

void GStBmpTextLabelAnimator::SetAlpha(int alpha) {
  if (textSprite != nullptr) textSprite->SetAlpha(static_cast<uint8_t>(alpha));
}

// Without a sprite nothing is written and the result is 0, so the node is never left half filled.
int GStBmpTextLabelAnimator::Save(GDataset* node) {
  if (textSprite == nullptr) return 0;
  node->SetAttributeString("Class", "GStBmpTextLabelAnimator");
  // With translation on, the sprite holds the translated words, so the caption kept by the loader
  // is saved instead; loading it again then translates from the same source text.
  node->SetAttributeString("Caption", translate != 0 ? caption : textSprite->GetText());
  node->SetAttributeString("Fontname", font != nullptr ? font->GetName() : GWideString());
  node->SetAttributeString("Color", ColourText(textSprite->GetColour()));
  const GFixedPos pos = textSprite->GetPosition();
  node->SetAttributeInt("Pos_x", pos.x.ToInt());
  node->SetAttributeInt("Pos_y", pos.y.ToInt());
  node->SetAttributeInt("Width", textSprite->GetWidth());
  node->SetAttributeInt("Height", textSprite->GetHeight());
  node->SetAttributeInt("Translate", translate);
  node->SetAttributeInt("MaxTextLength", textSprite->GetCapacity());
  const GBmpTextFormat format = textSprite->GetFormat();
  node->SetAttributeInt("Align", format.alignment);
  node->SetAttributeInt("Distance", format.letterSpacing);
  node->SetAttributeInt("FixedFont", format.fixedPitch);
  node->SetAttributeInt("HChar", format.cellHeight);
  node->SetAttributeInt("SpaceSize", format.spaceWidth);
  node->SetAttributeInt("UnderLineDistance", format.lineSpacing);
  node->SetAttributeInt("Vertical", format.vertical);
  node->SetAttributeInt("WChar", format.cellWidth);
  return 1;
}

void GStBmpTextLabelAnimator::SetText(const GWideString& newText) {
  if (textSprite == nullptr) return;
  textSprite->SetText(translate != 0 ? TranslateText(newText, dictionary) : newText);
}

GWideString GStBmpTextLabelAnimator::GetText() {
  return textSprite != nullptr ? textSprite->GetText() : GWideString();
}

// Needs a font list even when `given` is set. The 0 for a null list comes before any member is
// changed, while a failure in Init comes after the creation node, dictionary and caption have been
// replaced.
int GStBmpTextLabelAnimator::Load(GDataset* node, GBaseApp* core, GBmpFontManager* fonts, GBmpFont* given) {
  if (fonts == nullptr) return 0;
  SetCreationNode(node);
  dictionary = core != nullptr ? core->GetDictionary() : nullptr;
  const int px = node->GetAttributeInt("Pos_x", 0);
  const int py = node->GetAttributeInt("Pos_y", 0);
  GRect box;
  box.SetPosSize(px, py, node->GetAttributeInt("Width", 0), node->GetAttributeInt("Height", 0));
  // A box without more than one pixel each way counts as no box, and Init then leaves the bounds
  // untouched.
  const bool hasBox = box.Width() > 1 && box.Height() > 1;
  GBmpTextFormat format;
  ReadBmpTextFormat(node, &format);
  SetTranslate(node->GetAttributeInt("Translate", 1));
  caption = node->GetAttributeString("Caption", "");
  const GWideString fontName = node->GetAttributeString("Fontname", "");
  const int capacity = node->GetAttributeInt("MaxTextLength", given != nullptr ? 30 : 15);
  const int textColour = ReadColourAttribute(node, "Color", -1);
  GBitmapStore* store = core != nullptr ? core->GetBitmapStore() : nullptr;
  // A given font wins over the element's "Fontname", which is then not looked up.
  if (given != nullptr)
    return Init(store, px, py, caption, textColour, given, capacity, format, hasBox ? &box : nullptr);
  return InitByName(store, px, py, caption, textColour, fonts, fontName, capacity, format,
                    hasBox ? &box : nullptr);
}

// Reads the same settings as Load from a configuration tree, with lower-case keys for the place
// and size. The format is read key by key because ReadBmpTextFormat takes a dataset; the defaults
// of the two have to stay equal for a label to look alike from either source.
int GStBmpTextLabelAnimator::LoadFromCfg(GCfgTree* node, GBaseApp* core, GBmpFontManager* fonts,
                                         GBmpFont* given) {
  if (fonts == nullptr) return 0;
  dictionary = core != nullptr ? core->GetDictionary() : nullptr;
  // The fallback stands in for a missing key only; a value that is present goes through ToInt(0)
  // instead.
  auto number = [node](const char* key, int fallback) {
    const char* value = node->Get(key, nullptr);
    return value != nullptr ? GWideString(value).ToInt(0) : fallback;
  };
  const int px = number("pos_x", 0);
  const int py = number("pos_y", 0);
  GRect box;
  box.SetPosSize(px, py, number("width", 0), number("height", 0));
  const bool hasBox = box.Width() > 1 && box.Height() > 1;
  GBmpTextFormat format;
  format.alignment = static_cast<uint8_t>(number("Align", 0));
  format.letterSpacing = static_cast<int8_t>(number("Distance", 2));
  format.fixedPitch = number("FixedFont", 0);
  format.cellHeight = static_cast<int16_t>(number("HChar", 20));
  format.cellWidth = static_cast<int16_t>(number("WChar", 20));
  format.spaceWidth = static_cast<int8_t>(number("SpaceSize", 10));
  format.lineSpacing = static_cast<int8_t>(number("UnderLineDistance", 10));
  format.vertical = number("Vertical", 0);
  SetTranslate(number("Translate", 1));
  caption = node->Get("Caption", "");
  const int capacity = number("MaxTextLength", given != nullptr ? 30 : 15);
  GBitmapStore* store = core != nullptr ? core->GetBitmapStore() : nullptr;
  if (given != nullptr)
    return Init(store, px, py, caption, number("Color0", -1), given, capacity, format,
                hasBox ? &box : nullptr);
  return InitByName(store, px, py, caption, number("Color0", -1), fonts,
                    GWideString(node->Get("Fontname", "")), capacity, format, hasBox ? &box : nullptr);
}

int GStBmpTextLabelAnimator::Init(GBitmapStore*, int px, int py, const GWideString& first, int textColour,
                                  GBmpFont* useFont, int capacity, const GBmpTextFormat& format,
                                  const GRect* box) {
  // The bounds are taken before the font is checked, so they change even when Init then returns 0.
  if (box != nullptr) bounds = *box;
  // Checked before the delete, so a missing font leaves an existing sprite in place.
  if (useFont == nullptr) return 0;
  delete textSprite;
  // Clamped before the cast: a capacity of 70000 becomes 4096, where the bare cast to 16 bits
  // would give 4464, and -5 becomes 0. The result overwrites the deleted pointer even when it is
  // null.
  textSprite = GBmpTextSprite::Create(useFont, static_cast<int16_t>(std::clamp(capacity, 0, kMaxCapacity)));
  if (textSprite == nullptr) return 0;
  font = useFont;
  textSprite->SetFormat(format);
  textSprite->SetColour(static_cast<uint32_t>(textColour));
  // SetPos and SetText are virtual, so a derived look's versions run here and whatever they read
  // must be set before Init is called.
  SetPos(px, py);
  SetText(first);
  return 1;
}

int GStBmpTextLabelAnimator::InitByName(GBitmapStore* imageStore, int px, int py, const GWideString& first,
                                        int textColour, GBmpFontManager* fonts, const GWideString& fontName,
                                        int capacity, const GBmpTextFormat& format, const GRect* box) {
  // A null list or an unknown name ends as a null font, which Init answers with 0.
  GBmpFont* found = fonts != nullptr ? fonts->FindFont(fontName) : nullptr;
  return Init(imageStore, px, py, first, textColour, found, capacity, format, box);
}
