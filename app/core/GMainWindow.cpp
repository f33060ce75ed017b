#include "app/core/GMainWindow.h"

#include "app/core/GGameApp.h"
#include "app/looks/G_PRT_ButtonAnimator.h"
#include "graphics/surface/GDibSurface.h"
#include "gui/command/BuiltInCommands.h"
#include "gui/dialog/GDialog.h"
#include "host/window/w32cursor.h"
#include "host/files/w32file.h"
#include "host/window/EndRequest.h"

GMainWindow::GMainWindow() : GDialogStack(&GDibSurface::CreateBackBuffer) {
  cursor.visible = 0;
  cursor.frame = GFixed::FromInt(-1);
}

GGameApp* GMainWindow::GetGameApp() const { return dynamic_cast<GGameApp*>(GetApp()); }

// A core that could not be made ends the start-up: the preloader would run
// on services that do not exist. Missing data further on does not.
// The game reads its data by names relative to the working folder. Started
// from a folder without a data set (a menu, a shell elsewhere), it works in
// its game folder; a folder that holds one (the game folder itself, or a copy
// beside it) is kept.
bool GMainWindow::OnCreate() {
  if (!host::HoldsDataSet(".")) SetCurrentDirectoryA(host::GameFolder().c_str());
  GGameApp* app = GGameApp::Create(this);
  app->SetCursorSprite(&cursor);
  const int made = app->Init(this);
  SetApp(app);
  if (made == 0) return false;
  EnableFrameStats(false);
  SetCursorShape(0);
  GShowDialogCommand preloader;
  if (preloader.Init(app, "preloader.xml") != 0) preloader.Execute();
  SetTitle("Quorvel");
  SetFrameInterval(30);
  started = true;
  return true;
}

void GMainWindow::OnExit() {
  GGameApp* app = GetGameApp();
  if (!started || app == nullptr) return;
  app->RunCommandNow("cmSaveProfile", "");
  // Ended from outside (a desktop's logout, which waits a few seconds at
  // most, the window destroyed by another program, the display lost): once
  // the dialogs have gone, and a game in progress with them has been saved,
  // nothing is left to save, and the process ends without taking down what
  // it loaded.
  if (host::EndRequested()) {
    DeleteDialogs();
    host::EndProcessNow(host::EndExitCode());
  }
}

void GMainWindow::OnUpdate(int elapsedMs) {
  GDialogStack::OnUpdate(elapsedMs);
  G_PRT_ButtonAnimator::TickAll();
  UpdateCursor();
}

// Above the client area (the title bar) the system pointer shows; over it
// the game draws its own.
void GMainWindow::UpdateCursor() {
  int16_t x = 0;
  int16_t y = 0;
  GetCursorPos(x, y);
  if (y < 0) {
    if (cursor.visible != 0) cursor.visible = 0;
    if (!IsCursorShown()) SetCursorMode(true);
  } else {
    if (cursor.visible == 0 && !(cursor.frame < GFixed::FromInt(0))) cursor.visible = 1;
    if (IsCursorShown()) SetCursorMode(false);
  }
  cursor.SetPosition(GFixed::FromInt(x), GFixed::FromInt(y));
}

void GMainWindow::OnKeyDown(int key) {
  if (IsCtrlDown() && key == kKeyZ) {
    RestoreOrMinimize(false);
    return;
  }
  GDialogStack::OnKeyDown(key);
}

// Particle buttons follow the pointer whether or not their dialog is on top.
void GMainWindow::OnMouseMove(int x, int y) {
  G_PRT_ButtonAnimator::MouseMoveAll(x, y);
  GDialogStack::OnMouseMove(x, y);
}

void GMainWindow::OnActivate() {
  GDialogStack::OnActivate();
  if (IsCursorShown()) SetCursorMode(false);
}

void GMainWindow::OnDeactivate() {
  GDialogStack::OnDeactivate();
  if (!IsCursorShown()) SetCursorMode(true);
}

void GMainWindow::OnPushing(GDialog* previousTop, GDialog* newTop) {
  if (cursor.frame < GFixed::FromInt(0)) return;
  if (previousTop != nullptr && cursorLayers > 0) {
    previousTop->RemoveSprite(&cursor);
    --cursorLayers;
  }
  if (newTop != nullptr && cursorLayers == 0) {
    newTop->AddSprite(&cursor);
    ++cursorLayers;
  }
}
