/*
 * Pins down the text and the returned count of wsprintfA and wsprintfW. The count leaves out the
 * terminator and is in units of the output, bytes for the narrow form and UTF-16 units for the
 * wide one. Only the wide form is told its capacity; the narrow one has a fixed limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/core/w32format.h"

namespace {

// Arguments go on through C varargs unchecked, so each must have the type its conversion reads.
template <typename... Args>
std::string Narrow(const char* format, Args... args) {
  char out[1024];
  int written = wsprintfA(out, format, args...);
  EXPECT_EQ(written, static_cast<int>(std::char_traits<char>::length(out))) << format;
  return out;
}

// Two rows depend on integer widths: %ld reads a plain int, as long has 32 bits on Windows, and
// %hu keeps the low 16 bits, 0x2345 = 9029.
TEST(Format, NarrowConversionsMatchTheWindowsRules) {
  struct Case {
    std::string actual;
    const char* expected;
  } cases[] = {
      {Narrow("[%5d]", -42), "[  -42]"},
      {Narrow("[%-5d]", -42), "[-42  ]"},
      {Narrow("[%05d]", 42), "[00042]"},
      {Narrow("[%d]", INT32_MIN), "[-2147483648]"},
      {Narrow("[%u]", 0xFFFFFFFFu), "[4294967295]"},
      {Narrow("[%ld]", -7), "[-7]"},
      {Narrow("[%#x %X]", 31, 31), "[0x1f 1F]"},
      {Narrow("[%.3d]", 7), "[007]"},
      {Narrow("[%.3s]", "abcdef"), "[abc]"},
      {Narrow("[%-6s|%6s]", "ab", "cd"), "[ab    |    cd]"},
      {Narrow("[%c%%%s]", 'x', "y"), "[x%y]"},
      {Narrow("[%s]", static_cast<const char*>(nullptr)), "[(null)]"},
      {Narrow("[%hu]", 0x12345), "[9029]"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, CapitalSReadsUtf16AndWritesUtf8) {
  char out[1024];
  const char16_t wide[] = u"Chip \u00e9\u20ac \U0001F600";
  // Counts bytes: 12 of ASCII, then 2, 3 and 4 for the other characters.
  EXPECT_EQ(wsprintfA(out, "<%S>", wide), 17);
  EXPECT_STREQ(out, "<Chip \xC3\xA9\xE2\x82\xAC \xF0\x9F\x98\x80>");
}

TEST(Format, NarrowOutputStopsAt1023Characters) {
  std::string long_text(5000, 'a');
  char out[1024 + 16];
  std::fill(std::begin(out), std::end(out), '#');
  EXPECT_EQ(wsprintfA(out, "%s", long_text.c_str()), 1023);
  EXPECT_EQ(out[1023], '\0');
  EXPECT_EQ(out[1024], '#');
}

TEST(Format, WideFormRespectsItsCapacityAndSwapsTheStringWidths) {
  char16_t out[8];
  std::fill(std::begin(out), std::end(out), u'#');
  // The capacity includes the terminator: five letters and the zero fill 6 units, and "=12" is
  // dropped.
  EXPECT_EQ(wsprintfW(out, 6, u"%s=%d", u"level", 12), 5);
  EXPECT_EQ(std::u16string(out), u"level");
  EXPECT_EQ(out[6], u'#');

  char16_t text[64];
  EXPECT_EQ(wsprintfW(text, 64, u"%S %s %c%C", "na\xC3\xAFve", u"wide", u'W', 'n'), 13);
  EXPECT_EQ(std::u16string(text), u"na\u00efve wide Wn");
}

}  // namespace
