#pragma once
// Makes the listeners that the game's dialog files name by class, and the
// game's test listeners.

#include "gui/core/GControlListener.h"
#include "gui/core/GListenerFactory.h"

class GUserListenerFactory : public GListenerFactory {
 public:
  void SetOwner(GBaseApp* core) override { owner = core; }
  // Null, with a log line, for a name it does not know.
  GControlListener* Create(const char* className) override;

 private:
  GBaseApp* owner = nullptr;
};

// Lets every event pass; its click handler shows what was clicked.
class GTestControlListener : public GControlListener {
 public:
  int OnClick(GDialog* dialog, int flag, GBaseControl* control);
};

// Moves the group that relays a click 20 pixels right and down.
class GGroupControlListener : public GControlListener {
 public:
  int OnControlEvent(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;
};

// A tab page's listener: a click of its "RadioGroup1" shows the chosen item
// in the page's "lblRadio1" as "Selected: <index>". It takes every event
// that comes with a control and a group.
class GSeminarTabControlListener : public GControlListener {
 public:
  int OnControlEvent(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;
};
