#pragma once
// Test controls for whole-file replacement: a failure injected at one step,
// to show that the old file survives whatever goes wrong.

#include <string>

namespace w32test {

enum class AtomicWriteStep { kNone, kCreate, kWrite, kSync, kRename };

// Makes every following host::WriteFileAtomic fail at `step` (kNone: no
// failure) until it is called again; given a `folder` (as the written
// path's folder resolves), only the writes of files in that folder, so
// that one folder acts as read-only or full while the others still save.
void FailAtomicWriteAt(AtomicWriteStep step, const std::string& folder = std::string());

}  // namespace w32test
