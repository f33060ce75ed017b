#pragma once
// The screensaver's window: the dialog stack with a window for each run mode
// and a message handling of its own, in which user input ends the saver
// instead of reaching the dialogs. The full-screen saver ends on a key, a
// button press, a wheel turn or the sixth distinct pointer position (after
// the password check where the system has one); the windowed test only when
// its window is closed; the preview when its window is destroyed. In the
// test and the full-screen saver the reduced game start-up runs and the scene
// dialog "scr_saver_wnd.xml" opens; the preview shows a fixed picture.
// The preview's picture and the scene in a given window stand centred in the
// window they were given, which shows them scaled to fill it (aspect kept,
// black bands), and follow that window's size.
//
// Another program may give the window to draw in: the preview's parent, or
// the window of an X screensaver or of its settings panel, where the scene
// is shown in the middle of that window instead of full screen. The scene
// there takes no input and ends when the window goes, or on a close request
// (SIGTERM); the program that made the window runs the screensaver, so the
// saver does not announce itself as running. A saver not yet earned keeps
// such a window black (CreateBlack) the same way, the game not started.

#include <cstdint>
#include <functional>

#include "gui/dialog/GDialogStack.h"
#include "host/draw/w32gdi.h"
#include "saver/SaverStartup.h"

class GGameApp;

class GSaverWindow : public GDialogStack, public GSaverShell {
 public:
  // The preview picture's size, and the part of it that is shown.
  static constexpr int kPreviewWidth = 155;
  static constexpr int kPreviewHeight = 116;
  static constexpr int kPreviewShownWidth = 152;
  static constexpr int kPreviewShownHeight = 112;
  // Distinct pointer positions that end the saver.
  static constexpr int kMovesToEnd = 6;

  // Turns the window number of "/p n" or of an X screensaver into a window;
  // by default the number is another program's X window.
  using ParentResolver = std::function<HWND(uint32_t)>;
  static void SetParentResolver(ParentResolver resolver);

  GSaverWindow();
  ~GSaverWindow() override;

  // GSaverShell: the window for the command's mode; 0 after the boxes of a
  // failure. Run: the first paint, the password hook, the main loop.
  int Create(const SaverCommand& command) override;
  int CreateBlack(const SaverCommand& command) override;
  void Run() override;

  bool OnCreate() override;
  void OnBeforeShow() override {}
  void OnExit() override {}
  void OnUpdate(int elapsedMs) override;
  void OnRender(int) override {}

  LRESULT HandleSaverMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void RequestSaverClose();
  void SaverShutdown();
  void SetupPasswordHook();
  void PaintPreview();

  SaverMode GetMode() const { return mode; }
  SaverCanvas GetCanvas() const { return canvas; }
  int GetMoveCount() const { return moveCount; }
  bool HasPasswordHook() const { return passwordHook != nullptr; }
  bool IsBlack() const { return black; }
  GGameApp* GetGameApp() const;

 private:
  void RunSaverLoop();
  bool CreateForMode(const char* caption, const char* className, int16_t w, int16_t h);
  // The test and the full-screen saver: the game's window, full screen in a
  // window of its own, or in the middle of the window it was given (a child).
  bool CreateGameWindow(const char* caption, const char* className, DWORD style, int w, int h);
  bool CreatePreviewWindow(const char* caption, const char* className);
  bool RegisterSaverClass(const char* className);
  // Whether the window to draw in is there; else its box, which names the
  // window looked for.
  bool HaveParentWindow();
  // The box of a window that could not be made, naming the window it was to
  // stand in when another program gave one.
  void ReportNoWindow() const;
  // Where a child of this size stands centred in the parent window.
  POINT CentreInParent(int w, int h) const;
  // Centres the child again when its parent's size changed.
  void FollowParentSize();
  void OnPaint();

  using PasswordVerifier = BOOL (*)(HWND);

  HWND parentWindow = nullptr;
  // The X window id (or "/p" handle) the window was given as; 0 for none.
  uint32_t givenId = 0;
  // The window of a saver not yet earned: black, no game.
  bool black = false;
  SaverMode mode = kSaverConfigure;
  RECT parentRect{0, 0, 0, 0};
  int16_t previewWidth = 0;
  int16_t previewHeight = 0;
  int32_t moveCount = 0;
  uint8_t windows9x = 0;
  uint8_t passwordGuard = 0;
  PasswordVerifier passwordHook = nullptr;
  HMODULE passwordModule = nullptr;
  HBITMAP previewPicture = nullptr;
  SaverCanvas canvas = kCanvasOwn;
};

// The window procedure of the screensaver's window class.
LRESULT SaverWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
