/*
 * Steps a 16-bit value up and down with two child buttons and shows it in a label. Each change
 * goes through SetValue, which stores the value, lets UpdateButtons clamp it and set the buttons,
 * and then writes the label. FindParts must run once the children exist, and the range must be set
 * before the value.
 */
#include "gui/controls/GNumberSlider.h"

#include <cstdio>
#include <new>

#include "base/data/GCfgTree.h"
#include "gui/core/GControlFactory.h"

namespace {
// Callers add in int and narrow here, so 32760 + 10 becomes 32767 instead of wrapping to a
// negative number.
int16_t Clamp16(int v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

void ResetIfDisabled(GBaseControl* button) {
  // An enabled button is left alone, so the one being clicked does not lose its current state.
  if (button != nullptr && button->IsDisabled() != 0) button->Reset();
}
}  // namespace

void GNumberSlider::Reset() {
  GBaseGroupControl::Reset();
  UpdateButtons();
}

void GNumberSlider::OnAppear() {
  GBaseGroupControl::OnAppear();
  UpdateButtons();
}

int GNumberSlider::HitTest(int x, int y) {
  if (useRegion != 0) return region.Contains(x, y) ? 1 : 0;
  return GBaseGroupControl::HitTest(x, y);
}

void GNumberSlider::FindParts() {
  lessButton = FindChild("btnLess");
  moreButton = FindChild("btnMore");
  valueLabel = FindChild("lblValue");
  captionLabel = FindChild("lblCaption");
}

void GNumberSlider::LoadCfg(GCfgTree* node, GBaseApp* core) {
  GBaseGroupControl::LoadCfg(node, core);
  // The children are looked up by name, so this must follow the base load that creates them.
  FindParts();
  useRegion = node->GetI("UseRect", 0);
  if (useRegion != 0) {
    region.Set(node->GetI("region_x1", 0), node->GetI("region_y1", 0), node->GetI("region_x2", 0),
               node->GetI("region_y2", 0));
  }
}

int GNumberSlider::OnControlEvent(GBaseControl* child) {
  // The value changes before the base passes the event on, so a receiver that calls GetValue reads
  // the new number.
  if (child == lessButton) SetValue(Clamp16(value - step));
  if (child == moreButton) SetValue(Clamp16(value + step));
  return GBaseGroupControl::OnControlEvent(child);
}

void GNumberSlider::SetValue(int16_t v) {
  value = v;
  // Comes before the label is written, because it may clamp value: with a maximum of 100, 95 + 10
  // shows as 100.
  UpdateButtons();
  if (valueLabel != nullptr) {
    // Room for the longest text, "-32768", with its sign and final zero.
    char text[8];
    std::snprintf(text, sizeof text, "%d", value);
    valueLabel->SetText(GWideString(text));
  }
}

void GNumberSlider::UpdateButtons() {
  if (value > maximum || value < minimum) {
    value = value > maximum ? maximum : minimum;
    // A clamped value leaves the buttons as they were; they are set when a later call finds the
    // value within the range.
    return;
  }
  if (value == maximum) {
    if (moreButton != nullptr) moreButton->Disable();
    ResetIfDisabled(lessButton);
  } else if (value == minimum) {
    if (lessButton != nullptr) lessButton->Disable();
    ResetIfDisabled(moreButton);
  } else {
    ResetIfDisabled(lessButton);
    ResetIfDisabled(moreButton);
  }
}

void GNumberSlider::SetRange(int16_t min, int16_t max, int16_t stepSize) {
  minimum = min;
  maximum = max;
  step = stepSize;
}

GBaseControl* GNumberSlider::Create(GCfgTree* node, GBaseApp* core) {
  auto* slider = new (std::nothrow) GNumberSlider;
  if (slider == nullptr) return nullptr;
  slider->LoadCfg(node, core);
  // Until this call the range is 0 to 0, and SetValue would clamp any value to 0.
  slider->SetRange(Clamp16(node->GetI("Min", 0)), Clamp16(node->GetI("Max", 100)),
                   Clamp16(node->GetI("Step", 10)));
  slider->SetValue(Clamp16(node->GetI("Value", 0)));
  return slider;
}

namespace {
[[maybe_unused]] const int kRegistered = GControlFactory::Instance().RegisterCfgControl(
    "NUM SLIDER", "GBaseGroupControlAnimator", GNumberSlider::Create);
}  // namespace
