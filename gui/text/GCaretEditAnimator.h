#pragma once
// What both edit looks share: the visible window of the text, the blinking
// caret and the box they stand in. A look gives how its text is shown and
// where its text line's top is.

#include <cstdint>
#include <memory>

#include "base/text/GWideString.h"
#include "gui/core/GCAnimator.h"
#include "gui/text/GCaretSprite.h"
#include "gui/text/GEditWindow.h"
#include "platform/core/GRect.h"

class GBaseApp;
class GBitmapStore;
class GDataset;

// The look a text edit drives.
class GBaseTextEditAnimator : public GCAnimator {
 public:
  virtual int Reserved(int, int) { return 1; }
  virtual void SetShownText(const GWideString& shown) = 0;
  virtual void SetText(const GWideString& newText) = 0;
  virtual GWideString GetText() = 0;
  virtual void SetActive(int on) = 0;
  // The index of the character left of the caret; -1 before the first.
  virtual void SetCaret(int index) = 0;
  virtual int GetCaret() = 0;
  virtual void PlaceCaretAt(int px, int py) = 0;
};

class GCaretEditAnimator : public GBaseTextEditAnimator {
 public:
  void SetText(const GWideString& newText) override;
  GWideString GetText() override { return window.text; }
  void SetActive(int on) override;
  void SetCaret(int index) override;
  int GetCaret() override { return window.caret; }

  GCaretSprite& GetCaretSprite() { return caret; }
  const GEditWindow& GetWindow() const { return window; }
  int GetInset(int i) const { return insets[i]; }

 protected:
  // Where a look's element puts it, and the pictures it names (-1: none).
  struct Element {
    int x = 0;
    int y = 0;
    int backgroundIndex = -1;
    int cursorIndex = -1;
  };

  // The top of the shown text line, where the caret's offsets count from.
  virtual int TextTop() const = 0;

  // What both looks read alike from their element: the box (false, nothing
  // usable, without more than one pixel each way), the caret's offsets, the
  // insets, the background and caret pictures, the password character, the
  // caret colour, the fixed height and whether the text is translated.
  bool LoadElement(GDataset* node, GBaseApp* core, Element* element);
  // The end of a look's loading: the text window, the background, the
  // position, the first text (when given) and the caret before the text.
  void FinishLoad(const Element& element, const GWideString* text);
  // The keys both looks save: the insets, and after a look's own keys the
  // fixed height, the password, the pictures, the position, size and bounds.
  void SaveInsets(GDataset* node) const;
  void SaveBox(GDataset* node) const;
  // The element's bounds ("Reg_x1" .. "Reg_y2"), the box where it names none.
  GRect ElementBounds(GDataset* node) const;

  int caretOffsetX = 0;
  int caretOffsetY = 0;
  uint8_t insets[4] = {2, 2, 2, 2};  // left, right, top, bottom
  std::unique_ptr<GSprite> background;
  GCaretSprite caret;
  int width = 0;
  int height = 0;
  GRect box;
  int active = 0;
  GEditWindow window;
  GWideString backgroundName;
  GWideString cursorName;
  GWideString passwordText;
  int caretColour = 0;
  int fixedHeight = -1;
  int translate = 0;
  GBitmapStore* store = nullptr;
};

// The insets of an edit look from its element, each a byte.
void ReadEditInsets(GDataset* node, uint8_t insets[4]);

// What an edit look's factory function gives: the look when it loaded
// (`loaded` not 0); otherwise null, the look deleted and `problem` logged.
GCAnimator* KeepLoadedLook(GCAnimator* look, int loaded, GBaseApp* core, const char* problem);
