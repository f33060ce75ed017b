#pragma once
// GArray: the program's growable array. Every slot of the buffer, live or
// not, holds a constructed element: a buffer is built whole when allocated
// and destroyed whole when released, and elements move by assignment. Plain
// element types therefore start uninitialised, and a slot past the count
// keeps whatever it last held.
//
// Nothing here throws or checks bounds: At() trusts its caller, and a failed
// allocation leaves the array as it was (growth drops the item).

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "base/containers/GMemory.h"

template <typename T>
class GArray {
 public:
  GArray() = default;
  explicit GArray(int n) { SetSize(n); }
  GArray(const GArray& other) { Assign(other); }
  GArray(GArray&& other) noexcept { TakeFrom(other); }
  ~GArray() { Free(); }

  GArray& operator=(const GArray& other) { return Assign(other); }
  GArray& operator=(GArray&& other) noexcept {
    if (&other != this) {
      Free();
      TakeFrom(other);
    }
    return *this;
  }

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  T* Data() { return data_; }
  const T* Data() const { return data_; }
  T* At(int index) { return data_ + index; }
  const T* At(int index) const { return data_ + index; }

  // Releases the buffer, destroying every slot; the pointees of a pointer
  // array are not touched.
  void Free() {
    Release(data_, capacity_);
    data_ = nullptr;
    count_ = capacity_ = 0;
  }

  // An exact buffer of n slots with count n; n of 0 or less frees. Nothing
  // happens when count and capacity already equal n.
  void SetSize(int n) {
    if (n == count_ && n == capacity_) return;
    Free();
    if (n <= 0) return;
    data_ = Build(n);
    if (data_ != nullptr) count_ = capacity_ = n;
  }

  // Copies the other's elements, reusing this buffer when it is large enough.
  GArray& Assign(const GArray& other) {
    if (other.data_ == nullptr) {
      Free();
    } else if (other.data_ != data_) {
      AssignItems(other.data_, other.count_);
    }
    return *this;
  }

  // Copies n items into slots 0..n-1. When the buffer is too small it is
  // replaced by one of exactly n slots; if that cannot be had the array ends
  // up without a buffer.
  void AssignItems(const T* items, int n) {
    if (n < 0) n = 0;
    if (capacity_ >= n) {
      std::copy(items, items + n, data_);
      count_ = n;
      return;
    }
    T* fresh = Build(n);
    if (fresh != nullptr) std::copy(items, items + n, fresh);
    Free();
    if (fresh == nullptr) return;
    data_ = fresh;
    count_ = capacity_ = n;
  }

  // Count 0; the buffer and its slots stay.
  void Clear() { count_ = 0; }

  // Appends a copy of the item, doubling the capacity when full (256 slots
  // the first time); returns the new count. When the array cannot grow the
  // item is dropped.
  int Append(const T& item) {
    if (count_ == capacity_) {
      T copy(item);  // the item may live in the buffer about to be replaced
      if (!Grow()) return count_;
      data_[count_] = std::move(copy);
    } else {
      data_[count_] = item;
    }
    return ++count_;
  }
  int Add(const T& item) { return Append(item); }

  // Inserts before `index`; an index at or past the count appends.
  void InsertAt(const T& item, int index) {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(count_)) {
      Append(item);
      return;
    }
    T copy(item);
    if (count_ == capacity_ && !Grow()) return;
    std::move_backward(data_ + index, data_ + count_, data_ + count_ + 1);
    data_[index] = std::move(copy);
    ++count_;
  }

  // Removes n elements at index by assigning the later ones down; a range
  // that runs past the end cuts the array at index. The slots left over past
  // the new count keep their old contents.
  void RemoveRange(int index, int n) {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(count_) || n <= 0) return;
    if (int64_t{index} + n >= count_) {
      count_ = index;
      return;
    }
    std::copy(data_ + index + n, data_ + count_, data_ + index);
    count_ -= n;
  }
  void Remove(int index, int n) { RemoveRange(index, n); }

  // Removes the last element and returns its slot, which stays readable until
  // the slot is reused. On an empty array returns a default (zeroed) element
  // that belongs to no array, so a caller never reads a stale or missing slot.
  T* Pop() {
    if (count_ == 0) {
      static T empty{};
      empty = T{};
      return &empty;
    }
    return data_ + --count_;
  }

  // Index of the first element in first..last equal to the item, or -1; a
  // last index at or past the count means the last element.
  int IndexOf(const T& item, int first, int last) const {
    if (static_cast<uint32_t>(last) >= static_cast<uint32_t>(count_)) last = count_ - 1;
    if (first < 0) first = 0;
    for (int i = first; i <= last; ++i) {
      if (data_[i] == item) return i;
    }
    return -1;
  }
  int Find(const T& item) const { return IndexOf(item, 0, count_ - 1); }

  // A buffer of exactly n slots (256 when n is 0) holding the first
  // min(count, n) elements, so it may shrink the array. Returns false, with
  // the array unchanged, when the buffer cannot be had.
  bool SetCapacity(int n) {
    if (n == 0) n = 256;
    if (n < 0) return false;
    T* fresh = Build(n);
    if (fresh == nullptr) return false;
    int kept = std::min(count_, n);
    std::move(data_, data_ + kept, fresh);
    Release(data_, capacity_);
    data_ = fresh;
    count_ = kept;
    capacity_ = n;
    return true;
  }
  bool Reserve(int n) { return SetCapacity(n); }

  // Sorts the whole array; `before(a, b)` takes the addresses of two elements
  // and answers nonzero when a must come before b. Not stable.
  template <typename Before>
  void Sort(Before before) {
    if (count_ > 0) QuickSort(0, count_ - 1, before);
  }

  // Quicksort of first..last with the last element as pivot. Terminates for
  // any answers of `before`, also inconsistent ones; the recursion goes into
  // the smaller part only, so its depth stays logarithmic.
  template <typename Before>
  void QuickSort(int first, int last, Before before) {
    while (first < last) {
      int i = Partition(first, last, before);
      if (i - first < last - i) {
        if (first < i) QuickSort(first, i - 1, before);
        first = i + 1;
      } else {
        if (i < last) QuickSort(i + 1, last, before);
        last = i - 1;
      }
    }
  }

 private:
  template <typename Before>
  int Partition(int first, int last, Before before) {
    T pivot = data_[last];
    int i = first - 1;
    int j = last;
    for (;;) {
      do {
        ++i;
      } while (i != last && before(&data_[i], &pivot));
      do {
        --j;
      } while (j > first && before(&pivot, &data_[j]));
      if (i >= j) break;
      std::swap(data_[i], data_[j]);
    }
    std::swap(data_[i], data_[last]);
    return i;
  }

  bool Grow() { return capacity_ <= INT32_MAX / 2 && SetCapacity(capacity_ * 2); }

  // A buffer of n default-constructed slots, or null.
  static T* Build(int n) {
    void* block = MemAlloc(sizeof(T) * static_cast<size_t>(n));
    if (block == nullptr) return nullptr;
    T* slots = static_cast<T*>(block);
    for (int i = 0; i < n; ++i) new (slots + i) T;
    return slots;
  }

  static void Release(T* slots, int n) {
    if (slots == nullptr) return;
    for (int i = 0; i < n; ++i) slots[i].~T();
    MemFree(slots);
  }

  void TakeFrom(GArray& other) {
    data_ = std::exchange(other.data_, nullptr);
    count_ = std::exchange(other.count_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }

  T* data_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};
