/*
 * Fades a dialog in by writing one rising alpha value to its controls' looks, and lets a key press
 * on the level-complete dialog run two commands. Enter either skips the fade on a slow processor
 * or starts it at 0. Update then raises the alpha once per call and, at 255, calls Finish, which
 * dims disabled controls and hands over to the base state.
 */
#include "app/screens/GFadeStates.h"

#include "app/core/GGameApp.h"
#include "app/screens/GMenuStates.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GCAnimator.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogData.h"
#include "gui/dialog/GDialogStateFactory.h"

namespace {

// Both names are registered during static initialisation; Enter mentions the constant so that it
// counts as used.
const int kRegistered = RegisterDialogState<GAppearStateAlpha>("GAppearStateAlpha") +
                        RegisterDialogState<GLevelCompleteNormalState>("GLevelCompleteNormalState");

}  // namespace

// ---- fading appear ----

int GAppearStateAlpha::Enter() {
  (void)kRegistered;
  if (data == nullptr || dialog == nullptr) return 0;
  GGameApp* app = GameAppOf(*this);
  if (app != nullptr && app->IsFastCpu() == 0) {
    for (int i = 0; i < data->GetControlCount(); ++i) data->GetControl(i)->OnAppear();
    GDialogState::Finish();
    return 0;
  }
  background = data->FindControl("Background");
  Start();
  dialog->Repaint(1);
  return 1;
}

void GAppearStateAlpha::Start() {
  alpha = 0;
  direction = 1;
  step = kStep;
  SetAllAlpha(0);
  UpdateControls();
}

void GAppearStateAlpha::SetAllAlpha(int value) {
  if (data == nullptr) return;
  for (int i = 0; i < data->GetControlCount(); ++i) {
    if (GCAnimator* look = data->GetControl(i)->GetAnimator()) look->SetAlpha(value);
  }
}

void GAppearStateAlpha::UpdateControls() {
  if (data == nullptr) return;
  for (int i = 0; i < data->GetControlCount(); ++i) data->GetControl(i)->Update();
}

int GAppearStateAlpha::Update() {
  if (data == nullptr || dialog == nullptr) return 0;
  bool done = false;
  if (direction == 1) {
    if (alpha + step >= 255) {
      alpha = 255;
      done = true;
    } else {
      alpha = static_cast<int16_t>(alpha + step);
    }
  }
  SetAllAlpha(alpha);
  UpdateControls();
  // Finish moves the dialog on from this state, so the pointer is copied first and no member is
  // read afterwards.
  GDialog* shown = dialog;
  if (done) Finish();
  shown->Repaint(1);
  return 1;
}

int GAppearStateAlpha::Finish() {
  if (data != nullptr) {
    for (int i = 0; i < data->GetControlCount(); ++i) {
      GBaseControl* control = data->GetControl(i);
      // Runs after the last SetAllAlpha(255), which would otherwise overwrite the 128.
      if (control == background || control->IsDisabled() == 0) continue;
      if (GCAnimator* look = control->GetAnimator()) look->SetAlpha(128);
    }
  }
  return GDialogState::Finish();
}

// ---- level complete ----

int GLevelCompleteNormalState::OnKeyDown(int) {
  if (data != nullptr && data->core != nullptr) data->core->RunCommandString("cmCloseTop;cmContinuePlay");
  return 1;
}
