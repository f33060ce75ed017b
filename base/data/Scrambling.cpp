/*
 * Both routines check their pointers, then share one XOR loop.
 */
#include "base/data/Scrambling.h"

namespace {

void Xor(const uint8_t* from, uint8_t* to, size_t n, uint8_t key) {
  // The cast keeps the sum's low byte: key 250 at i = 6 gives 0. Each step touches one index only,
  // so both pointers may be equal.
  for (size_t i = 0; i < n; ++i) to[i] = from[i] ^ static_cast<uint8_t>(key + i);
}

}  // namespace

int UnscrambleBytes(void* source, void* destination, size_t n, uint8_t key) {
  if (source == nullptr) return 0;
  Xor(static_cast<const uint8_t*>(source), static_cast<uint8_t*>(destination ? destination : source), n, key);
  return 1;
}

int UnscrambleCopy(const void* source, void* destination, size_t n, uint8_t key) {
  if (source == nullptr || destination == nullptr) return 0;
  Xor(static_cast<const uint8_t*>(source), static_cast<uint8_t*>(destination), n, key);
  return 1;
}
