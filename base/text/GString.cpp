/*
 * Keeps the text and its terminator in one character array, and a null Data() marks a string
 * without a buffer. Texts enter through SetBytes with StrLen + 1, so the terminator is copied
 * along.
 */
#include "base/text/GString.h"

#include "base/text/TextRoutines.h"

GString::GString(const char* text) {
  if (text != nullptr) SetBytes(text, StrLen(text) + 1);
}

GString& GString::Assign(const GString& other) {
  bytes_.Assign(other.bytes_);
  return *this;
}

void GString::SetText(const char* text) {
  if (text != nullptr && *text != '\0' && text != bytes_.Data()) SetBytes(text, StrLen(text) + 1);
}

void GString::SetBytes(const char* source, int n) { bytes_.AssignItems(source, n); }

void GString::AllocExact(int n) { bytes_.SetSize(n); }

void GString::Allocate(int n) {
  AllocExact(n);
  if (bytes_.Data() != nullptr) *bytes_.At(0) = '\0';
}

void GString::Clear() {
  if (bytes_.Data() == nullptr) return;
  bytes_.Clear();
  // Puts the terminator back, so the length is 1 and Data() can still be read as a text.
  bytes_.Append('\0');
}

int GString::Compare(const GString& a, const GString& b) {
  if (a.Data() != nullptr && b.Data() != nullptr) return StrCompare(a.Data(), b.Data());
  uint32_t x = static_cast<uint32_t>(a.Length());
  uint32_t y = static_cast<uint32_t>(b.Length());
  return x < y ? -1 : x > y ? 1 : 0;
}
