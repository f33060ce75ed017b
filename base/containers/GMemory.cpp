/*
 * Wraps malloc and free behind a shared atomic countdown that can make allocations fail on
 * purpose.
 */
#include "base/containers/GMemory.h"

#include <atomic>
#include <cstdlib>

namespace {
// Allocations left before injected failures begin; negative: never fail.
std::atomic<int> g_successesLeft{-1};

bool InjectedFailure() {
  int left = g_successesLeft.load(std::memory_order_relaxed);
  // A failed exchange reloads left, so two threads cannot spend the same success; at 0 the counter
  // stays put.
  while (left > 0 && !g_successesLeft.compare_exchange_weak(left, left - 1)) {
  }
  return left == 0;
}
}  // namespace

void* MemAlloc(size_t bytes) {
  if (InjectedFailure()) return nullptr;
  // malloc(0) may return null, which callers would take for a failure.
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void MemFree(void* block) { std::free(block); }

namespace basetest {
void FailAllocationsAfter(int successes) { g_successesLeft.store(successes < 0 ? -1 : successes); }
}  // namespace basetest
