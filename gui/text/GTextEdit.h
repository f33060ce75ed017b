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
#include <memory>

#include "base/text/GWideString.h"
#include "gui/core/GCommonControl.h"

class GBaseApp;
class GBaseTextEditAnimator;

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
