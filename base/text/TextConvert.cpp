/*
 * Converts in two passes: the first call asks for the size, the second fills a buffer of just that
 * size.
 */
#include "base/text/TextConvert.h"

#include <new>

#include "host/core/w32codepage.h"

std::unique_ptr<char16_t[]> AnsiToWide(const char* text) {
  if (text == nullptr) return nullptr;
  // The length -1 marks a zero-terminated source, so the size returned already includes the
  // terminator.
  int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (needed <= 0) return nullptr;
  std::unique_ptr<char16_t[]> wide(new (std::nothrow) char16_t[needed]);
  if (wide == nullptr || MultiByteToWideChar(CP_ACP, 0, text, -1, wide.get(), needed) != needed)
    return nullptr;
  return wide;
}

std::unique_ptr<char[]> WideToAnsi(const char16_t* text) {
  if (text == nullptr) return nullptr;
  int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return nullptr;
  std::unique_ptr<char[]> ansi(new (std::nothrow) char[needed]);
  // A count other than the one measured is treated as failure, and the buffer is released.
  if (ansi == nullptr ||
      WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.get(), needed, nullptr, nullptr) != needed) {
    return nullptr;
  }
  return ansi;
}
