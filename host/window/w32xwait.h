#pragma once
// The main thread's wait for input on X11, in place of SDL's. SDL reads the
// connection for every pump (two reads, mostly finding nothing) and pumps
// several times in each wait: some 800 reads a second at the program's
// frame rate while it idles. Here SDL pumps the connection only when it may
// have something: after a wait that something ended, when events were
// already read into Xlib's queue (a reply read brings them along), and for
// what SDL does over time: 210 ms after a pump that read something (SDL
// settles a focus change 200 ms after it came), else at least every second.
// Input that comes during a wait that ends with the next frame is read when
// the wait ends, in one pump.

#include <SDL.h>

namespace host {

// Whether the next pump should read the window system; always true off X11
// and when `window` (any SDL window of the program, null: none) is not an X
// window.
bool PumpDue(SDL_Window* window);
// Pumps SDL's events; `window` as for PumpDue. SDL answers some events it
// takes by asking the server and uses the answer unchecked, which a broken
// connection leaves empty: so whatever came is read first, and a broken
// connection met then ends the program in order (XDisplayClose.h), its
// events dropped; one that breaks while SDL pumps ends the process at once.
void PumpSdlEvents(SDL_Window* window);
// The window system was just pumped.
void NotePumped();
// Main thread: waits up to `milliseconds` for the X connection to have data,
// SDL's queue an event, or WakeInputWait; a wait of at most 40 ms (one that
// lasts until the next frame) ends for the X connection only when its time
// is up. False off X11: the caller waits through SDL instead.
bool WaitForX11Input(SDL_Window* window, int milliseconds);
// Ends the main thread's wait; any thread.
void WakeInputWait();

}  // namespace host
