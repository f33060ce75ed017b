#pragma once
// A list of fixed capacity, given when it is made; it never grows. The base
// of the dirty-rectangle list and the sprite list.

#include <cstdint>
#include <new>

template <class T>
class GFixedList {
 public:
  GFixedList(const GFixedList&) = delete;
  GFixedList& operator=(const GFixedList&) = delete;
  ~GFixedList() { delete[] data; }

  // Stores the item at the end and returns its index; -1 when full.
  int Push(const T& item) {
    if (count >= capacity) return -1;
    data[count] = item;
    return count++;
  }
  // No bounds check: the index must be below Count().
  T* At(int index) { return &data[index]; }
  const T* At(int index) const { return &data[index]; }
  int Count() const { return count; }
  int Capacity() const { return capacity; }
  void Clear() { count = 0; }

 protected:
  GFixedList() = default;
  // False when the array cannot be allocated; the list then stays empty
  // with capacity 0.
  bool Allocate(int16_t size) {
    data = new (std::nothrow) T[size > 0 ? size : 0]();
    if (data == nullptr) return false;
    capacity = size > 0 ? size : 0;
    return true;
  }
  // Makes a list of the derived type, or null when out of memory.
  template <class List>
  static List* Make(int16_t size) {
    auto* list = new (std::nothrow) List;
    if (list != nullptr && !list->Allocate(size)) {
      delete list;
      return nullptr;
    }
    return list;
  }

  T* data = nullptr;
  int16_t count = 0;
  int16_t capacity = 0;
};
