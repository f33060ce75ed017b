/*
 * Converts between UTF-8 and UTF-16 for the Windows-style calls and repairs narrow text into
 * well-formed UTF-8. UTF-8 input is read through DecodeUtf8, so one function decides what is
 * well-formed. The two Windows calls build the whole result first and leave measuring or copying
 * it to Deliver. They turn malformed input into U+FFFD, while ValidUtf8 keeps each stray byte as a
 * letter. ValidUtf8Source has to step through the text exactly as ValidUtf8 does, or its offsets
 * would no longer match that function's result.
 */
#include "host/core/w32codepage.h"

#include <string>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Lies above 0x10FFFF, so no decoded character can equal it.
constexpr char32_t kMalformed = 0xFFFFFFFF;

bool SupportedCodePage(UINT code_page, const char* function) {
  if (code_page == CP_ACP || code_page == CP_UTF8) return true;
  HostUnsupported(function, "code page");
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// Decodes one UTF-8 sequence starting at text[i], advancing i past it;
// kMalformed when the bytes there are no well-formed sequence.
char32_t DecodeUtf8(const unsigned char* text, size_t length, size_t& i) {
  unsigned char lead = text[i++];
  if (lead < 0x80) return lead;
  // C2-DF announce one continuation byte, E0-EF two and F0-F4 three. A lead of 80-C1 or F5-FF
  // begins no well-formed sequence and is consumed alone.
  int extra = lead >= 0xF5 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (extra < 0) return kMalformed;
  // The mask keeps the lead's payload bits. For C3 A9, extra is 1, the mask 0x1F and cp 3; the
  // loop then makes (3 << 6) | 0x29 = 0xE9.
  char32_t cp = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed, so a caller that carries on from i reads it
    // as a new start: C3 41 gives kMalformed, then 'A'.
    if (i >= length || (text[i] & 0xC0) != 0x80) return kMalformed;
    cp = (cp << 6) | (text[i++] & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values past U+10FFFF. E0 80 80 decodes to 0, below the
  // 0x800 that two continuation bytes must reach.
  if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kMalformed;
  return cp;
}

// The letter a byte stands for in Windows-1252: Latin-1's, except that
// 0x80-0x9F hold typographic signs and letters there instead of control
// characters. The five bytes that Windows-1252 leaves undefined keep their
// control characters, as Windows itself reads them.
char32_t Windows1252Letter(unsigned char byte) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
  };
  return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : byte;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // The 20 bits left are split in halves of ten: U+1F600 leaves 0xF600, which gives 0xD83D and
    // 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Copies the converted units into the caller's buffer with the usual
// "capacity 0 asks for the size" convention.
template <typename Unit, typename Text>
int Deliver(const Text& converted, Unit* out, int capacity) {
  int needed = static_cast<int>(converted.size());
  if (capacity == 0) return needed;
  // A result that does not fit is not cut: nothing is written at all.
  if (needed > capacity || out == nullptr) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (int i = 0; i < needed; ++i) out[i] = static_cast<Unit>(converted[i]);
  return needed;
}

}  // namespace

UINT GetACP() { return CP_UTF8; }

int MultiByteToWideChar(UINT code_page, DWORD, LPCSTR text, int count, LPWSTR out, int capacity) {
  if (!SupportedCodePage(code_page, "MultiByteToWideChar")) return 0;
  if (text == nullptr || capacity < 0 || count == 0 || count < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Counting the terminator converts it too, so the result ends in a zero. With an explicit count
  // none is added, and the caller must allow for that.
  size_t length = count == -1 ? std::char_traits<char>::length(text) + 1 : static_cast<size_t>(count);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::u16string converted;
  converted.reserve(length);
  for (size_t i = 0; i < length;) {
    const char32_t cp = DecodeUtf8(bytes, length, i);
    AppendUtf16(converted, cp == kMalformed ? kReplacement : cp);
  }
  return Deliver(converted, out, capacity);
}

int WideCharToMultiByte(UINT code_page, DWORD, LPCWSTR text, int count, LPSTR out, int capacity,
                        LPCSTR default_char, BOOL* used_default) {
  if (!SupportedCodePage(code_page, "WideCharToMultiByte")) return 0;
  if (default_char != nullptr || used_default != nullptr) {
    HostUnsupported("WideCharToMultiByte", "default character");
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (text == nullptr || capacity < 0 || count == 0 || count < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t length = count == -1 ? std::char_traits<char16_t>::length(text) + 1 : static_cast<size_t>(count);
  std::string converted;
  converted.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair, and ++i consumes its low half: D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = U+1F600.
      AppendUtf8(converted, 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(converted, kReplacement);
    } else {
      AppendUtf8(converted, unit);
    }
  }
  return Deliver(converted, out, capacity);
}

namespace host {

std::string ValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::string valid;
  valid.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    if (DecodeUtf8(bytes, text.size(), i) != kMalformed) {
      valid.append(text.substr(start, i - start));
    } else {
      AppendUtf8(valid, Windows1252Letter(bytes[start]));
      // Goes back to just after the first byte, as decoding may have consumed more. In E2 82 41
      // the bytes E2 and 82 thus each become a letter of their own and 'A' stays.
      i = start + 1;
    }
  }
  return valid;
}

size_t ValidUtf8Source(std::string_view text, size_t valid_offset) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t produced = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    size_t length = 0;
    if (DecodeUtf8(bytes, text.size(), i) != kMalformed) {
      length = i - start;
    } else {
      std::string letter;
      AppendUtf8(letter, Windows1252Letter(bytes[start]));
      length = letter.size();
      i = start + 1;
    }
    // For the bytes E9 62 the repaired text is C3 A9 62: offsets 0 and 1 both lead back to 0,
    // offset 2 to 1, and offset 3 to the length, 2.
    if (produced + length > valid_offset) return start;
    produced += length;
  }
  return text.size();
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string utf8;
  utf8.reserve(latin1.size());
  // Through unsigned char, because a signed char would turn 0xE9 into a huge code point instead of
  // U+00E9.
  for (const char c : latin1) AppendUtf8(utf8, static_cast<unsigned char>(c));
  return utf8;
}

}  // namespace host
