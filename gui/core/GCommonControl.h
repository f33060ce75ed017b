#pragma once
// The control operations most controls of the library share: hiding,
// focusing and disabling go through SetVisible, SetFocused and SetEnabled
// (which each control overrides to move its look), the queries read the
// flags, and an appear or disappear is under way while the look stands in
// that state and has not finished.

#include "gui/core/GBaseControl.h"

class GCommonControl : public GBaseControl {
 public:
  void Hide() override { SetVisible(0); }
  void Focus() override { SetFocused(1); }
  void Disable() override { SetEnabled(0); }
  int IsHidden() override { return visible == 0 ? 1 : 0; }
  int IsFocused() override { return focused == 1 ? 1 : 0; }
  int IsDisabled() override { return enabled == 0 ? 1 : 0; }
  int IsAppearing() override { return LookPlaying(1); }
  int IsDisappearing() override { return LookPlaying(2); }

 protected:
  // 1 when there is a look, it stands in `state` and it has not finished.
  int LookPlaying(int state) const;
};
