#pragma once
// The one-line text entry. The control owns the editing rules (accepted
// characters, length limit, caret keys, the commands of a change and of
// Enter); its look owns the text, the caret, the visible window of the text
// (the edit scrolls sideways) and the blinking caret.
//
// At most one edit of the program is active: it takes keys, characters and
// pastes. Activating an edit deactivates the previous one and stops its
// caret, unless that one is hard-marked ("HardMarker"): its caret then keeps
// blinking, but the keys go to the newly active edit. A hard-marked edit
// never deactivates itself.
//
// Lengths, caret and window indexes are 32-bit, so a text of any length
// ("MaxTextLength" 0, repeated pastes) never wraps an index.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/GWideString.h"
#include "graphics/sprite/GSprite.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GCAnimator.h"
#include "gui/core/GCommonControl.h"
#include "gui/text/GTextLabel.h"
#include "platform/GRect.h"

class GBaseApp;
class GBitmapStore;

// The caret: a sprite that blinks, 11 updates shown and 11 hidden. Without
// a caret bitmap it makes its own image, a line of the caret colour.
class GCaretSprite : public GSprite {
 public:
  ~GCaretSprite() override;
  // The blink step.
  void Update() override;

  // A height below 1 is taken as 1. With `cursorIndex` -1 the caret image
  // is made; when no dynamic slot is free the caret has no image and is
  // never shown.
  void Init(GBitmapStore* imageStore, int caretHeight, int cursorIndex, int colour);
  void StartBlink() { blinking = 1; }
  // Stops and hides the caret.
  void StopBlink();
  void FreeImage();
  int IsBlinking() const { return blinking; }
  int GetHeight() const { return height; }
  bool HasImage() const { return frame.ToInt() >= 0; }

 private:
  void MakeImage(int colour);

  int blinking = 0;
  int16_t period = 0;
  int16_t counter = 0;
  GBitmapStore* store = nullptr;
  int16_t height = 1;
  int16_t imageSlot = -1;
};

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

// The visible window of an edit's text and its caret, shared by the
// TrueType and the bitmap-font looks, which give the measure of a text.
class GEditWindow {
 public:
  using Measure = std::function<int(const GWideString&)>;

  // The text as shown: the text, or one password character per character.
  GWideString Shown() const;
  // From character `from` on, as many characters as fit into `available`
  // pixels (and `capacity` characters when above 0).
  void LayOut(int from);
  // Clamps to -1 .. length - 1 and scrolls the window to show the caret.
  void MoveCaret(int index);
  // The width of the shown part through the caret's character.
  int CaretOffset() const;
  // The window's part of the shown text.
  GWideString Visible() const { return Shown().SubString(first, count); }
  // The caret index for a point `dx` pixels right of the window's left
  // edge, or -2 when the point is past the text's end and the box (nothing).
  int IndexAt(int dx, int boxWidth) const;

  Measure measure;
  GWideString text;
  char16_t password = 0;
  int available = 0;
  int capacity = 0;
  int first = 0;
  int count = 0;
  int caret = -1;
};

class GTextEdit : public GCommonControl {
 public:
  GTextEdit();
  ~GTextEdit() override;

  GWideString GetClassName() const override { return "GTextEdit"; }
  void Update() override;
  void Reset() override { SetControlState(5); }
  void SetFocused(int flag) override { focused = flag; }
  void Focus() override { SetControlState(6); }
  void Activate() override {}
  void Disable() override { SetControlState(3); }
  void OnAppear() override { SetControlState(1); }
  void OnDisappear() override { SetControlState(2); }
  int IsIdle() override { return visible == 1 ? 1 : 0; }
  int IsFocused() override { return controlState == 6 ? 1 : 0; }
  int IsPressed() override { return 0; }
  // By the control's own state: 1 appearing, 2 disappearing.
  int IsAppearing() override;
  int IsDisappearing() override;
  int OnKeyDown(int key) override;
  int OnKeyUp(int) override { return 0; }
  int OnChar(int ch) override;
  int OnLButtonDown(int px, int py) override;
  // UTF-8 text; control characters are dropped and a character cut at the
  // end of the buffer is not inserted.
  int Paste(const char* buffer, int length) override;
  int Save(GDataset* node) override;
  GWideString GetOnClick() const override { return onClick; }
  void SetControlState(int state) override;
  void SetVisible(int flag) override;
  void SetEnabled(int flag) override;

  virtual void SetMask(const GWideString& m);
  virtual GWideString GetMask();
  virtual void SetFilter(const GWideString& f);
  virtual GWideString GetFilter();
  virtual int IsCharAllowed(char16_t c);
  // Enter: the event sink runs the click command and tells its listeners.
  virtual void Commit();
  virtual void SetOnChange(const char* text) { onChange = text != nullptr ? text : ""; }
  virtual GWideString GetOnChange() { return onChange; }
  // Through the look, then the change notification and the change command.
  void SetText(const GWideString& newText) override;
  virtual GWideString GetText();
  virtual void SetActive(int on);
  virtual int IsActive() { return active == this ? 1 : 0; }

  void Load(GDataset* node, GBaseApp* app);
  void SetCore(GBaseApp* app) { core = app; }
  void SetMaxTextLength(int n) { maxLength = n; }
  int GetHardMarker() const { return hardMarker; }
  void SetHardMarker(int on) { hardMarker = static_cast<int16_t>(on); }

  // The active edit of the program, or null.
  static GTextEdit* GetActive() { return active; }
  // The characters of a clipboard text (UTF-8) that an edit takes: control
  // characters dropped, characters outside 16 bits and a sequence cut short
  // at the end skipped, never split.
  static GWideString DecodePaste(const char* buffer, int length);

 private:
  GBaseTextEditAnimator* Look() const;
  // Inserts one character after the caret when the rules accept it.
  void Insert(char16_t c);
  // The character the last key typed, from the window the edit's dialog
  // lives in; the given one when there is no window or it knows none.
  char16_t TypedCharacter(int given) const;

  int maxLength = 0;
  int marked = 0;
  std::unique_ptr<GWideString> mask;
  std::unique_ptr<GWideString> filter;
  int16_t hardMarker = 0;
  GBaseApp* core = nullptr;
  GWideString onChange;

  static GTextEdit* active;
};

// What both edit looks share: the visible window of the text, the blinking
// caret and the box they stand in. A look gives how its text is shown and
// where its text line's top is.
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
  // The top of the shown text line, where the caret's offsets count from.
  virtual int TextTop() const = 0;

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

class GTextEditAnimator : public GCaretEditAnimator {
 public:
  GTextEditAnimator();
  ~GTextEditAnimator() override;

  // The background, the caret, then the text on top.
  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  void Update() override;
  int IsFinished() override { return 1; }
  void SetPos(int px, int py) override;
  GPoint16 GetPos() const override;
  int Save(GDataset* node) override;

  void SetShownText(const GWideString& shown) override { label.SetText(shown); }
  void SetText(const GWideString& newText) override;
  void PlaceCaretAt(int px, int py) override;

  // Reads the look; 0 (nothing usable) without a box of more than one
  // pixel each way.
  int Load(GDataset* node, GBaseApp* core);

  GStTtfTextLabelAnimator& GetLabel() { return label; }
  GSprite* GetBackground() const { return background.get(); }

 private:
  int LineHeight();
  // The text's offset below the box's top, centring the line in the insets.
  int TextOffsetY();
  int TextTop() const override { return y; }

  GStTtfTextLabelAnimator label;
  int lineHeight = 0;
  GWideString fontFile;
  GWideString firstText;
  int textColour = -1;
  int fontSize = 8;
};

// The insets of an edit look from its element, each a byte.
void ReadEditInsets(GDataset* node, uint8_t insets[4]);
