#include <gtest/gtest.h>

#include <string>

#include "host/core/w32codepage.h"

namespace {

std::u16string ToWide(const std::string& text) {
  int needed = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::u16string out(static_cast<size_t>(needed), u'\0');
  EXPECT_EQ(needed, MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), needed));
  out.pop_back();
  return out;
}

std::string ToNarrow(const std::u16string& text) {
  int needed = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(needed), '\0');
  EXPECT_EQ(needed, WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), needed, nullptr, nullptr));
  out.pop_back();
  return out;
}

TEST(CodePage, AnsiIsUtf8AndRoundTrips) {
  EXPECT_EQ(GetACP(), CP_UTF8);
  struct Case {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"a\x7F", u"a\x7F"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToWide(c.utf8), c.utf16);
    EXPECT_EQ(ToNarrow(c.utf16), c.utf8);
  }
}

TEST(CodePage, MalformedInputBecomesReplacementCharacters) {
  EXPECT_EQ(ToWide("\xC3"), u"\uFFFD");            // cut sequence
  EXPECT_EQ(ToWide("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong form
  EXPECT_EQ(ToWide("\xED\xA0\x80"), u"\uFFFD");    // encoded surrogate
  EXPECT_EQ(ToWide("\xF5\x80\x80"), u"\uFFFD\uFFFD\uFFFD");  // no lead byte: past U+10FFFF
  EXPECT_EQ(ToNarrow(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(CodePage, ValidUtf8KeepsSequencesAndTakesEveryOtherByteAsItsLatin1Letter) {
  const char kWellFormed[] = "a\0\x7F \xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD\xF0\x9F\x98\x80";
  const std::string wellFormed(kWellFormed, sizeof kWellFormed - 1);
  EXPECT_EQ(host::ValidUtf8(wellFormed), wellFormed);
  struct Case {
    const char* what;
    std::string text;
    std::string valid;
  } cases[] = {
      {"lone lead byte", "Zo\xEB\"/>", "Zo\xC3\xAB\"/>"},
      {"cut sequence", "\xE2\x82", "\xC3\xA2\xC2\x82"},
      {"overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"encoded surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
      {"no lead byte", "\xF5\x80\x80x", "\xC3\xB5\xC2\x80\xC2\x80x"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::ValidUtf8(c.text), c.valid) << c.what;
}

TEST(CodePage, TooSmallBufferFailsWithoutWritingPastIt) {
  char16_t out[3] = {u'x', u'x', u'x'};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", -1, out, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(out[2], u'x');
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", 2, out, 3), 2);  // no terminator asked for
}

}  // namespace
