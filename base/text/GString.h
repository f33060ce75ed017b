#pragma once
// GString: an owning narrow text, used for class names and identifiers that
// registries look up by equality. Its length counts the terminator (an empty
// text in a buffer has length 1, a string without a buffer length 0), and its
// buffer is sized exactly: it never grows by doubling, but a buffer that is
// already large enough is reused.

#include <cstdint>

#include "base/containers/GArray.h"

class GString {
 public:
  GString() = default;
  // A copy of the text; null or an allocation failure gives a string
  // without a buffer.
  GString(const char* text);
  GString(const GString& other) { Assign(other); }
  GString& operator=(const GString& other) { return Assign(other); }

  // Copies the other's bytes; a string that shares this one's buffer
  // changes nothing.
  GString& Assign(const GString& other);
  // Takes the text unless it is empty or this string's own buffer.
  void SetText(const char* text);
  // Copies n bytes (normally a text and its terminator).
  void SetBytes(const char* source, int n);
  // A buffer of exactly n bytes with length n, content undefined.
  void AllocExact(int n);
  // AllocExact, then an empty text at the start.
  void Allocate(int n);
  // An empty text; a string without a buffer keeps none.
  void Clear();
  bool IsEmpty() const { return bytes_.Count() <= 1; }

  // The text; "" for a string without a buffer.
  const char* Text() const { return bytes_.Data() != nullptr ? bytes_.Data() : ""; }
  // Bytes in use, counting the terminator.
  int Length() const { return bytes_.Count(); }
  int Capacity() const { return bytes_.Capacity(); }
  const char* Data() const { return bytes_.Data(); }

  // Byte order of the texts when both have buffers; otherwise the lengths
  // decide, so an empty text orders after a string without a buffer.
  static int Compare(const GString& a, const GString& b);
  static int Equals(const GString& a, const GString& b) { return Compare(a, b) == 0 ? 1 : 0; }

 private:
  GArray<char> bytes_;
};
