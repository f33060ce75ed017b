#pragma once
// The passive picture controls: a static label shows one bitmap of the
// store, a background one picture loaded at run time from the skin
// folder's resource files (a dialog's backdrop). Neither takes input; a
// background cannot even be disabled, so the dialog never routes input to
// it.

#include "gui/core/GCommonControl.h"

class GBaseApp;
class GDataset;

class GStaticLabel : public GCommonControl {
 public:
  GWideString GetClassName() const override { return "GStaticLabel"; }
  void Update() override;
  void Reset() override;
  void SetFocused(int) override {}
  void Focus() override {}
  void Activate() override {}
  void OnAppear() override { SetLookState(1); }
  void OnDisappear() override { SetLookState(2); }
  int IsIdle() override { return visible == 1 ? 1 : 0; }
  int IsFocused() override { return 0; }
  int IsPressed() override { return 0; }
  // The base keys, then "Name".
  int Save(GDataset* node) override;
  void SetControlState(int) override {}
  void SetVisible(int flag) override;
  void SetEnabled(int flag) override;

  static GBaseControl* Create(GDataset* node, GBaseApp* core);
};

class GBackground : public GStaticLabel {
 public:
  GWideString GetClassName() const override { return "GBackground"; }
  void Reset() override { SetVisible(1); }
  void Disable() override {}
  int IsDisabled() override { return 1; }
  void SetEnabled(int) override {}

  static GBaseControl* Create(GDataset* node, GBaseApp* core);
};
