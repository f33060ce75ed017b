#pragma once
// Text columns: a list of one-line items shown in a box of fixed height,
// one item per line, from a top index on, with the selected item marked by
// a bar beneath its line (and, in TrueType, by its own text colour). The
// column renders the visible items as one multi-line text through its look.
//
// Item counts and indexes are 32-bit: the chat appends lines without limit,
// and a 16-bit index would wrap negative past 32767 items.

#include <cstdint>

#include "base/containers/GArray.h"
#include "gui/text/GBmpTextLabel.h"
#include "gui/text/GTextLabel.h"

// What a column asks of its look, on top of a text look's SetText.
class GTextColumnLook {
 public:
  virtual ~GTextColumnLook() = default;
  // The line pitch; 0 when the look has none.
  virtual int GetItemHeight() = 0;
  // The height the lines are laid into.
  virtual int GetPageHeight() = 0;
  virtual void SetSelectedLine(int line) = 0;
  // With `visible` the bar moves `offset` below the look's top; it is shown
  // only when `on` and `visible` are both set.
  virtual void SetHighlight(int offset, int on, int visible) = 0;
  virtual void SetBarAlpha(int alpha) = 0;
  // The text has been drawn since it last changed.
  virtual bool IsTextDrawn() = 0;
};

class GBaseTextColumn : public GTextLabel {
 public:
  GBaseTextColumn() { canFocus = 1; }

  GWideString GetClassName() const override { return "GBaseTextColumn"; }
  void Update() override;
  void SetFocused(int flag) override { focused = flag; }
  void Focus() override { SetFocused(1); }
  void OnAppear() override;
  // Up and down move the selection; left and right are taken without effect.
  int OnKeyDown(int key) override;
  int OnLButtonDown(int px, int py) override;
  int Save(GDataset* node) override;

  virtual int MoveSelection(int delta);
  virtual int Scroll(int delta);
  virtual void InitLayout();
  virtual int GetCount() { return items.Count(); }
  virtual int GetPageSize() { return page; }
  // Neither refreshes: Refresh shows the change.
  virtual void AddItem(const GWideString& item) { items.Add(item); }
  virtual void RemoveItem(int i);
  virtual void Clear() { items.Clear(); }
  virtual GWideString GetItem(int i);
  // Rebuilds the shown text and the selection bar.
  virtual void Refresh() = 0;
  virtual void SetItemIndex(int i);
  virtual void SetShowSelection(int on) { showSelection = on; }
  virtual int IsShowSelection() { return showSelection; }
  virtual int GetItemIndex() { return selected; }
  virtual int GetTop() { return top; }
  virtual void EnsureSelectionVisible();
  // Kept within 0 .. count - page.
  virtual void SetTop(int n);
  // The item under the point, or -1.
  virtual int ItemAt(int px, int py);

  // Reads "Name", "Selection", "Text" and "ItemIndex" of the element.
  void LoadFrom(GDataset* node);
  int GetLast() const { return last; }

 protected:
  GTextColumnLook* ColumnLook() const;
  // The look's line pitch, 25 when it has none.
  int Pitch() const;
  // Marks the selected line when it is shown, else hides the bar.
  void MarkSelection();
  // Whether MoveSelection and Scroll may act now.
  virtual bool MayMove() { return true; }
  // Told after a click selected another item.
  virtual void OnClickSelected() {}

  GArray<GWideString> items;
  int top = 0;
  int last = 0;
  int page = 0;
  int selected = 0;
  int showSelection = 1;
  int laidOut = 0;
  GWideString nameText;
  GWideString itemsText;
};

class GStTtfTextColumn : public GBaseTextColumn {
 public:
  GWideString GetClassName() const override { return "GStTtfTextColumn"; }
  void InitLayout() override;
  void Refresh() override;

 protected:
  // One move per drawn frame: keys faster than the frames do not skip rows.
  bool MayMove() override;
  void OnClickSelected() override;
};

class GStBmpTextColumn : public GBaseTextColumn {
 public:
  GWideString GetClassName() const override { return "GStBmpTextColumn"; }
  int MoveSelection(int delta) override;
  void Refresh() override;
};

// The selection bar of a column look: a sprite beneath the text, its
// picture and whether it is switched on. Both column looks keep one.
struct GSelectionBar {
  // Follows the look's state: states 0 and 2 hide it, 1 and 5 show it (when
  // it has a picture and is on), 3 (disabled) halves its alpha and 4
  // (enabled again) gives `enabledAlpha` back.
  void ShowInState(int state, uint8_t enabledAlpha);
  // Moves to the line `newOffset` below (x, y) when `visible`; shown while on,
  // visible and with a picture.
  void Highlight(int x, int y, int newOffset, int isOn, int visible);
  // A picture of the colour, fully opaque, made in a dynamic slot of the
  // store; false (nothing changed but the image) when no slot is free.
  bool Make(GBitmapStore* store, int16_t width, int16_t height, uint32_t colour, int* slot);
  // Frees the picture of dynamic slot `*slot` (when there is one) and hides
  // the bar without a picture.
  void Drop(GBitmapStore* store, int* slot);

  GSprite sprite;
  GImage* image = nullptr;
  int on = 0;
  int offset = 0;
};

class GStTtfTextColumnAnimator : public GStTtfTextLabelAnimator, public GTextColumnLook {
 public:
  ~GStTtfTextColumnAnimator() override;
  GWideString GetClassName() const override { return "GStTtfTextColumnAnimator"; }
  // The bar first, so that it lies beneath the text.
  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  void SetPos(int px, int py) override;
  void SetAlpha(int alpha) override;
  int Save(GDataset* node) override;
  int GetLineColor(int line) override;
  // Also keeps the bar one line high and as wide as the text image.
  void ClearImage() override;

  int GetItemHeight() override { return fixedHeight; }
  int GetPageHeight() override { return box.Height(); }
  void SetSelectedLine(int line) override { selectedLine = line; }
  void SetHighlight(int offset, int on, int visible) override;
  void SetBarAlpha(int alpha) override;
  bool IsTextDrawn() override;

  // Always 1: a font that cannot be opened leaves the column without text.
  using GStTtfTextLabelAnimator::Load;
  virtual int Load(GDataset* node, GBaseApp* core);

  const GSprite& GetBarSprite() const { return bar.sprite; }
  GImage* GetBarImage() const { return bar.image; }

 private:
  int selectedLine = 0;
  uint32_t barColour = 0xFFFFFF;
  uint32_t selectedColour = 0xFFFFFF;
  GSelectionBar bar;
  int barSlot = -1;
  int barAlpha = 255;
  GWideString captionText;
  GWideString fontFileText;
  int loadedSize = 0;
  int loadedAlign = 0;
  int loadedItemHeight = 25;
  int textColour = 255;
};

class GStBmpTextColumnAnimator : public GStBmpTextLabelAnimator, public GTextColumnLook {
 public:
  ~GStBmpTextColumnAnimator() override;
  GWideString GetClassName() const override { return "GStBmpTextColumnAnimator"; }
  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  void SetPos(int px, int py) override;
  void SetAlpha(int alpha) override;
  int Save(GDataset* node) override;

  int GetItemHeight() override { return itemHeight; }
  int GetPageHeight() override { return bounds.Height(); }
  // The bitmap text has one colour: the bar alone marks the selection.
  void SetSelectedLine(int line) override { selectedLine = line; }
  void SetHighlight(int offset, int on, int visible) override;
  void SetBarAlpha(int alpha) override;
  bool IsTextDrawn() override { return true; }
  virtual int GetBarColor() { return static_cast<int>(barColour); }

  // The label set-up's result: 0 when no font is found.
  virtual int LoadColumn(GDataset* node, GBaseApp* core);

  const GSprite& GetBarSprite() const { return bar.sprite; }

 private:
  int selectedLine = 0;
  int itemWidth = 100;
  int itemHeight = 50;
  uint32_t barColour = 0xFFFFFF;
  GSelectionBar bar;
  int barIndex = -1;
  uint8_t barMaxAlpha = 255;
  GBitmapStore* store = nullptr;
  int barOwned = 0;
  GWideString fontName;
  GWideString barName;
  int textColourValue = 0;
  int barColourValue = 0;
  int alphaValue = 255;
  int barOffsetX = 0;
  int barOffsetY = 0;
};
