/*
 * Lets a set of child controls act as one: state queries combine the children's answers, input
 * goes to the focused child or the one under the pointer, and clicks rise through OnControlEvent.
 * The shared state is focusList, whose focusIndex names the child that gets keys and clipboard
 * calls; it starts at -1 and is moved by presses, pointer moves, hit tests and MoveFocus. Load or
 * LoadCfg makes the children, and the group's look must be given its owner after that, because it
 * reads its position from the children's looks.
 */
#include "gui/core/GBaseGroupControl.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "base/data/GCfgTree.h"
#include "base/data/GDataset.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "gui/core/ControlInput.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"
#include "gui/core/GControlListener.h"
#include "gui/core/GListenerFactory.h"
#include "platform/files/PlatformUtils.h"

namespace {

// The values must equal the codes MapGameKey returns, as the key handlers compare its result with
// them.
enum GameKey { kUp = 2, kLeft = 4, kRight = 5, kDown = 7, kSpace = 9, kEsc = 11, kTab = 29 };

GBaseControl* CreateGroupControl(GDataset* node, GBaseApp* core) {
  GBaseGroupControl* group = new (std::nothrow) GBaseGroupControl;
  if (group != nullptr) {
    group->SetCreationNode(node);
    group->Load(node, core);
  }
  return group;
}

GCAnimator* CreateGroupLook(GDataset* node, GBaseApp*, GBaseControl* owner) {
  GBaseGroupControlAnimator* look = new (std::nothrow) GBaseGroupControlAnimator;
  if (look == nullptr) return nullptr;
  look->SetCreationNode(node);
  // A group look named for a control that is no group drives no children.
  look->SetOwnerControl(dynamic_cast<GBaseGroupControl*>(owner));
  return look;
}

// Initialising this array runs both registrations during static initialisation, so no other code
// has to call them. The stored results are not read.
[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterControl("CONTAINER", "GBaseGroupControlAnimator", CreateGroupControl),
    GControlFactory::Instance().RegisterAnimator("GBaseGroupControlAnimator", CreateGroupLook),
};

}  // namespace

void GControlFocusList::FocusChild(GBaseControl* child) {
  const int index = children.Find(child);
  if (index >= 0) SetFocusIndex(index);
}

// A result of 1 does not prove that the focus moved: an unusable child or an index out of range
// also gives 1.
int GControlFocusList::SetFocusIndex(int i) {
  GBaseControl* child = GetControl(i);
  if (!IsUsable(child)) return 1;
  if (child->CanFocus() == 0) return 0;
  GBaseControl* previous = GetFocused();
  // Reset is also how SetVisible and SetEnabled bring a child back, so a hidden or disabled
  // previous child is left alone.
  if (previous != nullptr && previous != child && IsUsable(previous)) previous->Reset();
  focusIndex = i;
  child->Focus();
  return 1;
}

// The look is deleted later, by the base destructor, when the children are gone, so a group look's
// destructor must not reach for them through its owner. focusList is still valid here because
// ownFocusList is destroyed after this body.
GBaseGroupControl::~GBaseGroupControl() {
  for (int i = groupListeners.Count() - 1; i >= 0; --i) delete *groupListeners.At(i);
  for (int i = 0; i < focusList.children.Count(); ++i) delete *focusList.children.At(i);
}

template <class Operation>
void GBaseGroupControl::ForEachChild(Operation operation) {
  for (int i = 0; i < focusList.GetControlCount(); ++i) operation(focusList.GetControl(i));
}

// Stops at the first child that fails the test. With no children the answer is 1, so an empty
// group counts as hidden, idle and disabled.
template <class Test>
int GBaseGroupControl::AllChildren(Test test) {
  for (int i = 0; i < focusList.GetControlCount(); ++i) {
    if (!test(focusList.GetControl(i))) return 0;
  }
  return 1;
}

// With answers 0, 1, 0 the negated test fails at the second child, AllChildren gives 0 and the
// result is 1. An empty group gives 0.
template <class Test>
int GBaseGroupControl::AnyChild(Test test) {
  return AllChildren([&test](GBaseControl* child) { return !test(child); }) != 0 ? 0 : 1;
}

void GBaseGroupControl::Update() {
  ForEachChild([](GBaseControl* child) { child->Update(); });
}

void GBaseGroupControl::Hide() {
  ForEachChild([](GBaseControl* child) { child->Hide(); });
}

// A focused group just gives up its focus, which resets the focused child and leaves the others as
// they are; a reset of all the children needs an unfocused group.
void GBaseGroupControl::Reset() {
  if (focused != 0) {
    SetFocused(0);
    return;
  }
  if (enabled == 0) SetEnabled(1);
  ForEachChild([](GBaseControl* child) { child->Reset(); });
}

// The stored flag can differ from the one asked for: with focusIndex at -1, SetFocused(1) leaves
// focused at 0. A group without children returns early and keeps its old value.
void GBaseGroupControl::SetFocused(int flag) {
  if (focusList.GetControlCount() == 0) return;
  GBaseControl* child = focusList.GetFocused();
  if (child == nullptr) {
    // Without a focused child the group cannot hold the focus.
    if (flag == 0)
      ForEachChild([](GBaseControl* c) {
        if (c->IsFocused() != 0) c->Reset();
      });
    flag = 0;
  } else if (flag != 0) {
    focusList.SetFocusIndex(focusList.focusIndex);
  } else {
    child->Reset();
  }
  focused = flag;
}

void GBaseGroupControl::OnAppear() {
  ForEachChild([](GBaseControl* child) { child->OnAppear(); });
}

void GBaseGroupControl::OnDisappear() {
  ForEachChild([](GBaseControl* child) { child->OnDisappear(); });
}

int GBaseGroupControl::IsHidden() {
  return AllChildren([](GBaseControl* child) { return child->IsHidden() != 0; });
}

int GBaseGroupControl::IsIdle() {
  return AllChildren([](GBaseControl* child) { return child->IsIdle() != 0; });
}

int GBaseGroupControl::IsPressed() {
  return AnyChild([](GBaseControl* child) { return child->IsPressed() != 0; });
}

int GBaseGroupControl::IsDisabled() {
  return AllChildren([](GBaseControl* child) { return child->IsDisabled() != 0; });
}

int GBaseGroupControl::IsAppearing() {
  return AnyChild([](GBaseControl* child) { return child->IsAppearing() != 0; });
}

int GBaseGroupControl::IsDisappearing() {
  return AnyChild([](GBaseControl* child) { return child->IsDisappearing() != 0; });
}

// Steps from the focused child until one takes input or the walk is back at its start. With three
// usable children and the focus on 2, a forward step gives 3, which wraps to 0 in a cycled group
// and returns 0 in one that is not. A result of 1 can also mean that the focus stayed put.
int GBaseGroupControl::MoveFocus(bool forward, bool fromStart) {
  const int count = focusList.GetControlCount();
  if (fromStart && focusList.focusIndex > 0) return 1;
  if (count == 0) return 0;
  if (count == 1) {
    if (focusList.GetControl(0)->IsFocused() == 0) focusList.GetControl(0)->Focus();
    return 1;
  }
  const int start = !fromStart && focusList.GetFocused() != nullptr ? focusList.focusIndex : 0;
  int found = -1;
  for (int i = start;;) {
    i += forward ? 1 : -1;
    if (i < 0 || i >= count) {
      if (focusList.cycled == 0) return 0;
      i = i < 0 ? count - 1 : 0;
    }
    // Without this check a cycled group whose other children take no input would loop for ever.
    if (i == start) break;
    if (TakesInput(focusList.GetControl(i))) {
      found = i;
      break;
    }
  }
  if (found < 0 || found == focusList.focusIndex) return 1;
  // The index is written directly here, so a derived list's SetFocusIndex is not consulted for
  // arrow-key moves.
  if (GBaseControl* previous = focusList.GetFocused()) previous->Reset();
  focusList.focusIndex = found;
  focusList.GetControl(found)->Focus();
  return 1;
}

int GBaseGroupControl::OnKeyDown(int key) {
  GBaseControl* child = focusList.GetFocused();
  // The child has first claim, so a nested group can move its own focus; when it returns 0 at its
  // end, this group moves on.
  if (IsUsable(child) && child->OnKeyDown(key) != 0) return 1;
  const int moveResult = focusList.cycled != 0 ? 1 : 0;
  switch (MapGameKey(key)) {
    case kUp:
    case kLeft:
      return MoveFocus(false, false) | moveResult;
    case kRight:
    case kDown:
    case kTab:
      return MoveFocus(true, false) | moveResult;
    case kSpace:
      if (child != nullptr) child->Activate();
      return 1;
    case kEsc:
      return 0;
    default:
      return 1;
  }
}

int GBaseGroupControl::OnKeyUp(int key) {
  GBaseControl* child = focusList.GetFocused();
  if (!IsUsable(child)) return 1;
  child->OnKeyUp(key);
  if (MapGameKey(key) == kSpace) child->Focus();
  return 1;
}

int GBaseGroupControl::OnChar(int ch) {
  if (GBaseControl* child = focusList.GetFocused()) child->OnChar(ch);
  return 1;
}

// The child gets the press before the focus moves to it; Activate comes last because it is meant
// to follow the focus change.
int GBaseGroupControl::OnLButtonDown(int x, int y) {
  const int index = TopmostTakingInput(focusList, x, y);
  GBaseControl* child = focusList.GetControl(index);
  if (child == nullptr) return 0;
  child->OnLButtonDown(x, y);
  focusList.SetFocusIndex(index);
  child->Activate();
  return 1;
}

// The focused child is told of the release wherever the pointer is, so a press on it can end after
// the pointer has left. The result 0 reports the release as unhandled.
int GBaseGroupControl::OnLButtonUp(int x, int y) {
  if (GBaseControl* child = focusList.GetFocused()) child->OnLButtonUp(x, y);
  ReleaseUnderPoint(focusList, x, y);
  SettlePressed(focusList, [](GBaseControl*) { return false; });
  return 0;
}

int GBaseGroupControl::OnMouseMove(int x, int y) {
  GBaseControl* focusedChild = focusList.GetFocused();
  if (focusedChild != nullptr) focusedChild->OnMouseMove(x, y);
  const int index = TopmostTakingInput(focusList, x, y);
  GBaseControl* hovered = focusList.GetControl(index);
  if (hovered == nullptr) return 1;
  if (hovered != focusedChild) hovered->OnMouseMove(x, y);
  if (index != focusList.focusIndex) focusList.SetFocusIndex(index);
  return 1;
}

int GBaseGroupControl::OnRButtonDown(int x, int y) {
  GBaseControl* child = focusList.GetControl(LowestTakingInput(focusList, x, y));
  if (child == nullptr) return 0;
  child->OnRButtonDown(x, y);
  return 1;
}

int GBaseGroupControl::Paste(const char* text, int length) {
  GBaseControl* child = focusList.GetFocused();
  return IsUsable(child) ? child->Paste(text, length) : 0;
}

int GBaseGroupControl::Copy(char* buffer, int size) {
  GBaseControl* child = focusList.GetFocused();
  return IsUsable(child) ? child->Copy(buffer, size) : 0;
}

int GBaseGroupControl::Cut(char* buffer, int size) {
  GBaseControl* child = focusList.GetFocused();
  return IsUsable(child) ? child->Cut(buffer, size) : 0;
}

int GBaseGroupControl::Save(GDataset* node) {
  GBaseControl::Save(node);
  node->SetAttributeString("Name", name);
  node->SetAttributeInt("Cycled", focusList.cycled != 0 ? 1 : 0);
  return 1;
}

int GBaseGroupControl::CanFocus() {
  canFocus = AnyChild([](GBaseControl* child) { return child->CanFocus() != 0; });
  return canFocus;
}

// This is more than a query: the first child hit in list order becomes focusIndex, with no Reset
// of the earlier child and no Focus of the new one. A later SetFocused(1) then starts from the
// child that was hit.
int GBaseGroupControl::HitTest(int x, int y) {
  for (int i = 0; i < focusList.GetControlCount(); ++i) {
    GBaseControl* child = focusList.GetControl(i);
    if (child->HitTest(x, y) != 0 && TakesInput(child)) {
      focusList.focusIndex = i;
      return 1;
    }
  }
  return 0;
}

int GBaseGroupControl::GetDblClick() {
  GBaseControl* child = focusList.GetFocused();
  return child != nullptr ? child->GetDblClick() : 0;
}

GBaseControl* GBaseGroupControl::FindChild(const GWideString& childName) {
  for (int i = 0; i < focusList.GetControlCount(); ++i) {
    if (focusList.GetControl(i)->GetName() == childName) return focusList.GetControl(i);
  }
  return nullptr;
}

void GBaseGroupControl::SetVisible(int flag) {
  if (flag != 0) {
    ForEachChild([](GBaseControl* child) { child->Reset(); });
  } else {
    ForEachChild([](GBaseControl* child) { child->Hide(); });
  }
  visible = flag;
}

// Enabling resets the children instead of calling their SetEnabled; a disabled, unfocused nested
// group enables itself in its own Reset.
void GBaseGroupControl::SetEnabled(int flag) {
  if (flag != 0) {
    ForEachChild([](GBaseControl* child) { child->Reset(); });
  } else {
    ForEachChild([](GBaseControl* child) { child->Disable(); });
  }
  enabled = flag;
}

// A listener that returns nonzero stops the later listeners, but the event still goes up. The sink
// is passed this group, not the child, so in nested groups each level deals with its direct child
// and runs that child's command.
int GBaseGroupControl::OnControlEvent(GBaseControl* child) {
  const GWideString command = child->GetOnClick();
  if (!command.IsEmpty() && focusList.core != nullptr) focusList.core->RunCommandString(command.Narrow());
  for (int i = 0; i < groupListeners.Count(); ++i) {
    if ((*groupListeners.At(i))->OnControlEvent(nullptr, nullptr, child, this) != 0) break;
  }
  if (eventSink != nullptr) eventSink->OnControlEvent(this);
  return 1;
}

int GBaseGroupControl::Notify(GBaseControl* control) {
  for (int i = 0; i < groupListeners.Count(); ++i) {
    if ((*groupListeners.At(i))->OnNotify(nullptr, nullptr, control, this) != 0) break;
  }
  if (eventSink != nullptr) eventSink->Notify(this);
  return 1;
}

// An element the factory cannot make is skipped, so indices count the controls made: if the second
// of three fails, the third becomes child 1.
void GBaseGroupControl::CreateChildren(GDataset* node) {
  for (GDataset* child = node->Child("Control"); child != nullptr;
       child = node->NextChild(child, "Control")) {
    if (GBaseControl* control = GControlFactory::Instance().CreateControl(child, this)) {
      focusList.children.Append(control);
    }
  }
}

void GBaseGroupControl::AddChild(GBaseControl* child) {
  if (child == nullptr) return;
  child->SetEventSink(this);
  focusList.children.Append(child);
}

// Keys run from control0 to control99 and the first missing one ends the run: with control0,
// control1 and control3 present, control3 is not read. A control that cannot be made does not end
// it.
void GBaseGroupControl::CreateCfgChildren(GCfgTree* node) {
  for (int i = 0; i < 100; ++i) {
    char key[24];  // room for any int, which -O1's range analysis cannot rule out
    std::snprintf(key, sizeof key, "control%d", i);
    GCfgTree* child = node->FindObjects(key).At(0);
    if (child == nullptr) break;
    if (GBaseControl* control = GControlFactory::Instance().CreateCfgControl(child, this)) {
      focusList.children.Append(control);
    }
  }
}

void GBaseGroupControl::LoadListeners(GDataset* node, GListenerFactory* factory) {
  if (factory == nullptr) return;
  for (GDataset* child = node->Child("Listener"); child != nullptr;
       child = node->NextChild(child, "Listener")) {
    const GWideString className = child->GetAttributeString("Class", "");
    if (className.IsEmpty()) continue;
    if (GControlListener* listener = factory->Create(className.Narrow())) groupListeners.Append(listener);
  }
}

// Unlike in LoadListeners, an empty or missing class name ends the run, and the keys stop at
// listener9.
void GBaseGroupControl::LoadCfgListeners(GCfgTree* node, GListenerFactory* factory) {
  if (factory == nullptr) return;
  for (int i = 0; i < 10; ++i) {
    char key[24];
    std::snprintf(key, sizeof key, "listener%d", i);
    const char* className = node->Get(key, "");
    if (className[0] == '\0') break;
    if (GControlListener* listener = factory->Create(className)) groupListeners.Append(listener);
  }
}

// Children and listeners are appended to those already there, so a second call would add them
// again. Loading does not choose a focused child.
void GBaseGroupControl::Load(GDataset* node, GBaseApp* core) {
  focusList.core = core;
  if (GDataset* look = node->Child("Animator")) animatorClass = look->GetAttributeString("Class", "");
  name = node->GetAttributeString("Name", "");
  focusList.cycled = node->GetAttributeInt("Cycled", 0);
  CreateChildren(node);
  if (GDataset* listeners = node->Child("Listeners")) {
    LoadListeners(listeners, core != nullptr ? core->GetListenerFactory() : nullptr);
  }
}

void GBaseGroupControl::LoadCfg(GCfgTree* node, GBaseApp* core) {
  focusList.core = core;
  animatorClass = node->Get("animator.class", "");
  name = node->Get("Name", "");
  focusList.cycled = node->GetI("Cycled", 0);
  CreateCfgChildren(node);
  if (GCfgTree* listeners = node->FindObjects("Listeners").At(0)) {
    LoadCfgListeners(listeners, core != nullptr ? core->GetListenerFactory() : nullptr);
  }
}

// A plain control, or a group without a focused child, is itself the answer. The descent ends
// after kMaxDepth levels and returns the control reached.
GBaseControl* GBaseGroupControl::InnermostFocused(GBaseControl* control) {
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    GBaseGroupControl* group = dynamic_cast<GBaseGroupControl*>(control);
    GBaseControl* child = group != nullptr ? group->focusList.GetFocused() : nullptr;
    if (child == nullptr) break;
    control = child;
  }
  return control;
}

// Gives null when the starting control is no group, when a nested container is no
// GBaseGroupControl, or when kMaxDepth levels bring no plain control.
GBaseControl* GBaseGroupControl::InnermostUnder(GBaseControl* control, int x, int y) {
  GBaseGroupControl* group = dynamic_cast<GBaseGroupControl*>(control);
  for (int depth = 0; group != nullptr && depth < kMaxDepth; ++depth) {
    GBaseControl* child = group->focusList.GetControl(TopmostTakingInput(group->focusList, x, y));
    if (child == nullptr) return nullptr;
    if (child->IsContainer() == 0) return child;
    group = dynamic_cast<GBaseGroupControl*>(child);
  }
  return nullptr;
}

// Does nothing without an owner and skips children that have no look; the queries below then keep
// their starting values: not frozen, finished, not hit.
template <class Operation>
void GBaseGroupControlAnimator::ForEachChildLook(Operation operation) {
  if (owner == nullptr) return;
  for (int i = 0; i < owner->GetChildCount(); ++i) {
    if (GCAnimator* look = owner->GetChild(i)->GetAnimator()) operation(look);
  }
}

void GBaseGroupControlAnimator::AttachToLayer(GSpriteLayer* layer) {
  ForEachChildLook([layer](GCAnimator* look) { look->AttachToLayer(layer); });
}

void GBaseGroupControlAnimator::DetachFromLayer(GSpriteLayer* layer) {
  ForEachChildLook([layer](GCAnimator* look) { look->DetachFromLayer(layer); });
}

void GBaseGroupControlAnimator::Update() {
  if (owner == nullptr) return;
  for (int i = 0; i < owner->GetChildCount(); ++i) owner->GetChild(i)->Update();
}

int GBaseGroupControlAnimator::IsFrozen() {
  int frozenChild = 0;
  ForEachChildLook([&frozenChild](GCAnimator* look) { frozenChild |= look->IsFrozen() != 0 ? 1 : 0; });
  return frozenChild;
}

// The differences are taken before x and y are overwritten. Moving from (10, 20) to (110, 20)
// takes a child look at (15, 30) to (115, 30). The position is stored in 16 bits, so px and py
// must fit or the next difference is wrong.
void GBaseGroupControlAnimator::SetPos(int px, int py) {
  const int dx = px - x;
  const int dy = py - y;
  ForEachChildLook([dx, dy](GCAnimator* look) {
    const GPoint16 pos = look->GetPos();
    look->SetPos(pos.x + dx, pos.y + dy);
  });
  x = static_cast<int16_t>(px);
  y = static_cast<int16_t>(py);
}

void GBaseGroupControlAnimator::SetAlpha(int alpha) {
  ForEachChildLook([alpha](GCAnimator* look) { look->SetAlpha(alpha); });
}

int GBaseGroupControlAnimator::IsFinished() {
  int finished = 1;
  ForEachChildLook([&finished](GCAnimator* look) { finished &= look->IsFinished() != 0 ? 1 : 0; });
  return finished;
}

int GBaseGroupControlAnimator::HitTestBounds(int px, int py) {
  int hit = 0;
  ForEachChildLook([&hit, px, py](GCAnimator* look) { hit |= look->HitTestBounds(px, py) != 0 ? 1 : 0; });
  return hit;
}

int GBaseGroupControlAnimator::Save(GDataset* node) {
  node->SetAttributeString("Class", GetClassName());
  return 1;
}

// The children's looks must exist by now, as the position is taken from them once and a child
// added later does not change it. Both minima start at 0: looks at (-5, 40) and (30, -8) give (-5,
// -8), a single look at (50, 60) gives (0, 0).
void GBaseGroupControlAnimator::SetOwnerControl(GBaseGroupControl* group) {
  owner = group;
  int left = 0;
  int top = 0;
  ForEachChildLook([&left, &top](GCAnimator* look) {
    left = std::min<int>(left, look->GetPos().x);
    top = std::min<int>(top, look->GetPos().y);
  });
  x = static_cast<int16_t>(left);
  y = static_cast<int16_t>(top);
}
