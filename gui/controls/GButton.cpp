/*
 * Turns keys, mouse events and frame updates into clicks by moving controlState between 1 and 2. A
 * release clicks only when auto-repeat is off, because a held auto-repeat button gets its clicks
 * from Update through RepeatStep. Mouse clicks also need pressedInside, which a press sets and
 * leaving the bounds clears. SetControlState resets the repeat timing along with the state, so
 * code that must keep the counters writes controlState directly.
 */
#include "gui/controls/GButton.h"

#include "base/data/GDataset.h"
#include "gui/core/GCAnimator.h"
#include "gui/core/GControlFactory.h"
#include "platform/files/PlatformUtils.h"

namespace {
constexpr int kGameKeySpace = 9;
constexpr int kGameKeyEnter = 10;

bool IsPressKey(int key) {
  const int game = MapGameKey(key);
  return game == kGameKeySpace || game == kGameKeyEnter;
}
}  // namespace

void GButton::Update() {
  if (animator != nullptr) animator->Update();
  RepeatStep();
}

void GButton::RepeatStep() {
  if (autoRepeat == 0 || GetControlState() != 2) return;
  if (countdown > 0) {
    --countdown;
    return;
  }
  // With period 3 and the initial delay of 0 that Create sets, a held button ticks in frames 1, 2
  // and 6: the first tick loads 0, the second loads 3, and three frames count that down.
  countdown = firstTickDone == 0 ? initialDelay : repeatPeriod;
  firstTickDone = 1;
  // A skipped tick still costs a full countdown; a repeat delay of 1 lets every second tick click.
  if (skipCounter > 0) {
    --skipCounter;
    return;
  }
  Click();
  skipCounter = repeatDelay;
}

void GButton::Reset() {
  SetControlState(1);
  if (enabled == 0) SetEnabled(1);
  // SetVisible does not check for an unchanged flag, so this test keeps a visible button from
  // being given look state 1 again.
  if (visible == 0) SetVisible(1);
  if (focused != 0) SetFocused(0);
}

void GButton::SetFocused(int flag) {
  if (flag == focused) return;
  focused = flag;
  SetLookState(flag != 0 ? 5 : 6);
  for (int i = 0; i < listeners.Count(); ++i) {
    if (flag != 0) {
      (*listeners.At(i))->OnFocusGained(this);
    } else {
      (*listeners.At(i))->OnFocusLost(this);
    }
  }
}

void GButton::OnAppear() {
  if (visible != 0) {
    SetLookState(1);
  } else {
    SetVisible(1);
  }
}

int GButton::OnKeyDown(int key) {
  if (enabled == 0 || !IsPressKey(key)) return 0;
  // Key-downs repeated while the button is held are taken but do not restart the repeat timing.
  if (controlState == 1) SetControlState(2);
  return 1;
}

int GButton::OnKeyUp(int key) {
  if (controlState != 2 || !IsPressKey(key)) return 0;
  // The state changes before the click, so unless the look is frozen, handlers find the button
  // already released.
  SetControlState(1);
  if (autoRepeat == 0) Click();
  return 1;
}

int GButton::OnLButtonDown(int x, int y) {
  if (!TakesPointer() || animator->HitTestBounds(x, y) == 0) return 0;
  pressedInside = 1;
  if (controlState == 1) SetControlState(2);
  for (int i = 0; i < listeners.Count(); ++i) (*listeners.At(i))->OnPressed(this);
  return 1;
}

int GButton::OnLButtonUp(int x, int y) {
  if (!TakesPointer() || animator->HitTestBounds(x, y) == 0 || pressedInside == 0) return 0;
  if (controlState == 2) {
    SetControlState(1);
    pressedInside = 0;
    if (autoRepeat == 0) Click();
  } else {
    pressedInside = 0;
  }
  return 1;
}

int GButton::OnMouseMove(int x, int y) {
  if (!TakesPointer()) return 0;
  animator->OnMouseMove(x, y);
  if (animator->HitTestBounds(x, y) != 0) {
    if (hovering == 0) {
      hovering = 1;
      SetLookState(5);
    }
    return 1;
  }
  // Leaving the bounds cancels the press: coming back and releasing inside does not click.
  pressedInside = 0;
  if (focused != 0 && controlState == 2) {
    // Dragged off while held: released without a click, counters kept.
    controlState = 1;
    SetLookState(7);
    hovering = 0;
  } else if (hovering != 0) {
    hovering = 0;
    // A focused button that is not pressed keeps its look state when the pointer leaves.
    if (focused == 0) {
      if (controlState == 2) {
        controlState = 1;
        SetLookState(7);
      } else {
        SetLookState(6);
      }
    }
  }
  return 1;
}

int GButton::Save(GDataset* node) {
  GBaseControl::Save(node);
  node->SetAttributeString("Name", name);
  node->SetAttributeInt("Group", group);
  node->SetAttributeInt("DblClick", dblClick);
  node->SetAttributeString("OnClick", onClick);
  node->SetAttributeInt("ClickWhenDown", autoRepeat != 0 ? 1 : 0);
  return 1;
}

void GButton::SetControlState(int state) {
  if (animator != nullptr && animator->IsFrozen() != 0) return;
  controlState = static_cast<int16_t>(state);
  if (state == 1) {
    countdown = 0;
    firstTickDone = 0;
    skipCounter = 0;
    SetLookState(4);
  } else if (state == 2) {
    countdown = 0;
    firstTickDone = 0;
    SetLookState(3);
  }
}

void GButton::SetVisible(int flag) {
  visible = flag;
  SetLookState(flag != 0 ? 1 : 2);
}

void GButton::SetEnabled(int flag) {
  if (flag == enabled) return;
  enabled = flag;
  SetLookState(flag != 0 ? 9 : 8);
}

void GButton::SetAutoRepeat(int16_t period, int16_t delay) {
  // The flag is taken from the period before clamping: -5 turns auto-repeat on with a stored
  // period of 0, which ticks in each frame once the initial delay is over.
  autoRepeat = period != 0 ? 1 : 0;
  repeatPeriod = period < 0 ? 0 : period;
  initialDelay = delay;
}

GBaseControl* GButton::Create(GDataset* node, GBaseApp*) {
  auto* button = new GButton;
  button->SetCreationNode(node);
  if (GDataset* look = node->Child("Animator")) {
    const GWideString lookClass = look->GetAttributeString("Class", "");
    if (!lookClass.IsEmpty()) button->SetAnimatorClass(lookClass.Narrow());
  }
  const GWideString name = node->GetAttributeString("Name", "");
  if (!name.IsEmpty()) button->SetName(name);
  button->SetGroup(node->GetAttributeInt("Group", 0));
  button->SetDblClick(node->GetAttributeInt("DblClick", 0));
  const GWideString onClick = node->GetAttributeString("OnClick", "");
  if (!onClick.IsEmpty()) button->SetOnClick(onClick.Narrow());
  button->SetAutoRepeat(static_cast<int16_t>(node->GetAttributeInt("ClickWhenDown", 0)), 0);
  // Only the low byte is kept, as a signed number: 200 becomes -56, and RepeatStep skips no ticks
  // for a value below 1.
  button->SetAutoRepeatDelay(static_cast<int8_t>(node->GetAttributeInt("AutoRepeatDelay", 0) & 0xFF));
  return button;
}

namespace {
// Initialising this constant performs the registration as a side effect; its value is not used.
[[maybe_unused]] const int kRegistered =
    GControlFactory::Instance().RegisterControl("BUTTON", "GStButtonAnimator", GButton::Create);
}  // namespace
