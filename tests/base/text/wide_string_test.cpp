/*
 * Takes GWideString through conversion, searching, editing, number formatting and parsing,
 * comparing the resulting UTF-16 units with literals. Narrow texts go in and come out as UTF-8,
 * and each unit is encoded by itself, so surrogates are not paired. Many cases sit at the ends of
 * a text, where a search or an edit could run past the terminator, or pass a string to its own
 * method, where the argument changes during the work.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/text/GWideString.h"

namespace {

// Copies the units up to the terminator, so that results compare by value and outlive the string.
std::u16string Units(const GWideString& s) { return std::u16string(s.Wide()); }

// A heap copy of exactly the text and its terminator, so that reading past
// the terminator is caught.
std::unique_ptr<char[]> Exact(const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

std::vector<std::u16string> Pieces(const GArray<GWideString>& array) {
  std::vector<std::u16string> out;
  for (int i = 0; i < array.Count(); ++i) out.push_back(Units(*array.At(i)));
  return out;
}

TEST(GWideString, Utf8IsExactAndRoundTrips) {
  // The units sit at the limits of each encoded length: 0x7F is the last of one byte, 0x80 and
  // 0x7FF bound two bytes, 0x800 and 0xFFFF three.
  struct Case {
    std::u16string units;
    std::string utf8;
  } cases[] = {
      {u"\u00E9", "\xC3\xA9"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\u007F", "\x7F"},
      {u"\u0080\u07FF\u0800\uFFFF", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {std::u16string(1, char16_t(0xD83D)), "\xED\xA0\xBD"},  // a surrogate alone, three bytes
  };
  for (const auto& c : cases) {
    GWideString s(c.units.c_str());
    auto bytes = s.ToUtf8();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes.get()), c.utf8);
    GWideString back;
    // The result counts the bytes read, not the units made: the euro sign gives 3 for one unit.
    EXPECT_EQ(back.FromUtf8(Exact(c.utf8).get()), static_cast<int>(c.utf8.size()));
    EXPECT_EQ(Units(back), c.units);
  }
  EXPECT_EQ(GWideString().ToUtf8(), nullptr);
}

TEST(GWideString, FromUtf8StopsAtTheTerminatorInACutSequence) {
  // In the last case the low four bits of 0xF0 give 0, then 0x1F << 6 and 0x18 make 0x7D8; the
  // 0x80 left over adds no unit.
  struct Case {
    std::string utf8;
    std::u16string units;
  } cases[] = {
      {"a\xE2\x82", u"a"},
      {"a\xE2", u"a"},
      {"\xC3", u""},
      {"ab\xC3", u"ab"},
      {"\xF0\x9F\x98\x80", u"\u07D8"},  // a four-byte lead reads as a three-byte one, the rest is cut
  };
  for (const auto& c : cases) {
    // Starts with a text, to show that even an input giving no units replaces it.
    GWideString s("old");
    EXPECT_EQ(s.FromUtf8(Exact(c.utf8).get()), static_cast<int>(c.utf8.size()));
    EXPECT_EQ(Units(s), c.units);
  }
}

TEST(GWideString, NarrowTextsAreUtf8) {
  GWideString s("caf\xC3\xA9");
  EXPECT_EQ(Units(s), u"caf\u00E9");
  EXPECT_STREQ(s.Narrow(), "caf\xC3\xA9");
  EXPECT_TRUE(s == "caf\xC3\xA9");
  EXPECT_STREQ(GWideString().Narrow(), "");
  EXPECT_FALSE(GWideString("A") == GWideString("a"));
  EXPECT_TRUE(GWideString("A") != "a");
}

TEST(GWideString, NarrowCopyLivesUntilTheStringChanges) {
  GWideString s("abc");
  // The pointer is kept across the calls that only read, which must not rebuild the narrow copy;
  // after the append it has to be fetched again.
  const char* narrow = s.Narrow();
  EXPECT_EQ(s.Length(), 3);
  EXPECT_EQ(s.Find(GWideString("c")), 2);
  EXPECT_TRUE(s == "abc");
  EXPECT_STREQ(narrow, "abc");
  s += 'd';
  EXPECT_STREQ(s.Narrow(), "abcd");
}

TEST(GWideString, ReplaceAllEndsAndReplacesToTheEnd) {
  // In the first case "aaa" becomes "aa", which matches again and ends as "a". A replacement that
  // contains the searched text is not searched again, or turning b into xbx would never end.
  struct Case {
    std::u16string text, from, to, expected;
  } cases[] = {
      {u"aaa", u"aa", u"a", u"a"},      {u"one\r\ntwo\r\n", u"\r\n", u"\\n", u"one\\ntwo\\n"},
      {u"abc", u"b", u"xbx", u"axbxc"}, {u"aXbX", u"X", u"XX", u"aXXbXX"},
      {u"abab", u"ab", u"", u""},       {u"abc", u"", u"z", u"abc"},
      {u"", u"a", u"b", u""},           {u"xyz", u"xyz", u"q", u"q"},
  };
  for (const auto& c : cases) {
    GWideString s(c.text.c_str());
    // The result is -1 whether or not anything was replaced, so it cannot tell a caller about
    // matches.
    EXPECT_EQ(s.ReplaceAll(GWideString(c.from.c_str()), GWideString(c.to.c_str())), -1);
    EXPECT_EQ(Units(s), c.expected);
  }
  GWideString self("ab");
  // The searched text is the string being changed, so its old value has to last until the work is
  // done.
  self.ReplaceAll(self, GWideString("x"));
  EXPECT_EQ(Units(self), u"x");
}

TEST(GWideString, SplitDropsEmptyPieces) {
  // Here "\\n" is two units, a backslash and an n, and only the whole separator cuts. An empty
  // separator gives no pieces at all, not the text as one piece.
  struct Case {
    std::u16string text, separator;
    std::vector<std::u16string> pieces;
  } cases[] = {
      {u"a;;b", u";", {u"a", u"b"}},
      {u"a,b,", u",", {u"a", u"b"}},
      {u"", u",", {}},
      {u";;", u";", {}},
      {u"x\\ny\\n", u"\\n", {u"x", u"y"}},
      {u"ab\\", u"\\n", {u"ab\\"}},  // a partial separator at the end is text
      {u"abc", u"", {}},
  };
  for (const auto& c : cases) {
    GWideString s(c.text.c_str());
    EXPECT_EQ(Pieces(s.Split(GWideString(c.separator.c_str()))), c.pieces);
  }
}

TEST(GWideString, FindSubStringInsertErase) {
  GWideString abcb("abcb");
  EXPECT_EQ(abcb.Find(GWideString(), 0), -1);
  EXPECT_EQ(abcb.Find(GWideString("b"), 2), 3);
  EXPECT_EQ(abcb.Find(GWideString("cb")), 2);
  // The b at the end matches only the start of "bc", and the search must not read on past the
  // terminator.
  EXPECT_EQ(GWideString("ab").Find(GWideString("bc")), -1);
  EXPECT_EQ(abcb.Find(GWideString("b"), 9), -1);

  GWideString abcd("abcd");
  // The arguments are a start and a count: 3 units from index 2 would pass the end of 4, and the
  // result is empty, not shortened.
  EXPECT_TRUE(abcd.SubString(2, 3).IsEmpty());
  EXPECT_EQ(Units(abcd.SubString(1, 3)), u"bcd");
  EXPECT_TRUE(abcd.SubString(-1, 2).IsEmpty());
  EXPECT_TRUE(abcd.SubString(1, -1).IsEmpty());

  // A position equal to the length is refused, so Insert cannot append.
  abcd.Insert(GWideString("xy"), 4);
  EXPECT_EQ(Units(abcd), u"abcd");
  abcd.Insert(GWideString("xy"), 1);
  EXPECT_EQ(Units(abcd), u"axybcd");
  abcd.Insert(abcd, 0);
  EXPECT_EQ(Units(abcd), u"axybcdaxybcd");
  // Unlike SubString, Erase cuts a count that is too large down to what is left.
  abcd.Erase(3, 100);
  EXPECT_EQ(Units(abcd), u"axy");
  abcd.Erase(3, 1);
  EXPECT_EQ(Units(abcd), u"axy");
}

TEST(GWideString, AppendingFormsAndNumbers) {
  GWideString s;
  s += 'a';
  // A zero character adds nothing; stored, it would hide all that is appended after it.
  s += '\0';
  s += u'\u00E9';
  s += "\xE2\x82\xAC";
  s.Append(u"!");
  s.Append(s);
  EXPECT_EQ(Units(s), u"a\u00E9\u20AC!a\u00E9\u20AC!");
  s = "x";
  EXPECT_EQ(Units(s + "y" + GWideString(u"z")), u"xyz");
  s = u'q';
  EXPECT_EQ(Units(s), u"q");

  // Radix 10 shows a sign, while -1 in radix 16 appears as its unsigned 32-bit pattern.
  struct Case {
    int value, radix;
    std::u16string text;
  } numbers[] = {{0, 10, u"0"},         {-45, 10, u"-45"},     {INT_MIN, 10, u"-2147483648"},
                 {-1, 16, u"ffffffff"}, {255, 2, u"11111111"}, {35, 36, u"z"}};
  for (const auto& c : numbers) EXPECT_EQ(Units(GWideString(c.value, c.radix)), c.text);
  char16_t buffer[12];
  IntToWide(buffer, -2147483647);
  EXPECT_EQ(std::u16string(buffer), u"-2147483647");
}

TEST(GWideString, ToIntReadsLikeTheLibraryConversion) {
  // Blanks are skipped, and values out of range stop at the int32_t limits instead of wrapping.
  // Radix 0 takes the base from the prefix, so "017" is octal: 8 + 7 = 15.
  struct Case {
    std::u16string text;
    int radix;
    int32_t value;
  } cases[] = {
      {u"  -12x", 10, -12},
      {u"+7", 10, 7},
      {u"", 10, 0},
      {u"x1", 10, 0},
      {u"0x1f", 16, 31},
      {u"1F", 16, 31},
      {u"0x1f", 0, 31},
      {u"017", 0, 15},
      {u"99999999999", 10, INT32_MAX},
      {u"-99999999999", 10, INT32_MIN},
      {u"-2147483648", 10, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(GWideString(c.text.c_str()).ToInt(c.radix), c.value);
}

TEST(GWideString, UnitWiseTransforms) {
  // The ideographic and no-break spaces are trimmed as well as the blank and the tab, but the
  // blank before z stays. U+00FF has its capital at U+0178, which a fixed offset from small to
  // capital would miss.
  GWideString s(u"\u3000 \t\u00A0ab\u00E9\u044F\u00FF z");
  s.TrimLeft();
  EXPECT_EQ(Units(s), u"ab\u00E9\u044F\u00FF z");
  s.ToUpper();
  EXPECT_EQ(Units(s), u"AB\u00C9\u042F\u0178 Z");
  s.Reverse();
  EXPECT_EQ(Units(s), u"Z \u0178\u042F\u00C9BA");
  GWideString spaces(u"  ");
  spaces.TrimLeft();
  EXPECT_TRUE(spaces.IsEmpty());
}

}  // namespace
