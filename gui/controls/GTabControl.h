#pragma once
// A group that shows one page at a time. Its children are a radio group of
// tab buttons and the pages: the page of tab index i is child i + 1,
// wherever the radio group stands. Pages change only on Reset (the dialog
// resets every control when it shows it) and when a click on a tab button
// changes the radio group's item index.

#include <cstdint>

#include "gui/core/GBaseGroupControl.h"

class GRadioGroup;

class GTabControl : public GBaseGroupControl {
 public:
  GTabControl();

  GWideString GetClassName() const override { return "GTabControl"; }
  // Shows the tab buttons and the selected page and hides the other pages;
  // nothing when the page does not exist.
  void Reset() override;
  // The base keys of every control, then "TabIndex".
  int Save(GDataset* node) override;
  int OnControlEvent(GBaseControl* child) override;

  // Nothing for an index outside the children; the pages wait for Reset.
  void SetTabIndex(int16_t i);
  int16_t GetTabIndex() const { return tabIndex; }
  void SetTabButtons(int16_t position);

  static GBaseControl* Create(GDataset* node, GBaseApp* core);

 private:
  // The tab control's focus rule, whoever moves the focus: moving it from a
  // page to the tab buttons releases only the control focused inside the
  // page, which stays shown.
  class TabFocusList : public GControlFocusList {
   public:
    int SetFocusIndex(int i) override;
    int16_t tabButtonsPosition = 0;
  };

  TabFocusList& Tabs() { return static_cast<TabFocusList&>(focusList); }

  int16_t tabIndex = 0;
  GRadioGroup* tabButtons = nullptr;
};
