#pragma once
// A window of the GUI: a sprite layer holding the controls built from a
// dialog file, six state handlers, the file's listeners and a grey veil for
// popups. Input and the per-frame step go to the current state handler.
// The dialog is the event sink of its controls: a click runs the control's
// command string, then is offered to the listeners in order.
//
// All dialogs share the GUI core's one sprite list and one dirty-rectangle
// list, so a dialog pushed later draws over the ones below it, its veil
// (added before its looks) between them, and rendering any dialog draws
// every open dialog's changes.

#include "base/containers/GArray.h"
#include "base/text/GWideString.h"
#include "base/data/GXmlDataset.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "gui/core/GControlEventSink.h"
#include "gui/dialog/GDialogBuilderNewDataset.h"
#include "gui/dialog/GDialogData.h"
#include "gui/dialog/GDialogState.h"
#include "gui/dialog/GVeilSprite.h"

class GBaseApp;
class GBaseControl;
class GControlListener;

class GDialog : public GSpriteLayer, public GControlEventSink {
 public:
  static constexpr int kVeilAlpha = 120;

  GDialog() = default;
  // Takes the veil and the looks off the shared layer, then deletes the
  // controls (when the data block owns them), the handlers and the
  // listeners; the dialog file's tree goes last.
  ~GDialog() override;

  // Input and the step go to the current state; 0 without one.
  int Update() override;
  int OnKeyDown(int key) override;
  int OnKeyUp(int key) override;
  int OnChar(int ch) override;
  int OnLButtonDown(int x, int y) override;
  int OnLButtonDblClk(int x, int y) override;
  int OnRButtonDblClk(int /*x*/, int /*y*/) override { return 0; }
  int OnLButtonUp(int x, int y) override;
  int OnMouseMove(int x, int y) override;
  int OnMouseHover(int x, int y) override;
  int OnRButtonDown(int x, int y) override;
  int OnRButtonUp(int /*x*/, int /*y*/) override { return 0; }

  // The event sink of the controls.
  int OnControlEvent(GBaseControl* control) override;
  // Presses a control as a click would: its commands, then the listeners;
  // 0 when it is null, disabled or hidden.
  int Press(GBaseControl* control);
  int Notify(GBaseControl* control) override;

  virtual int CanBuild() { return 1; }
  // Reads the dialog file from the core's skin folder; 1 when built.
  virtual int Build(GBaseApp* core);
  // Takes the looks off the layer and deletes controls, handlers and
  // listeners; Build may follow (a skin change).
  virtual void Clear();
  virtual void OnHook() {}
  virtual void SetStateAppear() { SetState(GetHandler(GDialogState::kAppear)); }
  virtual void SetStateNormal() { SetState(GetHandler(GDialogState::kNormal)); }
  virtual void SetStateDisappear() { SetState(GetHandler(GDialogState::kDisappear)); }
  virtual void SetStateCanDelete() { SetState(GetHandler(GDialogState::kCanDelete)); }
  virtual void SetStateWait() { SetState(GetHandler(GDialogState::kWait)); }
  virtual int IsAppear() const { return IsCurrent(GDialogState::kAppear); }
  virtual int IsNormal() const { return IsCurrent(GDialogState::kNormal); }
  virtual int IsDisappear() const { return IsCurrent(GDialogState::kDisappear); }
  virtual int IsCanDelete() const { return IsCurrent(GDialogState::kCanDelete); }
  virtual int IsInvisible() const { return IsCurrent(GDialogState::kInvisible); }
  virtual int IsWait() const { return IsCurrent(GDialogState::kWait); }
  // Moves on to the state that follows the current one: appear, wait and
  // invisible lead to normal, normal to disappear, disappear to can-delete;
  // can-delete leads nowhere (logged, the state stays). 1.
  virtual int NextState();
  virtual void OnRemoved() { DetachFromLayer(); }
  // Asks the main window for a full repaint when a dialog above was taken away.
  virtual void OnUncovered(GDialog* previousTop);
  virtual GWideString GetFileName() const { return data.fileName; }
  virtual GWideString GetName() const { return name; }
  // Puts the veil, then every control's look, on the layer; 0 when already there.
  virtual int AttachToLayer();
  // Takes them off; the number of controls.
  virtual int DetachFromLayer();
  // Redraws every sprite of every open dialog and presents the result.
  virtual void RedrawAll();
  virtual int IsPopup() const { return popup; }
  virtual void SetVeil(int shown) { veil.visible = shown != 0 ? 1 : 0; }
  virtual int HasVeil() const { return veil.visible; }
  // Offers (a, b) to the listeners; 1 when one took it, else 1 when there
  // was a listener, 0 without listeners.
  virtual int DispatchToListeners(int a, int b);
  virtual void SetPopup(int flag) { popup = flag; }

  // Binds the layer to the core's window, store and shared lists, then
  // builds; 1 when built.
  int Open(GBaseApp* core, const char* fileName);
  // The data block when Open succeeded, else null.
  GDialogData* OpenEx(GBaseApp* core, const char* fileName);
  // Leave on the old handler with the new one's id, then Enter on the new
  // one. A null handler is logged and changes nothing.
  void SetState(GDialogState* handler);
  int GetStateId(const GDialogState* handler) const;
  int GetCurrentStateId() const { return GetStateId(current); }
  GDialogState* GetCurrentState() const { return current; }
  // Renders the layer from the first sprite and presents in any case
  // (`all`), or from the data block's render start and presents only what
  // was drawn.
  void Repaint(int all);
  GDialogData* GetControlData() { return &data; }
  GXmlDataset* GetDataset() { return &dataset; }
  // Null is ignored; the dialog owns its listeners.
  void AddListener(GControlListener* listener);
  void DeleteListeners();
  int GetListenerCount() const { return listeners.Count(); }
  GControlListener* GetListener(int i) const { return *listeners.At(i); }
  void SetName(const GWideString& text) { name = text; }
  // Installs the handler of a state (GDialogState ids 1-6), deleting the old one.
  void SetHandler(int stateId, GDialogState* handler);
  GDialogState* GetHandler(int stateId) const { return ValidId(stateId) ? handlers[stateId] : nullptr; }
  const GSprite& GetVeil() const { return veil; }

 private:
  static bool ValidId(int id) { return id >= GDialogState::kAppear && id <= GDialogState::kInvisible; }
  int IsCurrent(int stateId) const { return current != nullptr && current == handlers[stateId] ? 1 : 0; }
  void DeleteHandlers();
  void Present(bool drawn, const GRect& rect);
  void PresentDirty();

  // The loaded dialog file comes first so that it outlives the controls
  // built from it: controls and looks keep their nodes and may read them
  // until they are deleted.
  GXmlDataset dataset;
  GDialogData data;
  GDialogState* current = nullptr;
  // By state id; entry 0 stays empty.
  GDialogState* handlers[GDialogState::kInvisible + 1] = {};
  GWideString name;
  GDialogBuilderNewDataset builder;
  GArray<GControlListener*> listeners;
  GVeilSprite veil;
  int attached = 0;
  int popup = 0;
};
