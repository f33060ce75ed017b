#pragma once
// The application shell: one top-level window with an 800x600 client area and
// a 24-bit back buffer, its message dispatch turned into virtual operations,
// the fixed-interval main loop, full screen, presenting and the cursor. It
// knows nothing of dialogs or of the game; the GUI's dialog stack derives
// from it and the game's main window from that.

#include <cstdint>
#include <functional>

#include "host/draw/w32ddraw.h"
#include "host/window/w32window.h"
#include "platform/window/GBackBuffer.h"
#include "platform/core/GTimer.h"

struct GRect;

class GAppWindow {
 public:
  // `makeBackBuffer` makes the back buffer when the window is created (the
  // graphics engine's DIB surface, which lies above this layer). A window
  // always has one: Create fails, with a box, when there is none.
  explicit GAppWindow(GBackBufferFactory makeBackBuffer);
  virtual ~GAppWindow();
  GAppWindow(const GAppWindow&) = delete;
  GAppWindow& operator=(const GAppWindow&) = delete;

  // The virtual operations, in slot order after the destructor. Positions are
  // the message's 16-bit values as they stand (client coordinates; the wheel's
  // are screen coordinates).
  virtual bool OnCreate() { return false; }
  virtual void OnBeforeShow() {}
  virtual void OnExit() {}
  virtual void OnUpdate(int /*elapsedMs*/) {}
  virtual void OnRender(int /*elapsedMs*/) {}
  virtual void OnLButtonDown(int /*x*/, int /*y*/) {}
  virtual void OnLButtonDblClk(int /*x*/, int /*y*/) {}
  virtual void OnRButtonDblClk(int /*x*/, int /*y*/) {}
  virtual void OnLButtonUp(int /*x*/, int /*y*/) {}
  virtual void OnMouseDrag(int /*x*/, int /*y*/) {}
  virtual void OnKeyDown(int /*key*/) {}
  virtual void OnKeyUp(int /*virtualKey*/) {}
  virtual void OnChar(int /*character*/) {}
  virtual void OnActivate() { inactive = 0; }
  virtual void OnDeactivate() { inactive = 1; }
  virtual void OnMButtonDown(int /*x*/, int /*y*/) {}
  virtual void OnMButtonUp(int /*x*/, int /*y*/) {}
  virtual void OnMButtonDblClk(int /*x*/, int /*y*/) {}
  virtual void OnXButtonDown(int /*x*/, int /*y*/) {}
  virtual void OnXButtonUp(int /*x*/, int /*y*/) {}
  virtual void OnXButtonDblClk(int /*x*/, int /*y*/) {}
  virtual void OnMouseWheel(int /*x*/, int /*y*/, int /*delta*/) {}
  virtual void OnMouseMove(int /*x*/, int /*y*/) {}
  virtual void OnRButtonDown(int /*x*/, int /*y*/) {}
  virtual void OnRButtonUp(int /*x*/, int /*y*/) {}
  virtual LRESULT OnUserMessage(WPARAM /*wparam*/, LPARAM /*lparam*/) { return 0; }
  virtual bool OnClose() { return true; }

  // Registers the class, creates the window centred with a client area of
  // exactly width x height, makes the back buffer and runs OnCreate. False
  // (after a box captioned "Error" for the first three) when the class cannot
  // be registered, the window or its back buffer cannot be made, or OnCreate
  // refuses.
  bool Create(const char* caption, const char* className, int16_t width, int16_t height);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

  int16_t GetWidth() const { return width; }
  int16_t GetHeight() const { return height; }
  GRect& GetClientRect(GRect& rect) const;
  HWND GetHwnd() const { return hwnd; }
  GBackBuffer* GetBackBuffer() const { return backBuffer; }
  LRESULT SetTitle(const char* text);
  void GetScreenSize(int16_t& screenWidth, int16_t& screenHeight) const;
  void SetWindowRect(int16_t x, int16_t y, int16_t w, int16_t h);
  void RestoreOrMinimize(bool restore);
  void Close();
  bool IsCtrlDown() const { return ctrlDown != 0; }
  bool IsInactive() const { return inactive != 0; }
  bool IsFullScreen() const { return fullScreen != 0; }
  UINT GetKeyboardCodePage() const;
  // The UTF-16 character the key produces with the keyboard as it is, or 0.
  char16_t TranslateKey(int virtualKey, int scanCode) const;
  char16_t GetLastKeyChar() const;
  // Copies at most capacity - 1 bytes of the clipboard's text and a
  // terminator; the count copied.
  uint16_t GetClipboardText(char* destination, uint16_t capacity) const;
  // Puts `length` bytes of `text` (its whole length when length < 1) on the
  // clipboard; the count put.
  uint16_t SetClipboardText(const char* text, int16_t length) const;

  // Main loop (runs until WM_QUIT, then OnExit).
  WPARAM RunMainLoop();
  // The waiting part of a main loop: every message is handled as it comes,
  // and once the frame interval has passed since the last frame, `frame`
  // runs with the milliseconds elapsed. In between it sleeps until input
  // arrives or the next frame is due, so a screen that stands still costs
  // next to nothing. Returns at WM_QUIT with its wParam.
  WPARAM RunFrames(const std::function<void(int elapsedMs)>& frame);
  void SetFrameInterval(int ms) { frameInterval = ms; }
  void EnableFrameStats(bool enable) { statsEnabled = enable ? 1 : 0; }
  void ShowFrameTime();
  double GetAverageFrameMs() const { return averageMs; }

  // Full screen.
  void SetFullScreen(bool on);
  bool EnterFullScreen();
  bool CreateFullScreenSurfaces();
  bool ClearSurface(IDirectDrawSurface7* surface);
  bool LeaveFullScreen();

  // Presenting and the cursor. The back buffer's pixels of the rectangles
  // (clipped to it) reach the screen in one update of the window system.
  void PresentRect(const GRect& rect) { PresentRects(&rect, 1); }
  void PresentRects(const GRect* rects, int count);
  void ShowFirstFrame();
  // Shows or hides the system cursor (the display counter is brought to the
  // matching side, however unbalanced earlier calls were) and repaints. With
  // `clip`, outside full screen, the pointer is confined to the client area;
  // otherwise the clip is released. Activation and full-screen switches
  // apply both flags again.
  void SetCursorMode(bool show, bool clip = false);
  bool IsCursorShown() const { return cursorShown != 0; }
  bool IsCursorClipped() const { return cursorClipped != 0; }
  int SetCursorShape(int index);
  void GetCursorPos(int16_t& x, int16_t& y) const;

 protected:
  int16_t width = 0;
  int16_t height = 0;
  int inactive = 0;
  int cursorShown = 1;
  int cursorClipped = 0;
  GBackBuffer* backBuffer = nullptr;
  uint32_t lastFrameTime = 0;
  int frameInterval = 30;
  HWND hwnd = nullptr;
  HDC hdc = nullptr;
  HBRUSH brush = nullptr;
  int ownDc = 1;
  GTimer statsTimer{true};
  double averageMs = 0;
  double summedMs = 0;
  double frameCount = 0;
  uint8_t statsEnabled = 1;
  int pressSwallowed = 0;
  int leftHeld = 0;
  int16_t pressX = 0;
  int16_t pressY = 0;
  IDirectDraw7* directDraw = nullptr;
  IDirectDrawSurface7* primarySurface = nullptr;
  IDirectDrawSurface7* backSurface = nullptr;
  uint8_t fullScreen = 0;
  uint8_t altDown = 0;
  uint8_t ctrlDown = 0;
  uint8_t shiftDown = 0;
  int cursorShape = -1;
  HCURSOR customCursor = nullptr;
  HCURSOR arrowCursor = nullptr;
  HINSTANCE instance = nullptr;
  int lastKey = 0;
  int lastKeyData = 0;

 private:
  bool RegisterWindowClass(const char* className);
  void CentreWithClientSize();
  void ReleaseCursorClip() const;
  LRESULT OnActivateMessage(WPARAM wparam);
  void OnKeyDownMessage(WPARAM wparam, LPARAM lparam);
  void OnLButtonDownMessage(LPARAM lparam);
  void OnMouseMoveMessage(WPARAM wparam, LPARAM lparam);
  void OnPaintMessage();
  void RunFrame(int elapsed);
  void RestoreWindowed();
  void ReleaseDirectDraw();

  GBackBufferFactory makeBackBuffer;
};

// The window procedure of the application window's class.
LRESULT MainWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
