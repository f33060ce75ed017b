// The whole picture shown again after the window system changed or
// uncovered the window.
// GoogleTest before SDL_syswm.h, whose Xlib macros (None...) break its names.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>

#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"
#include "tests/host/VirtualDisplay.h"
#include "tests/host/window/X11WindowSetting.h"

namespace x11_picture_reshow_test {  // named: the unity build joins it with other tests

using namespace x11_window_setting;

// A compositing window manager may go on showing an old image of a window
// whose size just changed, taking in only what is drawn later, and a still
// screen draws nothing more: the whole picture is shown again in the
// seconds after a change, unasked. Here another client blackens the window
// after the change, with no Expose, as such an image looks. Exits 0 when
// the picture comes back.
constexpr uint32_t kPictureColour = 0xC08040;

// The window's pixel at (x, y) as the server has it, as red-green-blue.
uint32_t WindowPixel(Display* display, HWND hwnd, int x, int y) {
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) _exit(30);
  XSync(host::X11WindowOf(target.sdl).display, False);
  XImage* image = XGetImage(display, host::X11WindowOf(target.sdl).window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) _exit(31);
  const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// Whether the window's middle comes to show `colour` within 10 s of pumping.
bool ComesToShow(Display* display, HWND hwnd, uint32_t colour) {
  for (int i = 0; i < 1000; ++i) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (WindowPixel(display, hwnd, kWindowW / 2, kWindowH / 2) == colour) return true;
    SDL_Delay(10);
  }
  return false;
}

void CheckPictureShownAgain(const std::string& display_name) {
  const auto [other, hwnd] = WindowUnder(display_name, Manager::kNone, DefWindowProcA);
  ShowWindow(hwnd, SW_SHOW);
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) _exit(1);
  for (int y = 0; y < target.picture->Height(); ++y)
    for (int x = 0; x < target.picture->Width(); ++x) target.picture->Row(y)[x] = kPictureColour;
  host::RefreshSurface(hwnd);  // as after a change of size
  if (!ComesToShow(other, hwnd, kPictureColour)) _exit(2);
  const Window window = host::X11WindowOf(target.sdl).window;
  XSetForeground(other, DefaultGC(other, DefaultScreen(other)), 0);
  XFillRectangle(other, window, DefaultGC(other, DefaultScreen(other)), 0, 0, kWindowW, kWindowH);
  XSync(other, False);
  if (WindowPixel(other, hwnd, kWindowW / 2, kWindowH / 2) != 0) _exit(3);
  if (!ComesToShow(other, hwnd, kPictureColour)) _exit(4);
  _exit(0);
}

TEST(X11FullScreenTest, TheWholePictureIsShownAgainSoonAfterAChange) {
  quorvel_test::RunOnVirtualDisplay(CheckPictureShownAgain);
}

}  // namespace x11_picture_reshow_test
