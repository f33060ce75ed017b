// The window picture on a real X server: shown through shared memory, the
// picture itself while the window shows it 1:1, scaled when the window
// grows, through SDL's surface when shared memory cannot be had, and freed
// safely after the connection closed. The shared memory is never written
// while the server may still be reading it for the last Show.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/draw/Viewport.h"
#include "host/draw/WindowPicture.h"
#include "host/draw/XShmCanvas.h"
#include "tests/host/VirtualDisplay.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "tests/host/X11TestWindow.h"

namespace {

constexpr int kW = 64, kH = 48, kBlock = 8;

// A colour per 8x8 block, so a scaled view keeps the colour in each block's
// middle.
uint32_t BlockColour(int x, int y, uint32_t seed) {
  const uint32_t b = static_cast<uint32_t>((x / kBlock) * 16 + (y / kBlock)) * 37 + seed;
  return ((b * 7) & 0xFF) | ((b * 13) & 0xFF) << 8 | ((b * 29) & 0xFF) << 16;
}

void Paint(host::WindowPicture* picture, const RECT& r, uint32_t seed) {
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x)
      picture->Row(static_cast<int>(y))[x] = BlockColour(static_cast<int>(x), static_cast<int>(y), seed);
}

// What the server shows at a window pixel, as blue-green-red.
uint32_t ServerPixel(Display* display, Window window, int x, int y) {
  XSync(display, False);
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) _exit(90);
  const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// Whether the server shows the picture's blocks (their middles) through
// the viewport.
bool ServerShows(Display* display, Window window, const host::Viewport& v, uint32_t seed) {
  for (int by = kBlock / 2; by < kH; by += kBlock)
    for (int bx = kBlock / 2; bx < kW; bx += kBlock) {
      const POINT at = v.ToWindow(bx, by);
      if (ServerPixel(display, window, at.x, at.y) != BlockColour(bx, by, seed)) {
        std::fprintf(stderr, "block at %d,%d: server 0x%06x, picture 0x%06x\n", bx, by,
                     ServerPixel(display, window, at.x, at.y), BlockColour(bx, by, seed));
        return false;
      }
    }
  return true;
}

bool InCanvas(host::WindowPicture& picture, SDL_Window* window) {
  return picture.Shown(window).data == reinterpret_cast<uint8_t*>(picture.Row(0));
}

void Resize(SDL_Window* window, int w, int h) {
  SDL_SetWindowSize(window, w, h);
  int now_w = 0, now_h = 0;
  SDL_GetWindowSize(window, &now_w, &now_h);
  if (now_w != w || now_h != h) _exit(91);
}

void CheckPresenting(const std::string& display_name) {
  const quorvel_test::X11TestWindow x11 =
      quorvel_test::OpenX11TestWindow(display_name, "picture", kW, kH, SDL_WINDOW_SHOWN);
  SDL_Window* window = x11.sdl;
  Display* display = x11.display;
  const Window xid = x11.xid;
  const RECT all{0, 0, kW, kH};
  const host::Viewport one_to_one = host::Viewport::Fit(kW, kH, kW, kH);

  // 1:1, the picture is the shared canvas: what is drawn into it shows after
  // a Show of its rectangle, with nothing copied.
  {
    auto picture = std::make_unique<host::WindowPicture>();
    picture->Resize(kW, kH);
    Paint(picture.get(), all, 1);
    picture->ShowAll(window, one_to_one);
    if (!InCanvas(*picture, window)) _exit(1);
    if (!ServerShows(display, xid, one_to_one, 1)) _exit(2);
    const RECT part{8, 8, 40, 24};
    Paint(picture.get(), part, 2);
    picture->Show(window, one_to_one, part);
    if (ServerPixel(display, xid, 12, 12) != BlockColour(12, 12, 2) ||
        ServerPixel(display, xid, 44, 28) != BlockColour(44, 28, 1))
      _exit(3);

    // A larger window shows it scaled: the picture leaves the canvas whole.
    Paint(picture.get(), all, 3);
    Resize(window, kW * 2, kH * 2);
    const host::Viewport scaled = host::Viewport::Fit(kW * 2, kH * 2, kW, kH);
    picture->ShowAll(window, scaled);
    if (InCanvas(*picture, window)) _exit(4);
    if (!ServerShows(display, xid, scaled, 3)) _exit(5);
    Paint(picture.get(), part, 4);
    picture->Show(window, scaled, part);
    const POINT in_part = scaled.ToWindow(12, 12);
    if (ServerPixel(display, xid, in_part.x, in_part.y) != BlockColour(12, 12, 4)) _exit(6);

    // The height alone changes: the canvas is made again for the new height
    // and the whole picture shows, down to its last row of blocks.
    Resize(window, kW * 2, kH * 3);
    const host::Viewport taller = host::Viewport::Fit(kW * 2, kH * 3, kW, kH);
    picture->ShowAll(window, taller);
    if (InCanvas(*picture, window)) _exit(16);
    for (int by = kBlock / 2; by < kH; by += kBlock)
      for (int bx = kBlock / 2; bx < kW; bx += kBlock) {
        const bool in = bx >= part.left && bx < part.right && by >= part.top && by < part.bottom;
        const POINT at = taller.ToWindow(bx, by);
        if (ServerPixel(display, xid, at.x, at.y) != BlockColour(bx, by, in ? 4 : 3)) _exit(17);
      }
    if (ServerPixel(display, xid, kW, kH * 3 - 1) != 0) _exit(18);  // the band below the picture

    // Back to its size, it is the canvas again.
    Resize(window, kW, kH);
    picture->ShowAll(window, one_to_one);
    if (!InCanvas(*picture, window)) _exit(7);
    if (ServerPixel(display, xid, 12, 12) != BlockColour(12, 12, 4) ||
        ServerPixel(display, xid, 44, 28) != BlockColour(44, 28, 3))
      _exit(8);

    // Without shared memory, SDL's surface shows it.
    host::XShmCanvas::DisableForTest(true);
    Paint(picture.get(), all, 5);
    picture->ShowAll(window, one_to_one);
    if (InCanvas(*picture, window)) _exit(9);
    if (!ServerShows(display, xid, one_to_one, 5)) _exit(13);
    host::XShmCanvas::DisableForTest(false);
    picture->ShowAll(window, one_to_one);
    if (!InCanvas(*picture, window) || !ServerShows(display, xid, one_to_one, 5)) _exit(14);
  }

  // A picture outliving the connection (a window freed after SDL ended, at
  // the program's end) lets its canvas go without the server.
  auto late = std::make_unique<host::WindowPicture>();
  late->Resize(kW, kH);
  late->ShowAll(window, one_to_one);
  if (!InCanvas(*late, window)) _exit(15);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  late.reset();
  _exit(0);
}

// The server is held (grabbed by another client) so that it reads nothing
// the program sends until the grab ends: a Show's pixels stay unread, and
// what the program writes next must wait for the server rather than go
// into memory the server has yet to read. The wait ends the grab, as a
// server catching up would; a write that did not wait is seen as the server
// showing, for the held Show, the pixels written after it.
Display* g_grabber = nullptr;
int g_waits = 0;
void ReleaseServer() {
  ++g_waits;
  XUngrabServer(g_grabber);
  XFlush(g_grabber);
}

void HoldServer() {
  XGrabServer(g_grabber);
  XSync(g_grabber, False);
}

void CheckWritesWaitForTheServer(const std::string& display_name) {
  const quorvel_test::X11TestWindow x11 =
      quorvel_test::OpenX11TestWindow(display_name, "picture", kW, kH, SDL_WINDOW_SHOWN);
  g_grabber = XOpenDisplay(display_name.c_str());
  if (g_grabber == nullptr) _exit(20);
  host::XShmCanvas::OnWaitForTest(ReleaseServer);
  const RECT all{0, 0, kW, kH}, part{8, 8, 40, 24};
  // Drawn into the picture while it is the canvas (1:1), or scaled into the
  // canvas by a Show (a window twice the picture's size).
  struct Case {
    const char* name;
    int scale;
  } const cases[] = {{"drawn 1:1", 1}, {"shown scaled", 2}};
  for (const Case& c : cases) {
    Resize(x11.sdl, kW * c.scale, kH * c.scale);
    const host::Viewport view = host::Viewport::Fit(kW * c.scale, kH * c.scale, kW, kH);
    host::WindowPicture picture;
    picture.Resize(kW, kH);
    Paint(&picture, all, 1);
    picture.ShowAll(x11.sdl, view);
    if (!ServerShows(x11.display, x11.xid, view, 1)) _exit(21);
    if (InCanvas(picture, x11.sdl) != (c.scale == 1)) _exit(22);
    HoldServer();
    Paint(&picture, part, 2);
    picture.Show(x11.sdl, view, part);  // held: not read yet
    g_waits = 0;
    Paint(&picture, part, 3);
    if (c.scale != 1) picture.Show(x11.sdl, view, part);
    XUngrabServer(g_grabber);  // if the write did not end it
    XSync(g_grabber, False);
    // 1:1 the second drawing is not shown yet: the server shows the first.
    const POINT in_part = view.ToWindow(12, 12);
    const uint32_t shown = ServerPixel(x11.display, x11.xid, in_part.x, in_part.y);
    if (shown != BlockColour(12, 12, c.scale == 1 ? 2 : 3)) {
      std::fprintf(stderr, "%s: the server shows 0x%06x, not 0x%06x\n", c.name, shown,
                   BlockColour(12, 12, c.scale == 1 ? 2 : 3));
      _exit(23);
    }
    if (g_waits != 1) {
      std::fprintf(stderr, "%s: %d waits for the server, not one\n", c.name, g_waits);
      _exit(24);
    }
  }
  if (host::XShmCanvas::WaitsTimedOutForTest() != 0) _exit(25);
  _exit(0);
}

TEST(WindowPictureX11Test, WritingTheSharedPictureWaitsUntilTheServerHasReadTheLastShow) {
  quorvel_test::RunOnVirtualDisplay(CheckWritesWaitForTheServer);
}

// The server's word that it has read a Show may reach the program through
// SDL's pump, as a window system event, before the next write looks for
// it: the write then goes ahead without waiting. A server that never
// answers (held for good) holds a write up for a bounded time only.
void CheckServerWordThroughSdl(const std::string& display_name) {
  const quorvel_test::X11TestWindow x11 =
      quorvel_test::OpenX11TestWindow(display_name, "picture", kW, kH, SDL_WINDOW_SHOWN);
  g_grabber = XOpenDisplay(display_name.c_str());
  if (g_grabber == nullptr) _exit(30);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  host::XShmCanvas::OnWaitForTest([] { ++g_waits; });
  const int completion = XShmGetEventBase(x11.display) + ShmCompletion;
  const RECT all{0, 0, kW, kH}, part{8, 8, 40, 24};
  const host::Viewport view = host::Viewport::Fit(kW, kH, kW, kH);
  host::WindowPicture picture;
  picture.Resize(kW, kH);
  Paint(&picture, all, 1);
  picture.ShowAll(x11.sdl, view);
  if (!InCanvas(picture, x11.sdl)) _exit(31);
  // Pumps until SDL passes the completion on (10 s at most).
  bool passed_on = false;
  for (int i = 0; i < 100 && !passed_on; ++i) {
    pollfd connection{ConnectionNumber(x11.display), POLLIN, 0};
    poll(&connection, 1, 100);
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT) == 1)
      passed_on = passed_on || event.syswm.msg->msg.x11.event.type == completion;
  }
  if (!passed_on) _exit(32);
  g_waits = 0;
  Paint(&picture, part, 2);
  if (g_waits != 0 || host::XShmCanvas::WaitsTimedOutForTest() != 0) _exit(33);

  // Held for good, the server reads nothing more: the next write waits its
  // time out, goes ahead, and shows with its own Show once the server can.
  HoldServer();
  picture.Show(x11.sdl, view, part);
  g_waits = 0;
  Paint(&picture, part, 3);
  const int timed_out = host::XShmCanvas::WaitsTimedOutForTest();
  XUngrabServer(g_grabber);
  XSync(g_grabber, False);
  if (g_waits != 1 || timed_out != 1) _exit(34);
  picture.Show(x11.sdl, view, part);
  if (ServerPixel(x11.display, x11.xid, 12, 12) != BlockColour(12, 12, 3)) _exit(35);
  _exit(0);
}

TEST(WindowPictureX11Test, TheServersWordComesThroughSdlTooAndAWaitForItEnds) {
  quorvel_test::RunOnVirtualDisplay(CheckServerWordThroughSdl);
}

// The server reads shared pixels whenever it comes to a Put, maybe while
// the next whole picture is being written: blackening the window first and
// drawing after showed a 4K screen black below the rows drawn so far. Only
// what lies around the picture is blackened; its area is left to the draw.
TEST(WindowPictureTest, ShowingTheWholePictureBlackensOnlyAroundIt) {
  constexpr int kWide = 12, kHigh = 9;
  constexpr uint32_t kOld = 0x00ABCDEF;
  struct Case {
    const char* name;
    SDL_Rect kept;
  } const cases[] = {
      {"pillarbox", {3, 0, 6, kHigh}},  {"letterbox", {0, 2, kWide, 5}}, {"whole", {0, 0, kWide, kHigh}},
      {"inset", {2, 3, 4, 2}},          {"nothing", {0, 0, 0, 0}},       {"beyond", {8, 6, 10, 10}},
  };
  for (const Case& c : cases) {
    uint32_t pixels[kHigh][kWide];
    for (auto& row : pixels)
      for (uint32_t& p : row) p = kOld;
    const host::WindowPicture::Pixels target{reinterpret_cast<uint8_t*>(pixels), kWide * 4, kWide, kHigh,
                                             SDL_PIXELFORMAT_RGB888};
    host::WindowPicture::BlackenAround(target, c.kept);
    for (int y = 0; y < kHigh; ++y)
      for (int x = 0; x < kWide; ++x) {
        const bool kept = x >= c.kept.x && x < c.kept.x + c.kept.w && y >= c.kept.y && y < c.kept.y + c.kept.h;
        ASSERT_EQ(pixels[y][x] & 0xFFFFFF, kept ? kOld : 0u) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(WindowPictureX11Test, ShowsThroughSharedMemoryOneToOneScaledAndWithout) {
  quorvel_test::RunOnVirtualDisplay(CheckPresenting);
}

}  // namespace
