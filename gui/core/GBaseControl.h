#pragma once
// The base of every control. A control holds the state its dialog and the
// dialog's state handlers work with (enabled, focused, visible, focusable,
// keyboard wish, group, click command) and decides; its look, which it
// owns, draws. A control asks its look for look states 0-9 (GCAnimator)
// and tells its event sink, then its listeners, of clicks.

#include <cstdint>

#include "base/containers/GArray.h"
#include "base/text/GWideString.h"

class GCAnimator;
class GBaseControl;
class GControlEventSink;
class GDataset;

// Told of a control's clicks, focus changes, presses and releases, after its
// event sink. The control does not own it.
class GBaseControlListener {
 public:
  virtual ~GBaseControlListener() = default;
  virtual void OnClick(GBaseControl* /*control*/) {}
  virtual void OnFocusGained(GBaseControl* /*control*/) {}
  virtual void OnFocusLost(GBaseControl* /*control*/) {}
  virtual void OnPressed(GBaseControl* /*control*/) {}
  virtual void OnReleased(GBaseControl* /*control*/) {}
};

class GBaseControl {
 public:
  GBaseControl() = default;
  GBaseControl(const GBaseControl&) = delete;
  GBaseControl& operator=(const GBaseControl&) = delete;
  // Deletes the look; the listeners are not the control's.
  virtual ~GBaseControl();

  virtual GWideString GetClassName() const { return "GBaseControl"; }
  virtual GControlEventSink* GetEventSink() const { return eventSink; }
  virtual void SetEventSink(GControlEventSink* sink) { eventSink = sink; }
  // Once per frame while the dialog is in its normal state.
  virtual void Update() {}
  // The look goes to state 0.
  virtual void Hide() = 0;
  // Back to the released, unfocused look of an enabled or disabled control.
  virtual void Reset() = 0;
  virtual void SetFocused(int focused);
  virtual void Focus() = 0;
  // Called after a press has given the control the focus.
  virtual void Activate() = 0;
  virtual void Disable() = 0;
  virtual void OnAppear() = 0;
  virtual void OnDisappear() = 0;
  virtual int IsHidden() = 0;
  // The look has finished its animation.
  virtual int IsIdle() = 0;
  virtual int IsFocused() = 0;
  virtual int IsPressed() = 0;
  virtual int IsDisabled() = 0;
  virtual int IsAppearing() = 0;
  virtual int IsDisappearing() = 0;
  // Input; nonzero when handled.
  virtual int OnKeyDown(int /*key*/) { return 0; }
  virtual int OnKeyUp(int /*key*/) { return 0; }
  virtual int OnChar(int /*ch*/) { return 0; }
  virtual int OnLButtonDown(int /*x*/, int /*y*/) { return 0; }
  virtual int OnLButtonUp(int /*x*/, int /*y*/) { return 0; }
  virtual int OnMouseMove(int /*x*/, int /*y*/) { return 0; }
  virtual int OnRButtonDown(int /*x*/, int /*y*/) { return 0; }
  // Clipboard; nonzero when the control took part.
  virtual int Paste(const char* /*text*/, int /*length*/) { return 0; }
  virtual int Copy(char* /*buffer*/, int /*size*/) { return 0; }
  virtual int Cut(char* /*buffer*/, int /*size*/) { return 0; }
  // Writes "Type" and "IsContainer"; 1.
  virtual int Save(GDataset* node);
  virtual int CanFocus() { return canFocus; }
  virtual int WantsKeys() { return wantsKeys; }
  virtual int IsContainer() { return 0; }
  virtual void SetName(const GWideString& text) { name = text; }
  virtual void SetName(const char* text) { name = text; }
  virtual GWideString GetName() const { return name; }
  virtual void SetType(const GWideString& text) { type = text; }
  virtual GWideString GetType() const { return type; }
  // Deletes the current look and takes the new one, which may be null.
  virtual void SetAnimator(GCAnimator* look);
  virtual void SetChecked(int /*checked*/) {}
  virtual int IsChecked() { return 0; }
  // The look's bounds and region tests; 0 without a look.
  virtual int HitTest(int x, int y);
  virtual int HitTestRegion(int x, int y);
  virtual GWideString GetAnimatorClass() const { return animatorClass; }
  virtual GWideString GetOnClick() const { return onClick; }
  virtual void SetOnClick(const char* text);
  virtual int GetDblClick() { return dblClick; }
  virtual void SetDblClick(int flag) { dblClick = flag; }
  virtual GBaseControl* FindChild(const GWideString& /*childName*/) { return nullptr; }
  virtual int GetControlState() { return controlState; }
  virtual void SetControlState(int state) { controlState = static_cast<int16_t>(state); }
  virtual void SetAnimatorClass(const char* text);
  virtual void SetVisible(int flag) { visible = flag; }
  virtual void SetEnabled(int flag) { enabled = flag; }
  // The look's SetState; nothing without a look.
  virtual void SetLookState(int state);
  // Controls that show a text take a new one here (a number slider writes
  // its value into its label this way); others ignore it.
  virtual void SetText(const GWideString&) {}

  void SetGroup(int number) { group = static_cast<int16_t>(number); }
  int GetGroup() const { return group; }
  GCAnimator* GetAnimator() const { return animator; }
  // Null is ignored.
  void AddListener(GBaseControlListener* listener);
  int GetListenerCount() const { return listeners.Count(); }
  GBaseControlListener* GetListener(int i) const;
  void SetCreationNode(GDataset* node) { creationNode = node; }
  GDataset* GetCreationNode() const { return creationNode; }

 protected:
  // The click path of every clickable control: the event sink first, then
  // each listener's OnClick in order.
  void NotifyClick();

  GArray<GBaseControlListener*> listeners;
  GControlEventSink* eventSink = nullptr;
  GCAnimator* animator = nullptr;
  int enabled = 1;
  int focused = 0;
  int visible = 0;
  GWideString name;
  int canFocus = 0;
  int wantsKeys = 0;
  int16_t controlState = -1;
  int16_t group = 0;
  GWideString animatorClass;
  GWideString onClick;
  int dblClick = 0;
  GDataset* creationNode = nullptr;
  GWideString type;
};
