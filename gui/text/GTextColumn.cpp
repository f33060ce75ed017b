/*
 * Shows a list of strings as lines of one text label, with a selection bar, in a TrueType and a
 * bitmap-font variant. The control owns the items, the selection and the scroll position `top`;
 * key moves, scrolls and clicks end in Refresh, which works out how many lines fit, tells the look
 * where the selection is and hands it the visible lines joined into one text. The look is reached
 * through GTextColumnLook for its heights and highlight, and as a text label for its text. Its bar
 * is a separate sprite whose image normally sits in a dynamic slot of the bitmap store.
 */
#include "gui/text/GTextColumn.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/data/GDataset.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlEventSink.h"
#include "gui/core/GControlFactory.h"
#include "platform/files/PlatformUtils.h"

namespace {

enum GameKey { kUp = 2, kLeft = 4, kRight = 5, kDown = 7 };
constexpr int kDefaultPitch = 25;

// LoadFrom reports no failure, so the control is null only when memory runs out.
template <class Column>
GBaseControl* CreateColumn(GDataset* node, GBaseApp*) {
  Column* column = new (std::nothrow) Column;
  if (column != nullptr) column->LoadFrom(node);
  return column;
}

// A column look read by its loader; null when it did not load.
template <class Look, int (Look::*load)(GDataset*, GBaseApp*)>
GCAnimator* CreateColumnLook(GDataset* node, GBaseApp* core, GBaseControl*) {
  // The loader is a template argument because the two looks load through differently named
  // methods. A look whose loader gives 0 is deleted, and a failed allocation falls through to the
  // same null result.
  auto* look = new (std::nothrow) Look;
  if (look != nullptr && (look->*load)(node, core) == 0) {
    delete look;
    return nullptr;
  }
  return look;
}

// Nothing reads the array; it exists so that the controls and their looks are registered during
// static initialisation.
[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterControl("TEXT COLUMN", "GStTtfTextColumnAnimator",
                                                CreateColumn<GStTtfTextColumn>),
    GControlFactory::Instance().RegisterControl("BMP TEXT COLUMN", "GStBmpTextColumnAnimator",
                                                CreateColumn<GStBmpTextColumn>),
    GControlFactory::Instance().RegisterAnimator(
        "GStTtfTextColumnAnimator", CreateColumnLook<GStTtfTextColumnAnimator, &GStTtfTextColumnAnimator::Load>),
    GControlFactory::Instance().RegisterAnimator(
        "GStBmpTextColumnAnimator",
        CreateColumnLook<GStBmpTextColumnAnimator, &GStBmpTextColumnAnimator::LoadColumn>),
};

// Where a column's element puts it: at "Pos_x", "Pos_y", "Width" by "Height".
GRect ElementBox(GDataset* node) {
  GRect box;
  box.SetPosSize(node->GetAttributeInt("Pos_x", 0), node->GetAttributeInt("Pos_y", 0),
                 node->GetAttributeInt("Width", 100), node->GetAttributeInt("Height", 100));
  return box;
}

// The keys both column looks save first.
void SavePlace(GDataset* node, const GWideString& className, int x, int y, const GRect& box) {
  node->SetAttributeString("Class", className);
  node->SetAttributeInt("Pos_x", x);
  node->SetAttributeInt("Pos_y", y);
  node->SetAttributeInt("Width", box.Width());
  node->SetAttributeInt("Height", box.Height());
}

// Fills an image of type 3 with the colour, fully opaque.
void FillBar(GImage* image, uint32_t colour) {
  for (int row = 0; row < image->height; ++row) {
    // Each row starts from the pitch, which can be more than three bytes times the width. The
    // colour goes in lowest byte first.
    uint8_t* p = image->GetPixels() + row * image->GetPitch();
    for (int col = 0; col < image->width; ++col, p += 3) {
      p[0] = static_cast<uint8_t>(colour);
      p[1] = static_cast<uint8_t>(colour >> 8);
      p[2] = static_cast<uint8_t>(colour >> 16);
    }
  }
  if (image->GetPlane() != nullptr)
    std::memset(image->GetPlane(), 0, static_cast<size_t>(image->width) * image->height);
}

}  // namespace

// GBaseTextColumn

void GBaseTextColumn::LoadFrom(GDataset* node) {
  SetCreationNode(node);
  if (GDataset* look = node->Child("Animator"))
    SetAnimatorClass(look->GetAttributeString("Class", "").Narrow());
  nameText = node->GetAttributeString("Name", "");
  SetName(nameText);
  SetShowSelection(node->GetAttributeInt("Selection", 1));
  const GWideString text = node->GetAttributeString("Text", "");
  if (!text.IsEmpty()) {
    itemsText = text;
    // The separator is the two characters backslash and n, not a line feed. The unsplit text stays
    // in `itemsText`, which is what Save writes.
    const GArray<GWideString> pieces = text.Split(GWideString("\\n"));
    for (int i = 0; i < pieces.Count(); ++i) AddItem(*pieces.At(i));
  }
  // After the items, because SetItemIndex ignores an index that has no item yet.
  SetItemIndex(node->GetAttributeInt("ItemIndex", 0));
}

// Null without an animator and also for one that is not a column look, so callers have to test the
// result.
GTextColumnLook* GBaseTextColumn::ColumnLook() const { return dynamic_cast<GTextColumnLook*>(animator); }

// Always above 0, so callers can divide by it even before a look has a height.
int GBaseTextColumn::Pitch() const {
  GTextColumnLook* look = ColumnLook();
  const int h = look != nullptr ? look->GetItemHeight() : 0;
  return h > 0 ? h : kDefaultPitch;
}

// Lays the column out on the first update if OnAppear has not done so. Each update also asks for
// the enabled and visible state again and gives up the focus, so disabling or hiding a column does
// not outlast the next update.
void GBaseTextColumn::Update() {
  if (laidOut == 0) InitLayout();
  if (IsDisabled() != 0) SetEnabled(1);
  if (IsHidden() != 0) SetVisible(1);
  if (focused != 0) SetFocused(0);
}

void GBaseTextColumn::OnAppear() {
  // Visible first, so that the first layout already shows the selection bar.
  if (IsHidden() != 0) SetVisible(1);
  if (laidOut == 0) InitLayout();
  SetLookState(1);
}

// Up and down count as handled even when the selection cannot move, and left and right are taken
// without any effect; other keys are left to the caller.
int GBaseTextColumn::OnKeyDown(int key) {
  switch (MapGameKey(key)) {
    case kUp:
      MoveSelection(-1);
      return 1;
    case kDown:
      MoveSelection(1);
      return 1;
    case kLeft:
    case kRight:
      return 1;
    default:
      return 0;
  }
}

// The click always counts as handled, also outside the box or on the line already selected; only a
// newly selected line is drawn and reported.
int GBaseTextColumn::OnLButtonDown(int px, int py) {
  if (animator == nullptr || animator->HitTestBounds(px, py) == 0) return 1;
  const int i = ItemAt(px, py);
  if (i < 0 || i == selected) return 1;
  selected = i;
  if (page > 0 && i > top + page - 1) top = i - page + 1;
  Refresh();
  OnClickSelected();
  return 1;
}

int GBaseTextColumn::Save(GDataset* node) {
  GBaseControl::Save(node);
  node->SetAttributeString("Name", nameText);
  node->SetAttributeInt("ItemIndex", GetItemIndex());
  node->SetAttributeInt("Selection", IsShowSelection());
  node->SetAttributeString("Text", itemsText);
  return 1;
}

// Returns 1 only when the move was allowed. The listener is told after Refresh, so it finds the
// column already scrolled and drawn for the new selection.
int GBaseTextColumn::MoveSelection(int delta) {
  if (delta == 0 || !MayMove()) return 0;
  const int count = items.Count();
  if (selected < 0) selected = 0;
  // Already at the end the move points to. An empty list with selection 0 also leaves here, before
  // the clamp, whose upper limit would be -1.
  if ((selected == 0 && delta < 0) || (selected >= count - 1 && delta >= 1)) return 0;
  const int before = selected;
  selected = std::clamp(static_cast<int>(int64_t{selected} + delta), 0, count - 1);
  if (selected < top) SetTop(selected);
  if (selected > top + page - 1) SetTop(selected - page + 1);
  Refresh();
  if (selected != before && eventSink != nullptr) eventSink->Notify(this);
  return 1;
}

int GBaseTextColumn::Scroll(int delta) {
  if (delta == 0 || !MayMove()) return 0;
  if ((top < 1 && delta < 0) || (top > items.Count() - page && delta >= 1)) return 0;
  // Added in 64 bits and cut to the int range, so a huge delta cannot overflow before SetTop
  // limits it to the list.
  SetTop(static_cast<int>(std::clamp<int64_t>(int64_t{top} + delta, INT32_MIN, INT32_MAX)));
  Refresh();
  return 1;
}

void GBaseTextColumn::InitLayout() {
  laidOut = 1;
  Refresh();
}

// Neither the shown text nor the selection changes here; the next Refresh pulls a selection past
// the end back to the last item.
void GBaseTextColumn::RemoveItem(int i) {
  if (i >= 0 && i < items.Count()) items.Remove(i, 1);
}

GWideString GBaseTextColumn::GetItem(int i) {
  return i >= 0 && i < items.Count() ? *items.At(i) : GWideString();
}

// An index outside the list keeps the old selection. The column does not scroll to the new one;
// EnsureSelectionVisible does that, and Refresh shows it.
void GBaseTextColumn::SetItemIndex(int i) {
  if (i >= 0 && i < items.Count()) selected = i;
}

void GBaseTextColumn::EnsureSelectionVisible() {
  if (selected < top) {
    SetTop(selected);
  } else if (selected > top + page - 1) {
    SetTop(selected - page + 1);
  }
}

// The last page stays full: 10 items with a page of 4 allow a top of 6 at most, and a list shorter
// than the page stays at 0. Uses `page`, so that must be current.
void GBaseTextColumn::SetTop(int n) { top = std::max(std::min(n, items.Count() - page), 0); }

int GBaseTextColumn::ItemAt(int, int py) {
  const int h = ColumnLook() != nullptr ? ColumnLook()->GetItemHeight() : 0;
  if (h <= 0 || animator == nullptr) return -1;
  const int i = (py - animator->GetPos().y) / h + top;
  return i >= 0 && i < items.Count() ? i : -1;
}

void GBaseTextColumn::MarkSelection() {
  GTextColumnLook* look = ColumnLook();
  if (look == nullptr) return;
  if (showSelection != 0 && top <= selected && selected <= top + page - 1) {
    look->SetSelectedLine(selected - top);
    look->SetHighlight((selected - top) * Pitch(), 1, visible);
  } else {
    look->SetSelectedLine(-1);
    look->SetHighlight(0, 0, visible);
  }
}

// GStTtfTextColumn

void GStTtfTextColumn::InitLayout() {
  GBaseTextColumn::InitLayout();
  GTextColumnLook* look = ColumnLook();
  if (look != nullptr && look->GetItemHeight() != 0) page = look->GetPageHeight() / look->GetItemHeight();
}

void GStTtfTextColumn::Refresh() {
  GTextColumnLook* look = ColumnLook();
  auto* textLook = dynamic_cast<GStTextLabelAnimator*>(animator);
  if (look == nullptr || textLook == nullptr) return;
  const int h = Pitch();
  const int boxHeight = look->GetPageHeight();
  page = boxHeight / h;
  last = std::min(page + (boxHeight % h > 2 ? 1 : 0) + top, items.Count() - 1);
  GWideString shown;
  for (int i = top; i <= last; ++i) {
    if (i > top) shown.Append("\\n");
    shown.Append(*items.At(i));
  }
  // Items may have been removed since the last call; an empty list leaves -1, which MarkSelection
  // treats as no selection.
  if (selected > items.Count() - 1) selected = items.Count() - 1;
  // Before SetText, so GetLineColor already answers for the new selected line when the text is
  // set.
  MarkSelection();
  textLook->SetText(shown.IsEmpty() ? GWideString("   ") : shown);
}

// Moves wait until the current text has been drawn, so key presses that come faster than the
// drawing are dropped. Without a look there is nothing to wait for.
bool GStTtfTextColumn::MayMove() {
  GTextColumnLook* look = ColumnLook();
  return look == nullptr || look->IsTextDrawn();
}

void GStTtfTextColumn::OnClickSelected() {
  if (eventSink != nullptr) eventSink->Notify(this);
}

// GStBmpTextColumn

int GStBmpTextColumn::MoveSelection(int delta) {
  // The base method scrolls by `page`, so it is brought up to date with the look's present heights
  // first.
  if (GTextColumnLook* look = ColumnLook()) {
    page = look->GetPageHeight() / Pitch();
    last = std::min(top + page - 1, items.Count() - 1);
  }
  return GBaseTextColumn::MoveSelection(delta);
}

// Unlike the TrueType column, passes on full lines only and ends each of them, the last one too,
// with the separator.
void GStBmpTextColumn::Refresh() {
  GTextColumnLook* look = ColumnLook();
  auto* textLook = dynamic_cast<GStTextLabelAnimator*>(animator);
  if (look == nullptr || textLook == nullptr) return;
  page = look->GetPageHeight() / Pitch();
  last = std::min(top + page - 1, items.Count() - 1);
  GWideString shown;
  for (int i = top; i <= last; ++i) {
    shown.Append(*items.At(i));
    shown.Append("\\n");
  }
  if (selected > items.Count() - 1) selected = items.Count() - 1;
  MarkSelection();
  textLook->SetText(shown.IsEmpty() ? GWideString("   ") : shown);
}

// GSelectionBar

void GSelectionBar::ShowInState(int state, uint8_t enabledAlpha) {
  // States 0 and 2 hide the bar; 1 and 5 show it only when a highlight is on and an image exists.
  // State 3 draws it at alpha 128, and 4 restores the alpha given by the look.
  switch (state) {
    case 0:
    case 2:
      sprite.visible = 0;
      break;
    case 1:
    case 5:
      if (on != 0 && image != nullptr) sprite.visible = 1;
      break;
    case 3:
      sprite.alpha = 128;
      break;
    case 4:
      sprite.alpha = enabledAlpha;
      break;
    default:
      break;
  }
}

// While the column is invisible the old offset is kept and the bar stays hidden, but `on` is still
// recorded, so that ShowInState can bring the bar up later.
void GSelectionBar::Highlight(int x, int y, int newOffset, int isOn, int visible) {
  if (visible != 0) offset = newOffset;
  sprite.SetPosition(GFixed::FromInt(x), GFixed::FromInt(y + offset));
  sprite.visible = static_cast<uint8_t>(isOn != 0 && visible != 0 && image != nullptr ? 1 : 0);
  on = isOn;
}

// The store must not be null. On failure `image` is null and the caller's slot number is
// unchanged; on success the caller keeps the slot and hands it back to Drop.
bool GSelectionBar::Make(GBitmapStore* store, int16_t width, int16_t height, uint32_t colour, int* slot) {
  const int made = store->GetSlots()->Put(width, height, 0, 3, nullptr, nullptr, -1);
  image = made >= 0 ? store->GetSlots()->GetImage(made) : nullptr;
  if (image == nullptr) return false;
  FillBar(image, colour);
  *slot = made;
  sprite.frame = GFixed::FromInt(store->GetFixedCount() + made);
  sprite.drawMode = dmPlaneAlpha;
  return true;
}

// Clears slot, image and frame together, so nothing points at the freed slot and a second call
// frees nothing.
void GSelectionBar::Drop(GBitmapStore* store, int* slot) {
  if (store != nullptr && *slot >= 0) store->GetSlots()->Free(*slot);
  *slot = -1;
  image = nullptr;
  sprite.visible = 0;
  sprite.frame = GFixed::FromInt(-1);
}

// GStTtfTextColumnAnimator

GStTtfTextColumnAnimator::~GStTtfTextColumnAnimator() = default;

void GStTtfTextColumnAnimator::AttachToLayer(GSpriteLayer* layer) {
  layer->AddSprite(&bar.sprite);
  GStTtfTextLabelAnimator::AttachToLayer(layer);
}

void GStTtfTextColumnAnimator::DetachFromLayer(GSpriteLayer* layer) {
  GStTtfTextLabelAnimator::DetachFromLayer(layer);
  layer->RemoveSprite(&bar.sprite);
  // Only after the sprite has left the layer, which would otherwise still hold a sprite whose
  // image is gone. ClearImage makes a new bar when it next runs.
  bar.Drop(store, &barSlot);
}

void GStTtfTextColumnAnimator::SetState(int state) {
  GStTtfTextLabelAnimator::SetState(state);
  // A frozen look keeps its bar as it is, just as the text label handles its own state in the call
  // above.
  if (IsFrozen() != 0) return;
  bar.ShowInState(state, static_cast<uint8_t>(barAlpha));
}

void GStTtfTextColumnAnimator::SetPos(int px, int py) {
  GStTtfTextLabelAnimator::SetPos(px, py);
  // The highlight's offset is added again, so the bar stays on its line when the column moves.
  bar.sprite.SetPosition(GFixed::FromInt(px), GFixed::FromInt(py + bar.offset));
}

void GStTtfTextColumnAnimator::SetAlpha(int alpha) {
  bar.sprite.alpha = static_cast<uint8_t>(alpha);
  GStTtfTextLabelAnimator::SetAlpha(alpha);
}

int GStTtfTextColumnAnimator::Save(GDataset* node) {
  SavePlace(node, GetClassName(), x, y, box);
  // Saves the values as they were read from the element, not those the label works with
  // afterwards.
  node->SetAttributeInt("Fontsize", loadedSize);
  node->SetAttributeInt("AlignText", loadedAlign);
  node->SetAttributeInt("ItemHeight", loadedItemHeight);
  node->SetAttributeString("ColorBgSel", ColourText(barColour));
  node->SetAttributeString("ColorFontSel", ColourText(selectedColour));
  node->SetAttributeInt("ColorBgAlpha", barAlpha);
  node->SetAttributeString("Color0", ColourText(static_cast<uint32_t>(textColour)));
  node->SetAttributeString("Caption", captionText);
  node->SetAttributeString("Fontname", fontFileText);
  return 1;
}

// Lines count from the first one shown; a selected line of -1 matches none, and the text then has
// one colour.
int GStTtfTextColumnAnimator::GetLineColor(int line) {
  return static_cast<int>(line == selectedLine ? selectedColour : colour);
}

// Keeps the bar as wide as the text image and one line high. If either size differs, the old bar
// is dropped and another made: an image 120 wide with a fixed height of 25 gets a bar of 120 by
// 25, and a height of 30 replaces it. A bar that still fits is kept.
void GStTtfTextColumnAnimator::ClearImage() {
  GStTtfTextLabelAnimator::ClearImage();
  if (image == nullptr || store == nullptr) return;
  const int pitch = fixedHeight > 0 ? fixedHeight : kDefaultPitch;
  if (bar.image != nullptr && (bar.image->width != image->width || bar.image->height != pitch))
    bar.Drop(store, &barSlot);
  if (bar.image != nullptr) return;
  if (!bar.Make(store, image->width, static_cast<int16_t>(pitch), barColour, &barSlot)) {
    // No free slot: the selected line keeps its own text colour alone.
    barSlot = -1;
    return;
  }
  // A remade bar takes up the highlight state from before, since SetHighlight is not called again
  // for it.
  bar.sprite.visible = static_cast<uint8_t>(bar.on != 0 && shown != 0 ? 1 : 0);
  bar.sprite.drawnFrame = GFixed::FromInt(-1);
}

void GStTtfTextColumnAnimator::SetHighlight(int offset, int on, int visible) {
  bar.Highlight(x, y, offset, on, visible);
}

void GStTtfTextColumnAnimator::SetBarAlpha(int alpha) {
  // Only the low byte counts, so 300 becomes 44.
  barAlpha = alpha & 0xFF;
  bar.sprite.alpha = static_cast<uint8_t>(barAlpha);
}

bool GStTtfTextColumnAnimator::IsTextDrawn() { return sprite.drawnFrame.ToInt() != -1; }

int GStTtfTextColumnAnimator::Load(GDataset* node, GBaseApp* core) {
  SetCreationNode(node);
  dictionary = nullptr;
  translate = 0;
  GRect fixedBox = ElementBox(node);
  const int px = fixedBox.left;
  const int py = fixedBox.top;
  loadedSize = node->GetAttributeInt("Fontsize", 0);
  loadedAlign = node->GetAttributeInt("AlignText", 0);
  SetAlign(loadedAlign, 0);
  loadedItemHeight = node->GetAttributeInt("ItemHeight", kDefaultPitch);
  // Item height and bar colour have to be set before the first ClearImage, which sizes and fills
  // the bar from them.
  SetFixedHeight(loadedItemHeight);
  // The mask keeps the 24 colour bits, so the default of -1 becomes white.
  barColour = static_cast<uint32_t>(ReadColourAttribute(node, "ColorBgSel", -1)) & 0xFFFFFF;
  selectedColour = static_cast<uint32_t>(ReadColourAttribute(node, "ColorFontSel", -1)) & 0xFFFFFF;
  SetBarAlpha(node->GetAttributeInt("ColorBgAlpha", 255));
  captionText = node->GetAttributeString("Caption", "");
  fontFileText = node->GetAttributeString("Fontname", "");
  textColour = ReadColourAttribute(node, "Color0", 255);
  bar.sprite.drawMode = dmPlaneAlpha;
  Init(core != nullptr ? core->GetBitmapStore() : nullptr, px, py, captionText,
       static_cast<int>(static_cast<uint32_t>(textColour) & 0xFFFFFF), fontFileText.Narrow(), loadedSize,
       &fixedBox);
  bounds = fixedBox;
  region = fixedBox;
  // Starts hidden; a later state 1 or 5 shows the column.
  SetState(0);
  return 1;
}

// GStBmpTextColumnAnimator

GStBmpTextColumnAnimator::~GStBmpTextColumnAnimator() = default;

void GStBmpTextColumnAnimator::AttachToLayer(GSpriteLayer* layer) {
  layer->AddSprite(&bar.sprite);
  GStBmpTextLabelAnimator::AttachToLayer(layer);
}

void GStBmpTextColumnAnimator::DetachFromLayer(GSpriteLayer* layer) {
  GStBmpTextLabelAnimator::DetachFromLayer(layer);
  layer->RemoveSprite(&bar.sprite);
  // Frees only an image this look made itself; a picture found by name belongs to the store and is
  // left there.
  if (barOwned != 0 && store != nullptr && barIndex >= 0) bar.Drop(store, &barIndex);
}

void GStBmpTextColumnAnimator::SetState(int state) {
  GStBmpTextLabelAnimator::SetState(state);
  if (IsFrozen() != 0) return;
  bar.ShowInState(state, barMaxAlpha);
}

void GStBmpTextColumnAnimator::SetPos(int px, int py) {
  GStBmpTextLabelAnimator::SetPos(px, py);
  // Three parts add up: with y 20, an "HL_OffsetY" of 2 and the third line of 25 pixels, the bar
  // stands at 72.
  bar.sprite.SetPosition(GFixed::FromInt(px + barOffsetX), GFixed::FromInt(py + barOffsetY + bar.offset));
}

void GStBmpTextColumnAnimator::SetAlpha(int alpha) {
  bar.sprite.drawMode = AlphaDrawMode(bar.sprite.drawMode);
  // The bar never gets above its own limit: with a limit of 128, an alpha of 200 reaches the text
  // while the bar keeps the alpha it had.
  if (alpha <= barMaxAlpha) bar.sprite.alpha = static_cast<uint8_t>(alpha);
  GStBmpTextLabelAnimator::SetAlpha(alpha);
}

int GStBmpTextColumnAnimator::Save(GDataset* node) {
  SavePlace(node, GetClassName(), x, y, bounds);
  node->SetAttributeInt("ItemWidth", itemWidth);
  node->SetAttributeInt("ItemHeight", itemHeight);
  node->SetAttributeString("Color0", ColourText(static_cast<uint32_t>(barColourValue)));
  node->SetAttributeInt("Alpha", alphaValue);
  // Without a sprite the default format and a "MaxChar" of 0 are written, so unlike the plain
  // label this look can be saved without a font.
  const GBmpTextFormat format = textSprite != nullptr ? textSprite->GetFormat() : GBmpTextFormat();
  node->SetAttributeInt("AlignText", format.alignment);
  node->SetAttributeInt("SpaceSize", format.spaceWidth);
  node->SetAttributeInt("UnderlineDistance", format.lineSpacing);
  node->SetAttributeInt("Distance", format.letterSpacing);
  node->SetAttributeString("Fontname", fontName);
  node->SetAttributeString("ID", barName);
  node->SetAttributeInt("HL_OffsetX", barOffsetX);
  node->SetAttributeInt("HL_OffsetY", barOffsetY);
  node->SetAttributeString("Color1", ColourText(static_cast<uint32_t>(textColourValue)));
  node->SetAttributeInt("MaxChar", textSprite != nullptr ? textSprite->GetCapacity() : 0);
  return 1;
}

void GStBmpTextColumnAnimator::SetHighlight(int offset, int on, int visible) {
  bar.Highlight(x + barOffsetX, y + barOffsetY, offset, on, visible);
}

// Also sets the limit that SetAlpha respects and that state 4 restores.
void GStBmpTextColumnAnimator::SetBarAlpha(int alpha) {
  barMaxAlpha = static_cast<uint8_t>(alpha);
  bar.sprite.alpha = barMaxAlpha;
}

int GStBmpTextColumnAnimator::LoadColumn(GDataset* node, GBaseApp* core) {
  SetCreationNode(node);
  store = core != nullptr ? core->GetBitmapStore() : nullptr;
  // The bar offsets and this flag are needed before InitByName, which calls this class's SetPos
  // and then SetText.
  translate = 0;
  GRect box = ElementBox(node);
  const int px = box.left;
  const int py = box.top;
  itemWidth = node->GetAttributeInt("ItemWidth", 100);
  itemHeight = node->GetAttributeInt("ItemHeight", 50);
  barColourValue = ReadColourAttribute(node, "Color0", -1);
  barColour = static_cast<uint32_t>(barColourValue) & 0xFFFFFF;
  alphaValue = node->GetAttributeInt("Alpha", 255);
  // The keys and defaults differ from those of ReadBmpTextFormat, and the cell size keeps the
  // format's own defaults.
  GBmpTextFormat format;
  format.alignment = static_cast<uint8_t>(node->GetAttributeInt("AlignText", 0));
  format.spaceWidth = static_cast<int8_t>(node->GetAttributeInt("SpaceSize", 5));
  format.lineSpacing = static_cast<int8_t>(node->GetAttributeInt("UnderlineDistance", 0));
  format.letterSpacing = static_cast<int8_t>(node->GetAttributeInt("Distance", 0));
  fontName = node->GetAttributeString("Fontname", "");
  barName = node->GetAttributeString("ID", "");
  barOffsetX = node->GetAttributeInt("HL_OffsetX", 0);
  barOffsetY = node->GetAttributeInt("HL_OffsetY", 0);
  textColourValue = ReadColourAttribute(node, "Color1", 0);
  // Counts the characters of all shown lines together, because the whole column goes into one text
  // sprite.
  const int capacity = node->GetAttributeInt("MaxChar", 25);
  GBmpFontManager* fonts = core != nullptr ? core->GetBmpFontManager() : nullptr;
  const int result = InitByName(store, px, py, GWideString(), textColourValue, fonts, fontName, capacity,
                                format, box.Width() > 1 && box.Height() > 1 ? &box : nullptr);
  // Repeated because Init returns before placing anything when no font is found; x and y are then
  // still set.
  SetPos(px, py);
  SetBarAlpha(alphaValue & 0xFF);
  if (store != nullptr) {
    const int named = barName.IsEmpty() ? -1 : store->FindByName(barName.Narrow(), 0, -1);
    // A picture found by name is used at its own size and `barOwned` is not set, so it is not
    // freed on detaching. Otherwise a plain bar of the item's size is made, capped at 4096 each
    // way to fit the 16-bit sizes.
    if (named >= 0) {
      barIndex = named;
      bar.image = store->GetImage(named);
      bar.sprite.frame = GFixed::FromInt(named);
    } else if (itemWidth > 0 && itemHeight > 0) {
      if (bar.Make(store, static_cast<int16_t>(std::min(itemWidth, 4096)),
                   static_cast<int16_t>(std::min(itemHeight, 4096)), barColour, &barIndex))
        barOwned = 1;
    }
  }
  SetState(0);
  // Tells whether the text sprite was made; a missing bar does not make the load fail.
  return result;
}
