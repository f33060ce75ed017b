#pragma once
// Test controls for GDI.

namespace w32test {
// While on, every CreateDIBSection fails as on a machine out of memory.
void SetDibSectionsFail(bool fail);
// How often GdiFlush has been called: a back buffer is flushed each time it
// is locked for drawing.
long GdiFlushCount();
}  // namespace w32test
