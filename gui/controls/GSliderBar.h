#pragma once
// The slider: chooses a value between a minimum and a maximum by dragging
// a thumb along a track, pressing on the track (the thumb jumps there) or
// with the arrow and page keys. It reacts to the mouse only inside its
// look's bounds (the "Reg" rectangle of the dialog file). Every change of
// the value is told to the event sink (Notify), so the dialog's listeners
// see it.
//
// Values map to thumb positions linearly from the minimum to the maximum
// over the look's track, and back with rounding to the nearest value, in
// arithmetic that holds for any range on any track.
//
// Control states: 0 constructed, 1 released, 2 dragging.

#include <cstdint>

#include "base/math/GPoint16.h"
#include "gui/core/GCommonControl.h"

class GBaseApp;
class GDataset;

class GSliderBar : public GCommonControl {
 public:
  GSliderBar() {
    canFocus = 1;
    controlState = 0;
  }

  GWideString GetClassName() const override { return "GSliderBar"; }
  void Update() override;
  // Released and shown; enabled exactly when the range is not empty.
  void Reset() override;
  // Losing the focus ends a drag.
  void SetFocused(int focused) override;
  void Activate() override { SetControlState(2); }
  void OnAppear() override { SetLookState(1); }
  void OnDisappear() override { SetLookState(2); }
  int IsIdle() override { return controlState == 1 ? 1 : 0; }
  int IsPressed() override { return controlState == 2 ? 1 : 0; }
  // Up and left lower the value by the step, down and right raise it;
  // Page Up raises it by the big step, Page Down lowers it.
  int OnKeyDown(int key) override;
  int OnLButtonDown(int x, int y) override;
  // Tells the listeners of every release while enabled and visible.
  int OnLButtonUp(int x, int y) override;
  int OnMouseMove(int x, int y) override;
  int Save(GDataset* node) override;
  // With FixedPosition, the end of a drag snaps the thumb to the value.
  void SetControlState(int state) override;
  void SetVisible(int flag) override;
  void SetEnabled(int flag) override;
  // A new look shows the thumb at the current value.
  void SetAnimator(GCAnimator* look) override;

  // The value, clamped to the range, with the thumb moved to it.
  virtual void SetValue(int16_t v);
  virtual int16_t GetValue() const { return value; }
  virtual void SetRange(int16_t min, int16_t max);
  virtual int16_t GetMin() const { return minimum; }
  virtual int16_t GetMax() const { return maximum; }
  virtual void SetSteps(int16_t step, int16_t bigStep);
  virtual int16_t GetStep() const { return step; }
  virtual int16_t GetBigStep() const { return bigStep; }
  virtual void SetTrackBarStyle(int flag) { trackBarStyle = flag; }
  virtual int GetTrackBarStyle() const { return trackBarStyle; }
  // The value of a point of the track (nothing changes on an empty track or
  // range); returns the value.
  virtual int16_t SetValueFromPoint(int16_t x, int16_t y);
  // Where the thumb's centre stands for value v; the track start when the
  // track or the range is empty.
  virtual GPoint16 GetThumbPos(int16_t v);
  // The value, clamped, without moving the thumb; a change is told to the
  // event sink.
  virtual void SetValueRaw(int16_t v);
  void SetFixedPosition(int flag) { fixedPosition = flag; }

  static GBaseControl* Create(GDataset* node, GBaseApp* core);

 private:
  bool TakesPointer() const { return animator != nullptr && enabled != 0 && visible != 0; }

  int fixedPosition = 0;
  int hovering = 0;
  int trackBarStyle = 0;
  int16_t value = 0;
  int16_t minimum = 0;
  int16_t maximum = 100;
  int16_t step = 1;
  int16_t bigStep = 10;
};
