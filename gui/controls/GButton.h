#pragma once
// The push button: pressed by the left mouse button or by space or Enter,
// it clicks when released over itself. With auto-repeat it clicks in the
// first frame after the press and then at a fixed rhythm while held, and
// never on release. A click goes to the event sink (the dialog or group
// that holds the button), then to the listeners.
//
// Control states: 0 constructed, 1 released, 2 pressed.

#include <cstdint>

#include "gui/core/GCommonControl.h"

class GBaseApp;
class GDataset;

class GButton : public GCommonControl {
 public:
  GButton() {
    canFocus = 1;
    controlState = 0;
  }

  GWideString GetClassName() const override { return "GButton"; }
  // The look's step, then the repeat step.
  void Update() override;
  void Reset() override;
  void SetFocused(int focused) override;
  void Activate() override { SetControlState(2); }
  void OnAppear() override;
  void OnDisappear() override { SetLookState(2); }
  int IsIdle() override { return controlState == 1 ? 1 : 0; }
  int IsPressed() override { return controlState == 2 ? 1 : 0; }
  int OnKeyDown(int key) override;
  int OnKeyUp(int key) override;
  int OnLButtonDown(int x, int y) override;
  int OnLButtonUp(int x, int y) override;
  int OnMouseMove(int x, int y) override;
  // The base keys, then "Name", "Group", "DblClick", "OnClick" and
  // "ClickWhenDown" (the auto-repeat flag).
  int Save(GDataset* node) override;
  // Nothing while the look is frozen. Releasing clears the repeat counters;
  // pressing restarts the repeat but keeps the skip counter.
  void SetControlState(int state) override;
  void SetVisible(int flag) override;
  void SetEnabled(int flag) override;

  // A period of 0 turns auto-repeat off; a negative one means every tick.
  virtual void SetAutoRepeat(int16_t period, int16_t initialDelay);
  virtual int IsAutoRepeat() const { return autoRepeat; }
  virtual int16_t GetRepeatPeriod() const { return repeatPeriod; }
  // Repeat ticks skipped between two repeated clicks.
  virtual void SetAutoRepeatDelay(int8_t n) { repeatDelay = n; }
  virtual void Click() { NotifyClick(); }

  // The registered creator of "BUTTON".
  static GBaseControl* Create(GDataset* node, GBaseApp* core);

 protected:
  void RepeatStep();
  bool TakesPointer() const { return animator != nullptr && enabled != 0 && visible != 0; }

  int pressedInside = 0;
  int hovering = 0;
  int autoRepeat = 0;
  int16_t repeatPeriod = 0;
  int16_t countdown = 0;
  int16_t firstTickDone = 0;
  int16_t initialDelay = 20;
  int8_t skipCounter = 0;
  int8_t repeatDelay = 0;
};
