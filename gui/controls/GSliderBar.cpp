/*
 * Turns presses, drags and the arrow and page keys into a clamped 16-bit value and keeps the thumb
 * of the attached look in step with it. New values are stored in SetValueRaw, which clamps and
 * notifies; SetValue adds the thumb move, while the mouse handlers place the thumb themselves.
 * GetThumbPos and SetValueFromPoint are the two directions of the mapping between value and track.
 * A press starts a drag only from control state 1, which Reset gives a new slider.
 */
#include "gui/controls/GSliderBar.h"

#include <new>

#include "base/data/GDataset.h"
#include "gui/core/GControlEventSink.h"
#include "gui/core/GControlFactory.h"
#include "gui/controls/GSliderBarAnimator.h"
#include "platform/files/PlatformUtils.h"

namespace {
GSliderBarAnimator* SliderLook(GCAnimator* look) { return dynamic_cast<GSliderBarAnimator*>(look); }

// Saturates instead of wrapping: 32760 plus a step of 10 gives 32767, where a plain cast would
// give -32766 and send the slider to its minimum.
int16_t Clamp16(int v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
}  // namespace

void GSliderBar::Update() {
  if (animator != nullptr) animator->Update();
}

void GSliderBar::Reset() {
  SetControlState(1);
  if (visible == 0) SetVisible(1);
  if (enabled == 0 && minimum < maximum) SetEnabled(1);
  if (enabled != 0 && minimum >= maximum) SetEnabled(0);
  if (focused != 0) SetFocused(0);
}

void GSliderBar::SetFocused(int flag) {
  if (flag == focused) return;
  focused = flag;
  if (flag != 0) {
    SetLookState(5);
    return;
  }
  // State 1 comes before look state 6, because SetControlState sends look state 4 itself and would
  // otherwise have the last word.
  if (controlState == 2) SetControlState(1);
  SetLookState(6);
}

void GSliderBar::SetValueRaw(int16_t v) {
  const int16_t old = value;
  value = v <= minimum ? minimum : v >= maximum ? maximum : v;
  // Only a real change is reported, so a drag within one value or a key press at the end of the
  // range stays silent.
  if (value != old && eventSink != nullptr) eventSink->Notify(this);
}

void GSliderBar::SetValue(int16_t v) {
  SetValueRaw(v);
  if (GSliderBarAnimator* look = SliderLook(animator)) look->SetThumbPos(GetThumbPos(value), 0);
}

void GSliderBar::SetAnimator(GCAnimator* look) {
  GBaseControl::SetAnimator(look);
  if (GSliderBarAnimator* slider = SliderLook(animator)) slider->SetThumbPos(GetThumbPos(value), 0);
}

void GSliderBar::SetRange(int16_t min, int16_t max) {
  minimum = min;
  maximum = max;
  // Setting the value again clamps it to the new range and moves the thumb: value 0 under a range
  // of 10 to 20 becomes 10, which counts as a change.
  SetValue(value);
}

void GSliderBar::SetSteps(int16_t small, int16_t big) {
  step = small;
  bigStep = big;
}

GPoint16 GSliderBar::GetThumbPos(int16_t v) {
  GSliderBarAnimator* look = SliderLook(animator);
  if (look == nullptr) return GPoint16{0, 0};
  const int start = look->GetTrackStart();
  const int end = look->GetTrackEnd();
  const bool vertical = look->GetOrientation() != 0;
  const int cross = vertical ? look->GetPos().x : look->GetPos().y;
  int p = start;
  if (v == minimum) {
    p = start;
  } else if (v == maximum) {
    // The end is given exactly, because the shifted product below rounds down: for values 0 to 3
    // on a track of 0 to 100, g is 136533 and value 3 would land on 99. Value 1 lands on 33.
    p = end;
  } else if (start != end && maximum != minimum) {
    // 12 fractional bits, from the minimum, so that a nonzero minimum
    // still maps to the start of the track.
    const int64_t g = (int64_t{end - start} << 12) / (maximum - minimum);
    p = start + static_cast<int>((int64_t{v - minimum} * g) >> 12);
    if (p <= start) p = start;
    if (p >= end) p = end;
  }
  GPoint16 point;
  return vertical ? point.Set(cross, p) : point.Set(p, cross);
}

int16_t GSliderBar::SetValueFromPoint(int16_t px, int16_t py) {
  GSliderBarAnimator* look = SliderLook(animator);
  if (look == nullptr) return value;
  const int s = look->GetTrackStart();
  const int e = look->GetTrackEnd();
  if (s == e || maximum == minimum) return value;
  const int b = look->GetOrientation() != 0 ? py : px;
  if (b >= e) {
    SetValueRaw(maximum);
  } else if (b <= s) {
    SetValueRaw(minimum);
  } else {
    // To the nearest value, up only past the half way; no intermediate that
    // a long range on a short track could turn into zero.
    const int64_t length = e - s;
    // On a track of 0 to 100 with values 0 to 3, point 50 gives scaled 150, so 1 with remainder
    // 50, which is not past half and stays 1; point 51 gives 153 and rounds up to 2.
    const int64_t scaled = int64_t{b - s} * (maximum - minimum);
    const int64_t steps = scaled / length + (2 * (scaled % length) > length ? 1 : 0);
    SetValueRaw(Clamp16(minimum + static_cast<int>(steps)));
  }
  return value;
}

int GSliderBar::OnKeyDown(int key) {
  if (enabled == 0) return 0;
  switch (MapGameKey(key)) {
    case 2:  // up
    case 4:  // left
      SetValue(Clamp16(value - step));
      return 1;
    case 7:  // down
    case 5:  // right
      SetValue(Clamp16(value + step));
      return 1;
    case 3:  // Page Up
      SetValue(Clamp16(value + bigStep));
      return 1;
    case 8:  // Page Down
      SetValue(Clamp16(value - bigStep));
      return 1;
  }
  return 0;
}

int GSliderBar::OnLButtonDown(int x, int y) {
  if (!TakesPointer() || animator->HitTestBounds(x, y) == 0) return 0;
  if (controlState == 1) SetControlState(2);
  SetValueFromPoint(static_cast<int16_t>(x), static_cast<int16_t>(y));
  if (GSliderBarAnimator* look = SliderLook(animator)) {
    look->MoveThumb(static_cast<int16_t>(x), static_cast<int16_t>(y), 1);
  }
  return 1;
}

int GSliderBar::OnLButtonUp(int x, int y) {
  if (!TakesPointer()) return 0;
  for (int i = 0; i < listeners.Count(); ++i) (*listeners.At(i))->OnReleased(this);
  if (controlState == 2) {
    SetControlState(1);
    return 1;
  }
  return animator->HitTestBounds(x, y);
}

int GSliderBar::OnMouseMove(int x, int y) {
  if (!TakesPointer()) return 0;
  if (controlState == 2) {
    SetValueFromPoint(static_cast<int16_t>(x), static_cast<int16_t>(y));
    GPoint16 point;
    point.Set(x, y);
    if (trackBarStyle != 0) point = GetThumbPos(value);
    if (GSliderBarAnimator* look = SliderLook(animator)) look->SetThumbPos(point, 1);
    return 1;
  }
  if (animator->HitTestBounds(x, y) != 0) {
    if (hovering == 0) {
      SetLookState(5);
      hovering = 1;
    }
  } else if (hovering != 0) {
    hovering = 0;
    // Hover and focus share look states 5 and 6, so a focused slider keeps state 5 when the
    // pointer leaves.
    if (focused == 0) SetLookState(6);
  }
  return 1;
}

void GSliderBar::SetControlState(int state) {
  if (state == controlState) return;
  // A frozen look refuses the change altogether: controlState stays as it was, so a drag is not
  // ended.
  if (animator != nullptr && animator->IsFrozen() != 0) return;
  // Runs while controlState is still 2. With values 0 to 3 on a track of 0 to 100, a release at 40
  // holds value 1, so the thumb snaps back to 33, which reads as value 1 again.
  if (fixedPosition != 0 && controlState == 2 && state == 1) {
    const GPoint16 p = GetThumbPos(value);
    SetValueFromPoint(p.x, p.y);
    if (GSliderBarAnimator* look = SliderLook(animator)) look->SetThumbPos(p, 1);
  }
  controlState = static_cast<int16_t>(state);
  if (state == 1) SetLookState(4);
  if (state == 2) SetLookState(3);
}

void GSliderBar::SetVisible(int flag) {
  visible = flag;
  SetLookState(flag != 0 ? 1 : 2);
}

void GSliderBar::SetEnabled(int flag) {
  if (flag == enabled) return;
  enabled = flag;
  SetLookState(flag != 0 ? 8 : 7);
}

int GSliderBar::Save(GDataset* node) {
  GBaseControl::Save(node);
  node->SetAttributeString("Name", name);
  node->SetAttributeInt("Group", group);
  node->SetAttributeInt("Min", minimum);
  node->SetAttributeInt("Max", maximum);
  node->SetAttributeInt("Step", step);
  node->SetAttributeInt("BigStep", bigStep);
  node->SetAttributeInt("TrackBarStyle", trackBarStyle);
  node->SetAttributeInt("FixedPosition", fixedPosition);
  return 1;
}

GBaseControl* GSliderBar::Create(GDataset* node, GBaseApp*) {
  auto* slider = new (std::nothrow) GSliderBar;
  if (slider == nullptr) return nullptr;
  slider->SetCreationNode(node);
  if (GDataset* look = node->Child("Animator")) {
    slider->SetAnimatorClass(look->GetAttributeString("Class", "").Narrow());
  }
  slider->SetName(node->GetAttributeString("Name", ""));
  slider->SetGroup(node->GetAttributeInt("Group", 0));
  // Clamped because the attributes are plain ints: a Max of 40000 becomes 32767 instead of
  // wrapping to -25536.
  slider->SetRange(Clamp16(node->GetAttributeInt("Min", 0)), Clamp16(node->GetAttributeInt("Max", 100)));
  slider->SetSteps(Clamp16(node->GetAttributeInt("Step", 1)), Clamp16(node->GetAttributeInt("BigStep", 10)));
  slider->SetTrackBarStyle(node->GetAttributeInt("TrackBarStyle", 0));
  slider->SetFixedPosition(node->GetAttributeInt("FixedPosition", 0));
  return slider;
}

namespace {
[[maybe_unused]] const int kRegistered =
    GControlFactory::Instance().RegisterControl("SLIDER", "GStSliderBarAnimator", GSliderBar::Create);
}  // namespace
