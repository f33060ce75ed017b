// Opens the game's 800x600 window and draws a moving test pattern through the
// main loop: three bands, blue over green over red, with a white square
// sliding across the green band. Closing the window (or SIGTERM) ends it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "graphics/surface/GDibSurface.h"
#include "platform/window/AppMain.h"
#include "platform/window/GAppWindow.h"
#include "platform/core/GRect.h"

namespace {

constexpr int kSquare = 100;
constexpr int kSquareTop = 250;
constexpr int kSquareLeftMost = 100;
constexpr int kSquareTravel = 500;  // the square stays inside x 100..699
constexpr int kPixelsPerSecond = 200;

class DemoWindow : public GAppWindow {
 public:
  DemoWindow() : GAppWindow(&GDibSurface::CreateBackBuffer) {}

  bool OnCreate() override {
    EnableFrameStats(false);
    SetFrameInterval(30);
    DrawFrame();
    return true;
  }

  void OnUpdate(int elapsedMs) override {
    travelled = (travelled + elapsedMs * kPixelsPerSecond / 1000) % (2 * kSquareTravel);
    DrawFrame();
    GRect whole;
    PresentRect(GetClientRect(whole));
  }

 private:
  // Bytes are blue, green, red; rows top first.
  void DrawFrame() {
    GDibSurface* surface = GDibSurface::From(GetBackBuffer());
    if (surface == nullptr || surface->GetBits() == nullptr) return;
    surface->Lock();
    const int x0 = kSquareLeftMost + (travelled < kSquareTravel ? travelled : 2 * kSquareTravel - travelled);
    for (int y = 0; y < height; ++y) {
      uint8_t* row = surface->GetPixels() + static_cast<size_t>(y) * surface->GetPitch();
      const int band = y * 3 / height;  // 0 blue, 1 green, 2 red
      for (int x = 0; x < width; ++x) {
        const bool square = y >= kSquareTop && y < kSquareTop + kSquare && x >= x0 && x < x0 + kSquare;
        for (int c = 0; c < 3; ++c) row[x * 3 + c] = square || c == band ? 255 : 0;
      }
    }
    surface->Unlock();
  }

  int travelled = 0;
};

}  // namespace

GAppWindow* NewMainWindow() { return new (std::nothrow) DemoWindow; }
