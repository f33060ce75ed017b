#pragma once
// Where a window's client picture stands in the window system's window: the
// largest rectangle of the picture's aspect that fits, centred, the rest of
// the window black. A window of the picture's own size shows it 1:1; a full
// screen or a window the user made larger shows it scaled.

#include "host/core/w32base.h"

namespace host {

struct Viewport {
  int x = 0, y = 0;                // the picture's top-left corner, window pixels
  int width = 0, height = 0;       // the picture's size on the window
  int client_w = 0, client_h = 0;  // the picture's own size

  // The fitted picture for a window of window_w x window_h. An empty window
  // or picture gives an empty viewport (nothing is shown).
  static Viewport Fit(int window_w, int window_h, int client_w, int client_h);

  bool Scaled() const { return width != client_w || height != client_h; }
  bool Empty() const { return width <= 0 || height <= 0 || client_w <= 0 || client_h <= 0; }

  // The client pixel a window pixel shows (its centre decides); outside the
  // picture the result lies outside the client area.
  POINT ToClient(int window_x, int window_y) const;
  // The window pixel in the middle of a client pixel's scaled block.
  POINT ToWindow(int client_x, int client_y) const;
  // The window pixels (exclusive edges) whose colour depends on the client
  // rectangle, relative to the picture's corner and kept inside the picture.
  RECT Affected(const RECT& client_rect) const;
  // The window pixels (exclusive edges) that lie wholly inside the client
  // rectangle, in window coordinates.
  RECT Inside(const RECT& client_rect) const;
};

}  // namespace host
