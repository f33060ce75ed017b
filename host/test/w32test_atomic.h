#pragma once
// Test controls for whole-file replacement: a failure injected at one step,
// to show that the old file survives whatever goes wrong.

namespace w32test {

enum class AtomicWriteStep { kNone, kCreate, kWrite, kSync, kRename };

// Makes every following host::WriteFileAtomic fail at `step` (kNone: no
// failure) until it is called again.
void FailAtomicWriteAt(AtomicWriteStep step);

}  // namespace w32test
