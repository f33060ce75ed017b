#pragma once
// Two window states that dialog files name: the fading appear state, in which
// a dialog's looks fade in together from transparent (input is ignored until
// it is opaque), and the level-complete dialog's normal state, in which any
// key goes on to the next level.

#include <cstdint>

#include "gui/dialog/GDialogNormalState.h"
#include "gui/dialog/GDialogState.h"

class GBaseControl;

class GAppearStateAlpha : public GDialogState {
 public:
  static constexpr int kStep = 10;

  // On a slow processor (the application's verdict) it does what the
  // standard appear state does: the looks play their appear and the dialog
  // moves on at once.
  int Enter() override;
  // Disabled controls other than the background stay half transparent.
  int Finish() override;
  int OnLButtonDown(int, int) override { return 0; }
  int OnLButtonDblClk(int, int) override { return 0; }
  int OnMouseHover(int, int) override { return 0; }
  int OnMouseMove(int, int) override { return 0; }
  int OnLButtonUp(int, int) override { return 0; }
  int OnKeyDown(int) override { return 0; }
  int OnChar(int) override { return 0; }
  int OnKeyUp(int) override { return 0; }
  int OnRButtonDown(int, int) override { return 0; }
  // One step of the fade: 10, 20, ... 250, then 255 and the dialog moves on.
  int Update() override;
  GString GetName() const override { return "GAppearStateAlpha"; }
  // Every look transparent, the fade from the start.
  virtual void Start();

  int GetAlpha() const { return alpha; }

 private:
  void SetAllAlpha(int value);
  void UpdateControls();

  int16_t alpha = 0;
  int32_t direction = 1;
  int16_t step = kStep;
  GBaseControl* background = nullptr;
};

class GLevelCompleteNormalState : public GDialogNormalState {
 public:
  // Any key closes the dialog and continues with the next level; Enter and
  // Esc do not run the dialog's own commands.
  int OnKeyDown(int key) override;
  GString GetName() const override { return "GLevelCompleteNormalState"; }
};
