#include <gtest/gtest.h>

#include <iterator>
#include <set>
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
  EXPECT_EQ(ToWide("\xC3"), u"\uFFFD");                      // cut sequence
  EXPECT_EQ(ToWide("\xC0\xAF"), u"\uFFFD\uFFFD");            // overlong form
  EXPECT_EQ(ToWide("\xED\xA0\x80"), u"\uFFFD");              // encoded surrogate
  EXPECT_EQ(ToWide("\xF5\x80\x80"), u"\uFFFD\uFFFD\uFFFD");  // no lead byte: past U+10FFFF
  EXPECT_EQ(ToNarrow(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(CodePage, ValidUtf8KeepsSequencesAndTakesEveryOtherByteAsItsLetter) {
  const char kWellFormed[] = "a\0\x7F \xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD\xF0\x9F\x98\x80";
  const std::string wellFormed(kWellFormed, sizeof kWellFormed - 1);
  EXPECT_EQ(host::ValidUtf8(wellFormed), wellFormed);
  struct Case {
    const char* what;
    std::string text;
    std::string valid;
  } cases[] = {
      {"lone lead byte", "Zo\xEB\"/>", "Zo\xC3\xAB\"/>"},
      {"cut sequence", "\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},
      {"overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"encoded surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
      {"no lead byte", "\xF5\x80\x80x", "\xC3\xB5\xE2\x82\xAC\xE2\x82\xACx"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::ValidUtf8(c.text), c.valid) << c.what;
}

// X's STRING type is Latin-1: 0x80-0x9F are control characters there, not
// the Windows-1252 signs a stray byte in a file stands for.
TEST(CodePage, Latin1ToUtf8TakesEachByteAsTheCodePointOfItsValue) {
  EXPECT_EQ(ToWide(host::Latin1ToUtf8("Caf\xE9 \x80\x92\xFF")), u"Caf\u00E9 \u0080\u0092\u00FF");
  std::string all;
  for (int byte = 1; byte <= 0xFF; ++byte) all += static_cast<char>(byte);
  const std::u16string letters = ToWide(host::Latin1ToUtf8(all));
  ASSERT_EQ(letters.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(letters[i], char16_t(i + 1)) << i;
}

// A stray byte is most likely a letter a Windows program wrote: it is read
// as its Windows-1252 letter, whose bytes 0x80-0x9F hold signs and letters
// where Latin-1 has control characters; the five bytes Windows-1252 leaves
// undefined stay the control characters of their values, as on Windows.
TEST(CodePage, ValidUtf8ReadsAStrayByteAsItsWindows1252Letter) {
  struct Case {
    const char* what;
    std::string text;
    std::u16string letters;
  } cases[] = {
      {"euro sign", "\x80", u"\u20AC"},
      {"low quotation mark", "\x82", u"\u201A"},
      {"florin", "\x83", u"\u0192"},
      {"modifier circumflex", "\x88", u"\u02C6"},
      {"S caron", "\x8A", u"\u0160"},
      {"Z caron", "\x8E", u"\u017D"},
      {"single quotation marks", "O\x92Neill \x91no\x92", u"O\u2019Neill \u2018no\u2019"},
      {"en and em dash", "\x96\x97", u"\u2013\u2014"},
      {"small tilde", "\x98", u"\u02DC"},
      {"trade mark", "\x99", u"\u2122"},
      {"z caron", "\x9E", u"\u017E"},
      {"Y diaeresis", "\x9F", u"\u0178"},
      {"undefined bytes", "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
      {"Latin-1 letters", "\xA0\xE9\xFF", u"\u00A0\u00E9\u00FF"},
      {"among UTF-8",
       "Caf\xC3\xA9 \x93\x80"
       "5\x94 \xE2\x82\xAC\x80\xF0\x9F\x98\x80\x85",
       u"Caf\u00E9 \u201C\u20AC"
       "5\u201D \u20AC\u20AC\U0001F600\u2026"},
  };
  for (const Case& c : cases) {
    const std::string valid = host::ValidUtf8(c.text);
    EXPECT_EQ(ToWide(valid), c.letters) << c.what;
    EXPECT_EQ(valid, ToNarrow(c.letters)) << c.what;
  }
  // Each of the 128 bytes above ASCII alone gives a letter of its own.
  std::set<std::string> letters;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string valid = host::ValidUtf8(std::string(1, static_cast<char>(byte)));
    EXPECT_EQ(host::ValidUtf8(valid), valid) << byte;
    EXPECT_EQ(ToWide(valid).size(), 1u) << byte;
    letters.insert(valid);
  }
  EXPECT_EQ(letters.size(), 128u);
}

// Every byte ValidUtf8 gives comes from the sequence or stray byte of the
// text whose form holds it: a position in the result maps back to where that
// piece starts, whatever lies before it.
TEST(CodePage, ValidUtf8SourceFindsTheByteAPositionCameFrom) {
  const std::string text = "a\xE9" "b\xC3\xA9" "c\x80";  // a, stray é, b, é, c, stray euro sign
  const std::string valid = host::ValidUtf8(text);
  ASSERT_EQ(valid, "a\xC3\xA9" "b\xC3\xA9" "c\xE2\x82\xAC");
  const size_t from[] = {0, 1, 1, 2, 3, 3, 5, 6, 6, 6};
  ASSERT_EQ(std::size(from), valid.size());
  for (size_t at = 0; at < valid.size(); ++at) EXPECT_EQ(host::ValidUtf8Source(text, at), from[at]) << at;
  EXPECT_EQ(host::ValidUtf8Source(text, valid.size()), text.size());
  EXPECT_EQ(host::ValidUtf8Source(text, valid.size() + 5), text.size());
  EXPECT_EQ(host::ValidUtf8Source("", 0), 0u);
}

TEST(CodePage, TooSmallBufferFailsWithoutWritingPastIt) {
  char16_t out[3] = {u'x', u'x', u'x'};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", -1, out, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(out[2], u'x');
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", 2, out, 3), 2);  // no terminator asked for
}

}  // namespace
