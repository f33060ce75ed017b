#pragma once
// The virtual keys of the keyboard's keys, as the key messages carry them.

namespace host {

// The virtual key of the key with USB usage id `usage` (SDL's scancode),
// the keypad's digits and point as NumLock sets them. A key the layout
// leaves unassigned gets a code of its own that the program knows nothing
// of: it still reaches the window.
int VirtualKeyOfUsage(int usage, bool num_lock);

// Whether the key is one of the keys Windows calls extended (the arrows and
// the block above them, the keypad's divide and enter, the right Ctrl and
// Alt), flagged in the key messages.
bool IsExtendedKey(int usage);

}  // namespace host
