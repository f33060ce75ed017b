#pragma once
// The game's window: the dialog stack with the game's creation, frame, exit
// and input hooks and the game's software cursor, which the dialog pushed
// last draws. Creating it makes and initialises the game application and
// opens the preloader; leaving the main loop saves the top ten and the
// profile.

#include "graphics/sprite/GSprite.h"
#include "gui/dialog/GDialogStack.h"

class GGameApp;

class GMainWindow : public GDialogStack {
 public:
  static constexpr int kKeyZ = 90;

  GMainWindow();
  ~GMainWindow() override = default;

  bool OnCreate() override;
  void OnBeforeShow() override {}
  void OnExit() override;
  void OnUpdate(int elapsedMs) override;
  void OnRender(int) override {}
  void OnMouseDrag(int, int) override {}
  void OnKeyDown(int key) override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnMouseMove(int x, int y) override;
  bool OnClose() override { return true; }
  void OnPushing(GDialog* previousTop, GDialog* newTop) override;

  GSprite* GetCursorSprite() { return &cursor; }
  // The game application, once made.
  GGameApp* GetGameApp() const;
  // Whether the start-up got far enough for the exit hook to save.
  bool IsStarted() const { return started; }

 private:
  void UpdateCursor();

  GSprite cursor;
  int cursorLayers = 0;
  bool started = false;
};
