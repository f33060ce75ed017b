/*
 * Fills a dialog from its XML file. BuildDialog loads the tree into the dialog's own dataset, then
 * reads keys, state handlers, listeners, user data and controls into the dialog and its data
 * block. The order matters: blockBG steers the popup rule applied while controls load, and the
 * default control can be looked up only once they exist. Init has to come first, as it supplies
 * the dialog, both factories and the log.
 */
#include "gui/dialog/GDialogBuilderNewDataset.h"

#include <iterator>
#include <new>
#include <string>

#include "base/data/GDataset.h"
#include "base/data/GXmlDataset.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GCAnimator.h"
#include "gui/core/GControlFactory.h"
#include "gui/core/GControlListener.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogNormalState.h"
#include "gui/dialog/GDialogStateFactory.h"
#include "gui/core/GListenerFactory.h"
#include "gui/dialog/StandardDialogStates.h"
#include "platform/log/GHtmlLog.h"
#include "platform/files/PlatformUtils.h"

namespace {

constexpr uint8_t kScrambleKey = 219;

// Indexed by the Error enum, so the entries must keep its order: code 4 picks the appear-state
// text, code 10 the last one.
constexpr const char* kErrorTexts[] = {
    "unsuccess creating dialog: class not initialized",
    "unsuccess creating dialog: config file cannot be founded",
    "unsuccess creating dialog: config file cannot be loaded",
    "unsuccess creating dialog: empty config file name",
    "unsuccess creating dialog: undeclared class for appear state handler",
    "unsuccess creating dialog: undeclared class for invisible state handler",
    "unsuccess creating dialog: undeclared class for can delete state handler",
    "unsuccess creating dialog: undeclared class for wait state handler",
    "unsuccess creating dialog: undeclared class for disappear state handler",
    "unsuccess creating dialog: undeclared class for normal state handler",
    "state factory uninitialized",
};

// Gives the standard handlers one common function type, so the table below can point to them. With
// nothrow a failed allocation comes back as null, which MakeState tests before Init.
template <class State>
GDialogState* MakeStandard() {
  return new (std::nothrow) State;
}

struct StateKey {
  const char* attribute;
  int stateId;
  int error;
  GDialogState* (*makeStandard)();
};

// In the order the file's keys are read.
constexpr StateKey kStateKeys[] = {
    {"StateAppear", GDialogState::kAppear, GDialogBuilderNewDataset::kBadAppearState,
     MakeStandard<GDialogStandardAppear>},
    {"StateNormal", GDialogState::kNormal, GDialogBuilderNewDataset::kBadNormalState,
     MakeStandard<GDialogNormalState>},
    {"StateDisappear", GDialogState::kDisappear, GDialogBuilderNewDataset::kBadDisappearState,
     MakeStandard<GDialogStandardDisappear>},
    {"StateWait", GDialogState::kWait, GDialogBuilderNewDataset::kBadWaitState,
     MakeStandard<GDialogStandardWait>},
    {"StateCanDelete", GDialogState::kCanDelete, GDialogBuilderNewDataset::kBadCanDeleteState,
     MakeStandard<GDialogStandardCanDelete>},
    {"StateInvisible", GDialogState::kInvisible, GDialogBuilderNewDataset::kBadInvisibleState,
     MakeStandard<GDialogStandardInvisible>},
};

}  // namespace

// Stores borrowed pointers; the builder deletes none of them. A null log silences ReportError, a
// null state factory fails the build, and a null listener factory only costs the listeners.
void GDialogBuilderNewDataset::Init(GDialog* owner, GDialogStateFactory* stateRegistry,
                                    GListenerFactory* listenerFactory, GHtmlLog* htmlLog) {
  dialog = owner;
  states = stateRegistry;
  listeners = listenerFactory;
  log = htmlLog;
}

int GDialogBuilderNewDataset::BuildDialog(const char* skinFolder) {
  if (skinFolder == nullptr || dialog == nullptr) {
    ReportError(kNotInitialised);
    return 0;
  }
  const GWideString fileName = dialog->GetFileName();
  if (fileName.IsEmpty()) {
    ReportError(kEmptyFileName);
    return 0;
  }
  const std::string path = std::string(skinFolder) + fileName.Narrow();
  GBaseApp* core = dialog->GetControlData()->core;
  if (dialog->GetDataset()->Load(path.c_str(), kScrambleKey) == 0) {
    ReportError(kFileNotLoaded);
    if (core != nullptr) core->OnDamagedFile(path.c_str(), nullptr);
    return 0;
  }
  GDataset* root = dialog->GetDataset()->Child("Dialog");
  if (root == nullptr) {
    const char* message = "GDialogBuilderNewDataset::BuildDialog\nDialog Node not found!";
    if (core != nullptr)
      core->OnDamagedFile(path.c_str(), message);
    else
      AlertBox(message);
    return 0;
  }
  ReadDialogKeys(root);
  // Read here but resolved after LoadControls, because FindControl searches the built controls and
  // none of this file's exist yet.
  const GWideString defaultName = root->GetAttributeString("DefaultControlName", "");
  if (LoadStates(root) == 0) return 0;
  // The result is not tested: without a Listeners group this returns 0 and the dialog still
  // builds.
  LoadListeners(root);
  if (GDataset* userNode = root->Child("UserData")) {
    if (GUserData* userData = GControlFactory::Instance().CreateUserData(userNode)) {
      dialog->GetControlData()->userData = userData;
    }
  }
  // ApplyPopupRule only raises the flag, so it has to be cleared before the controls load, or a
  // rebuilt dialog would keep its old value.
  dialog->SetPopup(0);
  LoadControls(root);
  dialog->AttachToLayer();
  if (!defaultName.IsEmpty()) {
    if (GBaseControl* control = dialog->GetControlData()->FindControl(defaultName)) {
      dialog->GetControlData()->defaultControl = control;
    }
  }
  return 1;
}

void GDialogBuilderNewDataset::ReadDialogKeys(GDataset* root) {
  GDialogData* data = dialog->GetControlData();
  dialog->SetName(root->GetAttributeString("Name", ""));
  data->blockBG = root->GetAttributeInt("BlockBG", 0);
  data->escCommand = root->GetAttributeString("EscCommand", "");
  data->okCommand = root->GetAttributeString("OkCommand", "");
  data->defaultControl = nullptr;
}

// The position counts the file's Control nodes, not the controls built: if the first node fails, a
// GStaticLabel in the second has position 1 and is no popup candidate. A nonzero blockBG switches
// the popup rule off for the whole dialog.
void GDialogBuilderNewDataset::LoadControls(GDataset* root) {
  GDialogData* data = dialog->GetControlData();
  int position = 0;
  for (GDataset* node = root->Child("Control"); node != nullptr; node = root->NextChild(node, "Control")) {
    GBaseControl* control = GControlFactory::Instance().CreateControl(node, dialog);
    if (control != nullptr) {
      data->AddControl(control);
      if (data->blockBG == 0) ApplyPopupRule(position, *control);
    }
    ++position;
  }
}

// A background, or a static label as the first control, that does not stand
// at the origin marks a dialog that covers only part of the screen.
void GDialogBuilderNewDataset::ApplyPopupRule(int position, const GBaseControl& control) {
  const GWideString className = control.GetClassName();
  const bool candidate = className == "GBackground" || (position == 0 && className == "GStaticLabel");
  const GCAnimator* look = control.GetAnimator();
  if (!candidate || look == nullptr) return;
  const GPoint16 pos = look->GetPos();
  // Only positive offsets count: (0, 40) marks a popup, (0, 0) and (-5, 0) do not.
  if (pos.x > 0 || pos.y > 0) dialog->SetPopup(1);
}

// The index is a row of kStateKeys, not a state id. A class the factory cannot create is logged
// and then treated like an empty attribute, so the standard handler stands in. Create receives the
// dialog and data block directly, whereas a standard handler is bound by Init. Null comes back
// only when the standard handler cannot be allocated.
GDialogState* GDialogBuilderNewDataset::MakeState(GDataset* root, int index) {
  const StateKey& key = kStateKeys[index];
  const GWideString className = root->GetAttributeString(key.attribute, "");
  GDialogState* state = nullptr;
  if (!className.IsEmpty()) {
    state = states->Create(className.Narrow(), dialog, dialog->GetControlData());
    if (state == nullptr) ReportError(key.error);
  }
  if (state == nullptr) {
    state = key.makeStandard();
    if (state != nullptr) state->Init(dialog, dialog->GetControlData());
  }
  return state;
}

// Without a factory nothing is installed, even if the file names no class and the standard
// handlers would do.
int GDialogBuilderNewDataset::LoadStates(GDataset* root) {
  if (states == nullptr) {
    ReportError(kNoStateFactory);
    return 0;
  }
  for (int i = 0; i < static_cast<int>(std::size(kStateKeys)); ++i) {
    dialog->SetHandler(kStateKeys[i].stateId, MakeState(root, i));
  }
  return 1;
}

// Returns 1 once a Listeners group exists, even if no listener could be created from it.
int GDialogBuilderNewDataset::LoadListeners(GDataset* root) {
  if (listeners == nullptr) {
    ReportError(kNotInitialised);
    return 0;
  }
  GDataset* group = root->Child("Listeners");
  if (group == nullptr) return 0;
  for (GDataset* node = group->Child("Listener"); node != nullptr;
       node = group->NextChild(node, "Listener")) {
    const GWideString className = node->GetAttributeString("Class", "");
    if (className.IsEmpty()) continue;
    GControlListener* listener = listeners->Create(className.Narrow());
    if (listener != nullptr) {
      dialog->AddListener(listener);
    } else if (log != nullptr) {
      log->Error("Error creating listener: %s", className.Narrow());
    }
  }
  return 1;
}

// Codes outside the table, such as 11 or -1, get a general text instead of an out-of-range read.
// The dialog can be null because BuildDialog reports a missing dialog through here.
void GDialogBuilderNewDataset::ReportError(int code) {
  if (log == nullptr) return;
  const bool known = code >= 0 && code < static_cast<int>(std::size(kErrorTexts));
  const char* message = known ? kErrorTexts[code] : "Undeclared error";
  if (dialog == nullptr) {
    log->Error("%s (dialog unknown)", message);
    return;
  }
  log->Error("%s (dialog %s)", message, dialog->GetFileName().Narrow());
}
