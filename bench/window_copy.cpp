// The copy of a frame's changed rectangle from the program's 24-bit back
// buffer to its window: widening to the window's 32-bit pixels and showing
// them, as a busy solo frame does for the field (340x440) and as a new
// screen does for the whole 800x600 picture. SDL's dummy video driver stands
// for the window system, whose own copy to the screen comes on top.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "host/draw/RowWidening.h"
#include "host/draw/w32gdi.h"
#include "host/window/w32window.h"
#include "tests/DibSection.h"

namespace {

LRESULT Quiet(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

void CopyToWindow(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Quiet;
  wc.lpszClassName = "Bench";
  RegisterClassExA(&wc);
  HWND hwnd = CreateWindowExA(0, "Bench", "B", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  HDC window_dc = GetDC(hwnd);
  HDC memory = CreateCompatibleDC(window_dc);
  void* bits = nullptr;
  HBITMAP bitmap = quorvel_test::MakeDibSection(memory, 800, 600, &bits);
  if (hwnd == nullptr || bitmap == nullptr) {
    state.SkipWithError("no window");
    return;
  }
  HGDIOBJ previous = SelectObject(memory, bitmap);
  std::mt19937 rng(5);
  auto* bytes = static_cast<uint8_t*>(bits);
  for (int i = 0; i < 800 * 600 * 3; ++i) bytes[i] = static_cast<uint8_t>(rng());
  const int x = (800 - w) / 2, y = (600 - h) / 2;
  for (auto _ : state) {
    BitBlt(window_dc, x, y, w, h, memory, x, y, SRCCOPY);
    GdiFlush();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(hwnd, window_dc);
  DestroyWindow(hwnd);
}

// The widening alone, per build (argument: its index, plain first), of the
// field's rectangle from an 800x600 back buffer into an 800x600 picture.
void WidenRows(benchmark::State& state) {
  const auto builds = host::RowWidenings();
  if (static_cast<size_t>(state.range(0)) >= builds.size()) {
    state.SkipWithError("no such build here");
    return;
  }
  const host::RowWidening& build = builds[state.range(0)];
  state.SetLabel(build.name);
  constexpr int kW = 340, kH = 440;
  std::vector<uint8_t> back(800 * 600 * 3), picture(800 * 600 * 4);
  std::mt19937 rng(5);
  for (uint8_t& b : back) b = static_cast<uint8_t>(rng());
  const int x = (800 - kW) / 2, y = (600 - kH) / 2;
  for (auto _ : state) {
    for (int r = y; r < y + kH; ++r) build.widen(&back[(r * 800 + x) * 3], &picture[(r * 800 + x) * 4], kW);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

BENCHMARK(WidenRows)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

BENCHMARK(CopyToWindow)
    ->ArgNames({"w", "h"})
    ->Args({340, 440})
    ->Args({800, 600})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
