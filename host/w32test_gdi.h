#pragma once
// Test controls for GDI.

namespace w32test {
// While on, every CreateDIBSection fails as on a machine out of memory.
void SetDibSectionsFail(bool fail);
}  // namespace w32test
