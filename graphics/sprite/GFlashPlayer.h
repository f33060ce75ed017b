#pragma once
// Shows a Flash movie inside the game's software-drawn screen. The host runs
// the Flash control ("flash8.ocx" from the working folder) in a hidden child
// window of the application window, and, as a self-drawn sprite, blends the
// control's current frame onto the back buffer whenever its sprite layer
// draws it. The control's notifications go to the listeners in the order
// they were added; the host does not own them.
//
// Destroying the host removes it as the control's listener and destroys the
// control window, so no notification can reach it afterwards (for instance
// from a message box's loop at exit).

#include <cstdint>

#include "base/containers/GArray.h"
#include "graphics/sprite/GSprite.h"
#include "host/flash/w32flash.h"
#include "platform/flash/GFlashListener.h"

class GAppWindow;

class GFlashPlayer : public GSprite {
 public:
  GFlashPlayer();
  ~GFlashPlayer() override;
  GFlashPlayer(const GFlashPlayer&) = delete;
  GFlashPlayer& operator=(const GFlashPlayer&) = delete;

  // Adds the listener, registers the Flash player with the control library
  // and creates the hidden control window. False when "flash8.ocx" cannot be
  // read or is refused, or the window cannot be made; the caller reports it.
  // `kept` is stored and not used.
  bool Create(GAppWindow* window, void* kept, GFlashListener* listener, int16_t width, int16_t height);
  // The listener's index, or -1 for null (nothing added).
  int AddListener(GFlashListener* listener);

  // Each of these fails without a control window.
  bool LoadMovie(const char* path, int number);
  int LoadMovieFromMemory(const void* data, uint32_t size, int layer);
  bool Play();
  // `request` is an XML invoke request; `replySize` gives the reply buffer's
  // size and receives the reply's.
  bool CallFunction(const char* request, char* reply, uint32_t* replySize);

  // screenRect = (x, y, x + width, y + height) from the integer position.
  void Update() override;
  // Replaces the held frame bitmap with the control's current frame.
  void GrabFrame();
  // Blends the current frame onto a 24-bit target, inside `clip` when given.
  void Draw(GImage* target, const GRect* clip) override;

  // The control's event listener; `host` is the GFlashPlayer.
  static void OnControlEvent(HWND control, LPARAM host, NMHDR* notification);

  HWND GetControlWindow() const { return controlWindow; }

 private:
  bool RegisterPlayer();
  void DestroyControl();
  void Dispatch(const FPCNotification& notification);
  void DispatchCall(const char* request);
  void BlendFrame(GImage* target, const GRect* clip);

  GArray<GFlashListener*> listeners;
  GAppWindow* appWindow = nullptr;
  void* keptPointer = nullptr;
  HBITMAP frameBitmap = nullptr;
  int16_t width = 0;
  int16_t height = 0;
  HWND controlWindow = nullptr;
};
