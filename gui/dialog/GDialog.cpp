/*
 * Runs a dialog as a layer of sprites with one current state. Open stores the core, attaches the
 * layer and has the builder make the dialog. Input and updates go to the current state, while
 * control events go to the listeners, a click first running its command. SetState and NextState
 * move between handlers, which the dialog owns, as it does its listeners. Repaint renders the
 * layer and presents the result to the window.
 */
#include "gui/dialog/GDialog.h"

#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/store/GBitmapStore.h"
#include "gui/core/ControlInput.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GCAnimator.h"
#include "gui/core/GControlListener.h"
#include "gui/dialog/GDialogStack.h"
#include "gui/dialog/GDialogState.h"
#include "gui/dialog/GDialogStateFactory.h"
#include "platform/window/GAppWindow.h"
#include "platform/log/GHtmlLog.h"

GDialog::~GDialog() {
  // The layer is emptied first, since detaching walks the controls and their looks, which must
  // still exist.
  if (attached != 0) DetachFromLayer();
  if (data.ownsControls != 0) data.DeleteControls();
  DeleteHandlers();
  DeleteListeners();
}

int GDialog::Update() { return current != nullptr ? current->Update() : 0; }
int GDialog::OnKeyDown(int key) { return current != nullptr ? current->OnKeyDown(key) : 0; }
int GDialog::OnKeyUp(int key) { return current != nullptr ? current->OnKeyUp(key) : 0; }
int GDialog::OnChar(int ch) { return current != nullptr ? current->OnChar(ch) : 0; }
int GDialog::OnLButtonDown(int x, int y) { return current != nullptr ? current->OnLButtonDown(x, y) : 0; }
int GDialog::OnLButtonDblClk(int x, int y) { return current != nullptr ? current->OnLButtonDblClk(x, y) : 0; }
int GDialog::OnLButtonUp(int x, int y) { return current != nullptr ? current->OnLButtonUp(x, y) : 0; }
int GDialog::OnMouseMove(int x, int y) { return current != nullptr ? current->OnMouseMove(x, y) : 0; }
int GDialog::OnMouseHover(int x, int y) { return current != nullptr ? current->OnMouseHover(x, y) : 0; }
int GDialog::OnRButtonDown(int x, int y) { return current != nullptr ? current->OnRButtonDown(x, y) : 0; }

int GDialog::Press(GBaseControl* control) {
  if (!IsUsable(control)) return 0;
  OnControlEvent(control);
  return 1;
}

int GDialog::OnControlEvent(GBaseControl* control) {
  const GWideString command = control->GetOnClick();
  if (!command.IsEmpty() && data.core != nullptr) data.core->RunCommandString(command.Narrow());
  // The command has run before the listeners are asked. A listener that handles the click ends the
  // round, but the result is 1 either way.
  for (int i = 0; i < listeners.Count(); ++i) {
    if ((*listeners.At(i))->OnControlEvent(this, &data, control, nullptr) != 0) break;
  }
  return 1;
}

int GDialog::Notify(GBaseControl* control) {
  for (int i = 0; i < listeners.Count(); ++i) {
    if ((*listeners.At(i))->OnNotify(this, &data, control, nullptr) != 0) break;
  }
  return 1;
}

int GDialog::DispatchToListeners(int a, int b) {
  for (int i = 0; i < listeners.Count(); ++i) {
    if ((*listeners.At(i))->OnDialogEvent(this, &data, a, b) != 0) return 1;
  }
  // With listeners present the answer is 1 even when none took the pair; 0 means the dialog has no
  // listeners.
  return listeners.Count() > 0 ? 1 : 0;
}

int GDialog::Open(GBaseApp* core, const char* fileName) {
  data.core = core;
  data.fileName = fileName;
  Attach(core->GetMainWindow(), core->GetBitmapStore(), core->GetClipArray(), core->GetRectArray());
  return CanBuild() != 0 ? Build(core) : 0;
}

GDialogData* GDialog::OpenEx(GBaseApp* core, const char* fileName) {
  return Open(core, fileName) != 0 ? &data : nullptr;
}

int GDialog::Build(GBaseApp* core) {
  popup = 0;
  veil.SetPosition(GFixed::FromInt(0), GFixed::FromInt(0));
  veil.alpha = kVeilAlpha;
  veil.visible = 0;
  GBitmapStore* bitmaps = core->GetBitmapStore();
  veil.SetBitmapStore(bitmaps);
  // A missing store gives frame -1 and no picture; the height below then comes from the window, or
  // is 0.
  veil.frame = GFixed::FromInt(bitmaps != nullptr ? bitmaps->FindByName("BGR_GRAY", 0, -1) : -1);
  // The whole window, or the picture's own height without one.
  const GImage* picture = bitmaps != nullptr ? bitmaps->GetImage(veil.frame.ToInt()) : nullptr;
  const GDialogStack* window = core->GetMainWindow();
  veil.SetRows(window != nullptr && window->GetHeight() > 0 ? window->GetHeight()
               : picture != nullptr                          ? picture->height
                                                             : 0);
  // The layer of a dialog does not update its sprites: the veil places
  // itself now, once.
  veil.Update();
  builder.Init(this, &GDialogStateFactory::Instance(), core->GetListenerFactory(), core->GetLog());
  return builder.BuildDialog(core->GetSkinPath().Narrow());
}

void GDialog::Clear() {
  DetachFromLayer();
  // DetachFromLayer leaves the flag alone. Left at 1, it would make the next AttachToLayer return
  // without adding anything and the destructor detach again.
  attached = 0;
  data.DeleteControls();
  DeleteHandlers();
  DeleteListeners();
}

void GDialog::SetHandler(int stateId, GDialogState* handler) {
  if (!ValidId(stateId)) return;
  // Forgotten before the delete, so that input is not forwarded to a deleted handler. Leave is not
  // called.
  if (current == handlers[stateId]) current = nullptr;
  delete handlers[stateId];
  handlers[stateId] = handler;
}

void GDialog::DeleteHandlers() {
  // Counts through the ids, so a new state must lie between these two to be freed here.
  for (int id = GDialogState::kAppear; id <= GDialogState::kInvisible; ++id) SetHandler(id, nullptr);
  current = nullptr;
}

void GDialog::AddListener(GControlListener* listener) {
  if (listener != nullptr) listeners.Append(listener);
}

void GDialog::DeleteListeners() {
  for (int i = listeners.Count() - 1; i >= 0; --i) delete *listeners.At(i);
  listeners.Free();
}

int GDialog::GetStateId(const GDialogState* handler) const {
  if (handler == nullptr) return GDialogState::kNone;
  for (int id = GDialogState::kAppear; id <= GDialogState::kInvisible; ++id) {
    if (GetHandler(id) == handler) return id;
  }
  return GDialogState::kNone;
}

void GDialog::SetState(GDialogState* handler) {
  if (handler == nullptr) {
    GHtmlLog* log = data.core != nullptr ? data.core->GetLog() : nullptr;
    if (log != nullptr) log->Error("Setting uninitialized dialog state! (dialog %s)", data.fileName.Narrow());
    return;
  }
  // The old state is told the id of its successor while it is still current. The new one becomes
  // current before Enter, so an Enter that asks for the current state, or changes it again, finds
  // itself in place.
  if (current != nullptr) current->Leave(GetStateId(handler));
  current = handler;
  handler->Enter();
}

int GDialog::NextState() {
  // The usual path is appear, normal, disappear, can-delete. Any other state passes null to
  // SetState, which logs it and keeps the state; a missing handler ends the same way, and the
  // result is still 1.
  switch (GetCurrentStateId()) {
    case GDialogState::kAppear:
    case GDialogState::kWait:
    case GDialogState::kInvisible:
      SetState(GetHandler(GDialogState::kNormal));
      break;
    case GDialogState::kNormal:
      SetState(GetHandler(GDialogState::kDisappear));
      break;
    case GDialogState::kDisappear:
      SetState(GetHandler(GDialogState::kCanDelete));
      break;
    default:
      SetState(nullptr);
      break;
  }
  return 1;
}

void GDialog::OnUncovered(GDialog* previousTop) {
  if (previousTop != nullptr && data.core != nullptr && data.core->GetMainWindow() != nullptr) {
    data.core->GetMainWindow()->AddPendingRepaint(this);
  }
}

int GDialog::AttachToLayer() {
  if (attached != 0) return 0;
  // The veil goes in ahead of the looks, so they draw over it.
  AddSprite(&veil);
  for (int i = 0; i < data.controls.Count(); ++i) {
    if (GCAnimator* look = (*data.controls.At(i))->GetAnimator()) look->AttachToLayer(this);
  }
  attached = 1;
  return 1;
}

int GDialog::DetachFromLayer() {
  RemoveSprite(&veil);
  for (int i = 0; i < data.controls.Count(); ++i) {
    if (GCAnimator* look = (*data.controls.At(i))->GetAnimator()) look->DetachFromLayer(this);
  }
  // The number of controls walked, not a success flag; it is 0 for a dialog without controls.
  return data.controls.Count();
}

void GDialog::Present(bool drawn, const GRect& rect) {
  if (window != nullptr && drawn) window->PresentRect(rect);
}

// The areas the pass redrew, each on its own: a frame of a few small moving
// sprites far apart costs their pixels, not the rectangle around them all.
void GDialog::PresentDirty() {
  if (window == nullptr || dirty == nullptr || dirty->Count() == 0) return;
  window->PresentRects(dirty->At(0), dirty->Count());
}

void GDialog::RedrawAll() {
  if (sprites != nullptr) {
    // Frame -10 replaces what each sprite remembers as drawn; it differs even from the veil's -1
    // when its picture is missing.
    for (int i = 0; i < sprites->Count(); ++i) (*sprites->At(i))->drawnFrame = GFixed::FromInt(-10);
  }
  Repaint(1);
}

void GDialog::Repaint(int all) {
  GRect rect;
  if (window != nullptr) window->GetClientRect(rect);
  // A full repaint starts at 0 instead of data.renderStart. When Render returns false, the whole
  // client area is presented for a full repaint and nothing otherwise.
  if (Render(rect, 0, all != 0 ? 0 : data.renderStart))
    PresentDirty();
  else
    Present(all != 0, rect);
}
