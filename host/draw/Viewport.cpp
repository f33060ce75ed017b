#include "host/draw/Viewport.h"

#include <algorithm>
#include <cstdint>

namespace host {

namespace {

// Floor and ceiling of a / b for b > 0, whatever a's sign.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

}  // namespace

Viewport Viewport::Fit(int window_w, int window_h, int client_w, int client_h) {
  Viewport v;
  v.client_w = client_w;
  v.client_h = client_h;
  if (window_w <= 0 || window_h <= 0 || client_w <= 0 || client_h <= 0) return v;
  // The picture's width fills the window when the window is relatively
  // taller than the picture, else its height does; the other side follows
  // the aspect, rounded to the nearest pixel.
  if (int64_t{window_w} * client_h <= int64_t{window_h} * client_w) {
    v.width = window_w;
    v.height = static_cast<int>((int64_t{window_w} * client_h * 2 + client_w) / (2 * int64_t{client_w}));
  } else {
    v.height = window_h;
    v.width = static_cast<int>((int64_t{window_h} * client_w * 2 + client_h) / (2 * int64_t{client_h}));
  }
  v.width = std::clamp(v.width, 1, window_w);
  v.height = std::clamp(v.height, 1, window_h);
  v.x = (window_w - v.width) / 2;
  v.y = (window_h - v.height) / 2;
  return v;
}

POINT Viewport::ToClient(int window_x, int window_y) const {
  if (Empty()) return POINT{window_x, window_y};
  // Window pixel p covers [p, p + 1); its centre p + 1/2 maps to
  // (p + 1/2) * client / size.
  const int64_t cx = FloorDiv((2 * int64_t{window_x - x} + 1) * client_w, 2 * int64_t{width});
  const int64_t cy = FloorDiv((2 * int64_t{window_y - y} + 1) * client_h, 2 * int64_t{height});
  return POINT{static_cast<LONG>(cx), static_cast<LONG>(cy)};
}

POINT Viewport::ToWindow(int client_x, int client_y) const {
  if (Empty()) return POINT{client_x, client_y};
  const int64_t wx = FloorDiv((2 * int64_t{client_x} + 1) * width, 2 * int64_t{client_w});
  const int64_t wy = FloorDiv((2 * int64_t{client_y} + 1) * height, 2 * int64_t{client_h});
  return POINT{static_cast<LONG>(x + wx), static_cast<LONG>(y + wy)};
}

RECT Viewport::Affected(const RECT& r) const {
  if (Empty()) return RECT{0, 0, 0, 0};
  // Window pixel d covers client [d * client / size, (d + 1) * client / size).
  const auto first = [](int64_t c, int64_t client, int64_t size) { return FloorDiv(c * size, client); };
  const auto end = [](int64_t c, int64_t client, int64_t size) { return CeilDiv(c * size, client); };
  RECT out{
      static_cast<LONG>(first(r.left, client_w, width)), static_cast<LONG>(first(r.top, client_h, height)),
      static_cast<LONG>(end(r.right, client_w, width)), static_cast<LONG>(end(r.bottom, client_h, height))};
  out.left = std::max<LONG>(out.left, 0);
  out.top = std::max<LONG>(out.top, 0);
  out.right = std::min<LONG>(out.right, width);
  out.bottom = std::min<LONG>(out.bottom, height);
  return out;
}

RECT Viewport::Inside(const RECT& r) const {
  if (Empty()) return RECT{0, 0, 0, 0};
  const auto first = [](int64_t c, int64_t client, int64_t size) { return CeilDiv(c * size, client); };
  const auto end = [](int64_t c, int64_t client, int64_t size) { return FloorDiv(c * size, client); };
  return RECT{static_cast<LONG>(x + first(r.left, client_w, width)),
              static_cast<LONG>(y + first(r.top, client_h, height)),
              static_cast<LONG>(x + end(r.right, client_w, width)),
              static_cast<LONG>(y + end(r.bottom, client_h, height))};
}

}  // namespace host
