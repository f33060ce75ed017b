#pragma once
// A byte buffer shared by the images made over it. The block never copies:
// whoever holds a reference may read and write the bytes.

#include <cstddef>
#include <cstdint>

class GMemBlock {
 public:
  // With a buffer: wraps it and never frees it. Without: allocates `size`
  // zeroed bytes and owns them. Null when the allocation fails. The count starts at
  // 0; the first holder takes its reference with AddRef.
  static GMemBlock* Create(size_t size, void* buffer);

  void AddRef() { ++count; }
  // Drops one reference; true when none is left (also when none was held),
  // and the caller then destroys the block.
  bool Release() { return --count <= 0; }
  uint8_t* GetData() const { return data; }
  // Frees the bytes when owned; the block then holds nothing.
  void Free();
  void Destroy() { delete this; }
  int16_t Count() const { return count; }
  bool IsOwned() const { return owned != 0; }

 private:
  GMemBlock() = default;
  ~GMemBlock() { Free(); }
  GMemBlock(const GMemBlock&) = delete;
  GMemBlock& operator=(const GMemBlock&) = delete;

  uint8_t* data = nullptr;
  int16_t count = 0;
  uint8_t owned = 0;
};
