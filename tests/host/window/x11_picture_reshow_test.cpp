// The whole picture shown again when the window system says what it shows
// of the window is lost, and, under mutter, in the seconds after too.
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

// The whole picture comes back when the window system says what it shows
// of the window is lost: another client blackens the window (as a
// compositor's stale image looks), then uncovers it (an Expose), sizes it
// or maps it again. Exits 0 when the picture comes back.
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

// Shows the window painted kPictureColour and waits for the server to
// have it so; returns the window's X id. Exits 1 or 2 when it does not.
Window ShowPainted(Display* other, HWND hwnd) {
  ShowWindow(hwnd, SW_SHOW);
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) _exit(1);
  for (int y = 0; y < target.picture->Height(); ++y)
    for (int x = 0; x < target.picture->Width(); ++x) target.picture->Row(y)[x] = kPictureColour;
  host::RefreshSurface(hwnd);  // as after a change of size
  if (!ComesToShow(other, hwnd, kPictureColour)) _exit(2);
  return host::X11WindowOf(target.sdl).window;
}

// Another client blackens the window with nothing said to the program.
// Exits 3 when the window does not show black.
void Blacken(Display* other, HWND hwnd, Window window) {
  XSetForeground(other, DefaultGC(other, DefaultScreen(other)), 0);
  XFillRectangle(other, window, DefaultGC(other, DefaultScreen(other)), 0, 0, kScreenW, kScreenH);
  XSync(other, False);
  if (WindowPixel(other, hwnd, kWindowW / 2, kWindowH / 2) != 0) _exit(3);
}

enum class Lost { kUncovered, kSized, kMapped };

void CheckPictureShownAgain(const std::string& display_name, Lost lost) {
  const auto [other, hwnd] = WindowUnder(display_name, Manager::kNone, DefWindowProcA);
  const Window window = ShowPainted(other, hwnd);
  Blacken(other, hwnd, window);
  switch (lost) {
    case Lost::kUncovered:
      XClearArea(other, window, 0, 0, 0, 0, True);
      break;
    case Lost::kSized:
      XResizeWindow(other, window, kWindowW + 40, kWindowH + 30);
      break;
    case Lost::kMapped:
      XUnmapWindow(other, window);
      XMapWindow(other, window);
      break;
  }
  XSync(other, False);
  if (!ComesToShow(other, hwnd, kPictureColour)) _exit(4);
  _exit(0);
}

TEST(X11PictureTest, TheWholePictureComesBackWhenTheWindowIsUncoveredSizedOrMapped) {
  for (Lost lost : {Lost::kUncovered, Lost::kSized, Lost::kMapped}) {
    SCOPED_TRACE(lost == Lost::kUncovered ? "uncovered" : lost == Lost::kSized ? "sized" : "mapped again");
    quorvel_test::RunOnVirtualDisplay(
        [lost](const std::string& display_name) { CheckPictureShownAgain(display_name, lost); });
  }
}

// Mutter's compositor may go on showing an old image of a window whose
// size just changed, taking in only what is drawn later, with nothing said
// to the program: under a manager named so, the whole picture is shown
// again in the seconds after the window system asked for it. Here another
// client blackens the window after the change, with no Expose, as such an
// image looks. Exits 0 when the picture comes back.
void CheckShownAgainUnderMutter(const std::string& display_name) {
  const auto [other, hwnd] = WindowUnder(display_name, Manager::kNone, DefWindowProcA);
  const Window check = PutManager(other, Manager::kDeaf);
  const char kName[] = "Mutter";
  XChangeProperty(other, check, XInternAtom(other, "_NET_WM_NAME", False), XInternAtom(other, "UTF8_STRING", False),
                  8, PropModeReplace, reinterpret_cast<const unsigned char*>(kName), sizeof kName - 1);
  XSync(other, False);
  Blacken(other, hwnd, ShowPainted(other, hwnd));
  if (!ComesToShow(other, hwnd, kPictureColour)) _exit(4);
  _exit(0);
}

TEST(X11PictureTest, UnderMutterTheWholePictureIsShownAgainSoonAfterAChange) {
  quorvel_test::RunOnVirtualDisplay(CheckShownAgainUnderMutter);
}

}  // namespace x11_picture_reshow_test
