/*
 * Turns a class name into a new listener object by looking it up in a fixed table, and implements
 * the handlers of three small listeners. Create scans the table, calls the matching maker and
 * gives the object the factory's owner, so SetOwner has to come before Create for the listener to
 * get one. The handlers report through an alert box or a label and return 1 for an event they
 * took.
 */
#include "app/core/GUserListenerFactory.h"

#include <cstdio>
#include <cstring>

#include "app/core/ControlText.h"
#include "app/screens/GChatScreens.h"
#include "app/screens/GHtpForm.h"
#include "app/screens/GOptionsWindow.h"
#include "app/screens/GProfileScreens.h"
#include "app/screens/GTopScoresForm.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GCAnimator.h"
#include "gui/dialog/GDialog.h"
#include "gui/controls/GRadioGroup.h"
#include "platform/log/GHtmlLog.h"
#include "platform/files/PlatformUtils.h"

namespace {

struct Entry {
  const char* name;
  GControlListener* (*make)();
};

// Gives each listener's constructor the same plain function type, which lets the table below store
// them as pointers; T needs a default constructor.
template <typename T>
GControlListener* Make() {
  return new T;
}

const Entry kListeners[] = {
    {"GTestControlListener", Make<GTestControlListener>},
    {"GGroupControlListener", Make<GGroupControlListener>},
    {"GSelectProfileWndControlListener", Make<GSelectProfileWndControlListener>},
    {"GTop10WndControlListener", Make<GTop10WndControlListener>},
    {"GChatWndControlListener", Make<GChatWndControlListener>},
    {"GLoginWndControlListener", Make<GLoginWndControlListener>},
    {"GSeminarTabControlListener", Make<GSeminarTabControlListener>},
    {"GNewUserWndControlListener", Make<GNewUserWndControlListener>},
    {"GEditUserWndControlListener", Make<GEditUserWndControlListener>},
    {"GHTPWndControlListener", Make<GHTPWndControlListener>},
    {"GScrolListBoxListener", Make<GScrolListBoxListener>},
    {"GOptionsWndControlListener", Make<GOptionsWndControlListener>},
};

}  // namespace

GControlListener* GUserListenerFactory::Create(const char* className) {
  GHtmlLog* log = owner != nullptr ? owner->GetLog() : nullptr;
  if (className == nullptr || *className == '\0') {
    if (log != nullptr) log->Error("Empty name class user listener");
    return nullptr;
  }
  // Names must match exactly, including case, so a new listener class needs its own row in the
  // table before Create can make it.
  for (const Entry& e : kListeners) {
    if (std::strcmp(e.name, className) != 0) continue;
    // The object comes from new and the factory keeps no pointer to it, so its lifetime is not
    // managed here.
    GControlListener* listener = e.make();
    listener->SetOwner(owner);
    return listener;
  }
  if (log != nullptr) log->Error("Undeclared class user listener: %s", className);
  return nullptr;
}

int GTestControlListener::OnClick(GDialog* dialog, int flag, GBaseControl* control) {
  if (dialog != nullptr && flag != 0 && control != nullptr) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "You are fired listener event! Congratulation!\nEvent: OnClick\nDialog: %s\nControl: %s",
                  dialog->GetName().Narrow(), control->GetName().Narrow());
    AlertBox(text);
  } else {
    AlertBox("PREVED! I am GTestControlListener::OnClick!");
  }
  return 1;
}

int GGroupControlListener::OnControlEvent(GDialog*, GDialogData*, GBaseControl* control,
                                          GBaseControl* group) {
  if (control == nullptr || group == nullptr) return 0;
  if (GCAnimator* look = group->GetAnimator()) {
    // The shift starts from the current position, so events add up: from (100, 50) the second one
    // leads to (140, 90).
    const GPoint16 at = look->GetPos();
    look->SetPos(at.x + 20, at.y + 20);
  }
  AlertBox("PREVED! I am GTestControlListener::OnClick!");
  return 1;
}

int GSeminarTabControlListener::OnControlEvent(GDialog*, GDialogData*, GBaseControl* control,
                                               GBaseControl* group) {
  if (control == nullptr || group == nullptr) return 0;
  const auto* radios = dynamic_cast<const GRadioGroup*>(control);
  // The name is tested as well as the type, so another radio group changes no label, yet its event
  // still returns 1.
  if (radios != nullptr && control->GetName() == "RadioGroup1") {
    char text[32];
    std::snprintf(text, sizeof text, "Selected: %d", radios->GetItemIndex());
    SetControlText(group->FindChild("lblRadio1"), text);
  }
  return 1;
}
