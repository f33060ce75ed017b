#pragma once
// A group of radio buttons that keeps one of them checked; its item index
// is the checked button's position among the children (-1 until one is
// chosen). A click on an unchecked button unchecks the others and reaches
// the dialog as a click of the group.

#include <cstdint>

#include "gui/core/GBaseGroupControl.h"

class GRadioGroup : public GBaseGroupControl {
 public:
  GWideString GetClassName() const override { return "GRadioGroup"; }
  // The base keys of every control, then "ItemIndex" and "Name".
  int Save(GDataset* node) override;
  int OnControlEvent(GBaseControl* child) override;

  // Checks child i and unchecks every other child; nothing for an index
  // outside the children. Reports no event.
  virtual void SelectItem(int16_t i);
  virtual int16_t GetItemIndex() const { return itemIndex; }

  static GBaseControl* Create(GDataset* node, GBaseApp* core);

 private:
  int16_t itemIndex = -1;
};
