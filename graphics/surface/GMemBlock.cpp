#include "graphics/surface/GMemBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

GMemBlock* GMemBlock::Create(size_t size, void* buffer) {
  auto* block = new (std::nothrow) GMemBlock;
  if (block == nullptr) return nullptr;
  if (buffer != nullptr) {
    block->data = static_cast<uint8_t*>(buffer);
    return block;
  }
  block->data = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
  if (block->data == nullptr) {
    delete block;
    return nullptr;
  }
  block->owned = 1;
  return block;
}

GMemBlock* GMemBlock::CreateFilled(size_t size, size_t filled) {
  if (size == 0) size = 1;
  filled = std::min(filled, size);
  auto* block = new (std::nothrow) GMemBlock;
  if (block == nullptr) return nullptr;
  block->data = static_cast<uint8_t*>(std::malloc(size));
  if (block->data == nullptr) {
    delete block;
    return nullptr;
  }
  std::memset(block->data + filled, 0, size - filled);
  block->owned = 1;
  return block;
}

void GMemBlock::Free() {
  if (owned) std::free(data);
  data = nullptr;
  owned = 0;
}
