/*
 * Creates and frees byte buffers, remembering whether the bytes are its own to free.
 */
#include "graphics/surface/GMemBlock.h"

#include <cstdlib>
#include <new>

GMemBlock* GMemBlock::Create(size_t size, void* buffer) {
  auto* block = new (std::nothrow) GMemBlock;
  if (block == nullptr) return nullptr;
  if (buffer != nullptr) {
    block->data = static_cast<uint8_t*>(buffer);
    return block;
  }
  // calloc may return null for zero bytes, which would look like a failed allocation.
  block->data = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
  if (block->data == nullptr) {
    delete block;
    return nullptr;
  }
  block->owned = 1;
  return block;
}

void GMemBlock::Free() {
  if (owned) std::free(data);
  data = nullptr;
  owned = 0;
}
