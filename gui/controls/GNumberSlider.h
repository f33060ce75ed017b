#pragma once
// A group that edits a whole number between a minimum and a maximum in
// fixed steps: its child "btnLess" lowers the value by a step, "btnMore"
// raises it, and "lblValue" shows it in decimal. A value pushed past a
// bound is clamped back; the button at a bound is disabled once the value
// stands exactly there (after a Reset, an appear or a SetValue of that
// value). Button clicks reach the dialog as clicks of the slider, after the
// value has changed. Only the parameter tree can describe one.

#include <cstdint>

#include "gui/core/GBaseGroupControl.h"
#include "platform/core/GRect.h"

class GNumberSlider : public GBaseGroupControl {
 public:
  GWideString GetClassName() const override { return "GNumberSlider"; }
  void Reset() override;
  void OnAppear() override;
  // With "UseRect" the region alone decides.
  int HitTest(int x, int y) override;
  void LoadCfg(GCfgTree* node, GBaseApp* core) override;
  int OnControlEvent(GBaseControl* child) override;

  virtual void SetValue(int16_t v);
  virtual int16_t GetValue() const { return value; }
  virtual void UpdateButtons();
  void SetRange(int16_t min, int16_t max, int16_t step);
  // Looks up the children by their names; LoadCfg does it after loading.
  void FindParts();

  static GBaseControl* Create(GCfgTree* node, GBaseApp* core);

 private:
  int16_t minimum = 0;
  int16_t maximum = 0;
  int16_t step = 0;
  GBaseControl* lessButton = nullptr;
  GBaseControl* moreButton = nullptr;
  GBaseControl* valueLabel = nullptr;
  GBaseControl* captionLabel = nullptr;
  int16_t value = 0;
  int useRegion = 0;
  GRect region;
};
