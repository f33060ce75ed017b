#pragma once
// A control that holds child controls: the "CONTAINER" of dialog files and
// the base of the radio group, list box, number slider and tab control. To
// its dialog it is one control; it passes input on to its children, keeps
// its own focused child (moved by the arrow keys and Tab), and is the event
// sink of its children: a child's click runs the child's command string,
// is offered to the group's listeners, then goes up to the dialog as a
// click of the group. It owns its children and its listeners.

#include <memory>

#include "base/containers/GArray.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GCAnimator.h"
#include "gui/core/GControlEventSink.h"

class GBaseApp;
class GCfgTree;
class GControlListener;
class GListenerFactory;

// A group's children and which of them has the focus. A group's presses,
// releases and pointer moves, and focusing the group, move the focus through
// SetFocusIndex, so a group kind with a focus rule of its own gives the
// group a list of its own kind.
class GControlFocusList {
 public:
  virtual ~GControlFocusList() = default;
  // FocusIndex of that child; nothing for a control that is not a child.
  virtual void FocusChild(GBaseControl* child);
  // Focuses child i when it can take the focus (the child that had it is
  // reset); 0 and nothing else when it cannot, nothing for a child that is
  // hidden or disabled or an index past the list.
  virtual int SetFocusIndex(int i);

  int GetControlCount() const { return children.Count(); }
  GBaseControl* GetControl(int i) const { return i >= 0 && i < children.Count() ? *children.At(i) : nullptr; }
  GBaseControl* GetFocused() const { return GetControl(focusIndex); }

  GBaseApp* core = nullptr;
  GArray<GBaseControl*> children;
  int focusIndex = -1;
  int cycled = 0;
};

class GBaseGroupControl : public GBaseControl, public GControlEventSink {
 public:
  static constexpr int kMaxDepth = 25;

  GBaseGroupControl() : GBaseGroupControl(std::make_unique<GControlFocusList>()) {}
  // Deletes the listeners (last first) and the children, then the look.
  ~GBaseGroupControl() override;

  GWideString GetClassName() const override { return "GBaseGroupControl"; }
  void Update() override;
  void Hide() override;
  void Reset() override;
  void SetFocused(int focused) override;
  void Focus() override { SetFocused(1); }
  void Activate() override {}
  void Disable() override { SetEnabled(0); }
  void OnAppear() override;
  void OnDisappear() override;
  int IsHidden() override;
  int IsIdle() override;
  int IsFocused() override { return focused; }
  int IsPressed() override;
  int IsDisabled() override;
  int IsAppearing() override;
  int IsDisappearing() override;
  // The focused child first; then the arrows and Tab move the focus, space
  // activates the focused child and Esc is left to the dialog (0).
  int OnKeyDown(int key) override;
  int OnKeyUp(int key) override;
  int OnChar(int ch) override;
  int OnLButtonDown(int x, int y) override;
  int OnLButtonUp(int x, int y) override;
  // A move off every child keeps the focused child.
  int OnMouseMove(int x, int y) override;
  int OnRButtonDown(int x, int y) override;
  int Paste(const char* text, int length) override;
  int Copy(char* buffer, int size) override;
  int Cut(char* buffer, int size) override;
  // The base's keys, then "Name" and "Cycled".
  int Save(GDataset* node) override;
  // Whether any child can take the focus.
  int CanFocus() override;
  int IsContainer() override { return 1; }
  // Hitting a child makes it the focused child without focusing it.
  int HitTest(int x, int y) override;
  int HitTestRegion(int /*x*/, int /*y*/) override { return 0; }
  int GetDblClick() override;
  GBaseControl* FindChild(const GWideString& childName) override;
  int GetControlState() override { return -1; }
  void SetControlState(int /*state*/) override {}
  void SetVisible(int flag) override;
  void SetEnabled(int flag) override;

  // The event sink of the children.
  int OnControlEvent(GBaseControl* child) override;
  int Notify(GBaseControl* control) override;

  // The run of "Control" elements of the node, made through the registry.
  virtual void CreateChildren(GDataset* node);
  virtual void CreateCfgChildren(GCfgTree* node);
  // The run of "Listener" elements of the node with a non-empty "Class".
  virtual void LoadListeners(GDataset* node, GListenerFactory* factory);
  virtual void LoadCfgListeners(GCfgTree* node, GListenerFactory* factory);
  virtual GBaseControl* GetChild(int i) { return focusList.GetControl(i); }
  virtual int GetChildCount() { return focusList.GetControlCount(); }
  // Reads the group's keys, its children and its listeners.
  virtual void Load(GDataset* node, GBaseApp* core);
  virtual void LoadCfg(GCfgTree* node, GBaseApp* core);

  // Appends a child made in code; the group owns it and is its event sink.
  void AddChild(GBaseControl* child);
  int GetFocusIndex() const { return focusList.focusIndex; }
  int IsCycled() const { return focusList.cycled; }
  int GetListenerCount() const { return groupListeners.Count(); }
  // The arrow-key move: the next child that can take the focus, backwards
  // or forwards, wrapping only when the group is cycled; 0 when it would
  // have to wrap and may not, or when there are no children.
  int MoveFocus(bool forward, bool fromStart);

  // The control itself, or through nested groups its innermost focused child.
  static GBaseControl* InnermostFocused(GBaseControl* control);
  // Through nested groups, the innermost child under the point that takes
  // input; null when no child is hit.
  static GBaseControl* InnermostUnder(GBaseControl* control, int x, int y);

 protected:
  // A group kind with a focus rule of its own hands over its list.
  explicit GBaseGroupControl(std::unique_ptr<GControlFocusList> list)
      : ownFocusList(std::move(list)), focusList(*ownFocusList) {}

  template <class Operation>
  void ForEachChild(Operation operation);
  template <class Test>
  int AllChildren(Test test);
  template <class Test>
  int AnyChild(Test test);

 private:
  std::unique_ptr<GControlFocusList> ownFocusList;

 protected:
  GControlFocusList& focusList;
  GArray<GControlListener*> groupListeners;
};

// The look of a group: it has no sprites of its own and drives the looks of
// the children.
class GBaseGroupControlAnimator : public GCAnimator {
 public:
  GWideString GetClassName() const override { return "GBaseGroupControlAnimator"; }
  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int /*state*/) override {}
  int GetState() override { return 0; }
  void Update() override;
  int IsFrozen() override;
  // Every child's look keeps its offset from this look's position.
  void SetPos(int x, int y) override;
  void SetAlpha(int alpha) override;
  void SetCenter(int /*x*/, int /*y*/) override {}
  int IsFinished() override;
  int HitTestBounds(int x, int y) override;
  int HitTestRegion(int /*x*/, int /*y*/) override { return 0; }
  // Writes "Class".
  int Save(GDataset* node) override;
  // Takes the group and places this look at the children's top-left, or at
  // the origin when that lies right of or below it.
  virtual void SetOwnerControl(GBaseGroupControl* group);

 private:
  template <class Operation>
  void ForEachChildLook(Operation operation);

  GBaseGroupControl* owner = nullptr;
};
