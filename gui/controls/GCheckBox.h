#pragma once
// The check box and the radio button. A click (press and release inside,
// or space or Enter while focused) toggles a check box; it only checks a
// radio button, so clicking a checked radio button changes and reports
// nothing. A click is reported as a button's is: to the event sink, then
// to the listeners.
//
// Control states: 0 constructed, 1 unchecked, 2 unchecked and pressed,
// 3 checked, 4 checked and pressed. Look states 1-10 serve a checked
// control and 11-20 the same meanings for an unchecked one.

#include "gui/core/GCommonControl.h"

class GBaseApp;
class GDataset;

class GCheckBox : public GCommonControl {
 public:
  GCheckBox() {
    canFocus = 1;
    controlState = 0;
  }

  GWideString GetClassName() const override { return "GCheckBox"; }
  void Update() override;
  void Reset() override;
  void SetFocused(int focused) override;
  void Activate() override { SetControlState(IsChecked() != 0 ? 4 : 2); }
  void OnAppear() override { SetLookState(IsChecked() != 0 ? 1 : 11); }
  void OnDisappear() override { SetLookState(IsChecked() != 0 ? 2 : 12); }
  int IsIdle() override { return controlState == 1 || controlState == 3 ? 1 : 0; }
  int IsPressed() override { return controlState == 2 || controlState == 4 ? 1 : 0; }
  int IsAppearing() override { return LookPlaying(1) | LookPlaying(11); }
  int IsDisappearing() override { return LookPlaying(2) | LookPlaying(12); }
  int OnKeyDown(int key) override;
  int OnKeyUp(int key) override;
  int OnLButtonDown(int x, int y) override;
  int OnLButtonUp(int x, int y) override;
  int OnMouseMove(int x, int y) override;
  // The base keys, then "Name", "OnClick" and "Group".
  int Save(GDataset* node) override;
  void SetChecked(int checked) override { SetControlState(checked != 0 ? 3 : 1); }
  int IsChecked() override { return controlState == 3 || controlState == 4 ? 1 : 0; }
  void SetControlState(int state) override;
  void SetVisible(int flag) override;
  void SetEnabled(int flag) override;
  virtual void Click() { NotifyClick(); }

  // The registered creators of "CHECKBOX" and "RADIO BUTTON".
  static GBaseControl* Create(GDataset* node, GBaseApp* core);

 protected:
  // The state a release (mouse or key) leads to from a pressed state, and
  // whether it clicks; a release elsewhere returns false.
  virtual bool Release();
  bool TakesPointer() const { return animator != nullptr && enabled != 0 && visible != 0; }
  // The look state for a checked (base) or unchecked (base + 10) meaning.
  int Look(int checkedState) { return IsChecked() != 0 ? checkedState : checkedState + 10; }

  int hovering = 0;
  int pressedInside = 0;
};

class GRadioButton : public GCheckBox {
 public:
  GWideString GetClassName() const override { return "GRadioButton"; }
  static GBaseControl* Create(GDataset* node, GBaseApp* core);

 protected:
  bool Release() override;
};
