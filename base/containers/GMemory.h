#pragma once
// Raw memory for the containers and strings of this library. Allocation
// failure is a result here, never an exception: callers test for null and
// keep their previous state.

#include <cstddef>

// Returns an uninitialised block of `bytes` bytes, or null.
void* MemAlloc(size_t bytes);
// Releases a block from MemAlloc; null is ignored.
void MemFree(void* block);

namespace basetest {
// Test control: lets the next `successes` allocations succeed and fails every
// one after them until called again; a negative value turns failures off.
void FailAllocationsAfter(int successes);
}  // namespace basetest
