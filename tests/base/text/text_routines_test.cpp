/*
 * Runs the free text functions over small tables of inputs and expected results, with the weight
 * on their limits: where parsing stops, how bytes are ordered, how far a copy writes and which
 * numbers fit. The tests share no state, so each can run alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "base/text/TextRoutines.h"

namespace {

TEST(TextRoutines, ParsersTakeOneSignThenDigitsAndWrap) {
  // Parsing keeps the low 32 bits: 4294967297 is 2^32 + 1, so decimal gives 1, while the same
  // digits in hex leave 0x94967297, which is -1802079593. No blank or 0x prefix is skipped, so
  // "0x1A" stops at the x with 0.
  struct Case {
    const char* text;
    int32_t decimal;
    int32_t hex;
  } cases[] = {
      {" 12", 0, 0},
      {"-7x", -7, -7},
      {"+12", 12, 18},
      {"x7", 0, 0},
      {"", 0, 0},
      {"-1A", -1, -26},
      {"ff", 0, 255},
      {"0x1A", 0, 0},
      {"--5", 0, 0},
      {"FFFFFFFF", 0, -1},
      {"4294967297", 1, -1802079593},
      {"-2147483648", INT32_MIN, -1195914824},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDecimal(c.text), c.decimal);
    EXPECT_EQ(StrToInt(c.text), c.decimal);
    EXPECT_EQ(ParseHex(c.text), c.hex);
  }
}

TEST(TextRoutines, EveryRadixButTenParsesHex) {
  // Radix 8 and 2 still read hex: 1 * 16 + 2 = 18.
  EXPECT_EQ(StrToIntRadix("12", nullptr, 8), 18);
  EXPECT_EQ(StrToIntRadix("12", nullptr, 2), 18);
  EXPECT_EQ(StrToIntRadix("12", nullptr, 10), 12);
  EXPECT_EQ(StrToIntRadix("1f", nullptr, 16), 31);
}

TEST(TextRoutines, CompareTakesBytesUnsigned) {
  // 0xE9 is 233 unsigned and ranks above 'a' (97); as a signed char it would be -23 and the order
  // would flip.
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {{"\xE9", "a", 1}, {"a", "\xE9", -1}, {"ab", "abc", -1},
               {"abc", "ab", 1}, {"abc", "abc", 0}, {"", "", 0}};
  for (const auto& c : cases) EXPECT_EQ(StrCompare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(TextRoutines, DiffersNStopsWhereTheFirstTextEnds) {
  // A first text that is a prefix of the second counts as equal, so the order of the arguments
  // matters.
  EXPECT_EQ(StrDiffersN("ab", "abc", 5), 0);
  EXPECT_EQ(StrDiffersN("abd", "abc", 5), 1);
  EXPECT_EQ(StrDiffersN("abc", "abd", 2), 0);
  EXPECT_EQ(StrDiffersN("abc", "ab", 5), 1);
  // Zero bytes do not stop this one: the fourth byte, after the zero, is still compared.
  EXPECT_EQ(MemDiffers("ab\0x", "ab\0y", 3), 0);
  EXPECT_EQ(MemDiffers("ab\0x", "ab\0y", 4), 1);
}

TEST(TextRoutines, CopiesTerminateAndStayInBounds) {
  char out[8];
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(StrCopyN(out, "hello", 3), out);
  EXPECT_STREQ(out, "hel");
  EXPECT_EQ(out[4], '#');  // n + 1 bytes written, no more
  StrCopyN(out, "hi", 5);
  EXPECT_STREQ(out, "hi");
  StrCopy(out, "ab");
  EXPECT_STREQ(StrCat(out, "cd"), "abcd");
  EXPECT_EQ(StrLen(out), 4);
}

TEST(TextRoutines, FindCharNeverFindsTheTerminator) {
  const char* text = "hello";
  EXPECT_EQ(StrFindChar(text, 'l'), text + 2);
  EXPECT_EQ(StrFindChar(text, 'z'), nullptr);
  EXPECT_EQ(StrFindChar(text, '\0'), nullptr);
}

TEST(TextRoutines, IntToStrCoversTheWholeRange) {
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {{0, "0"}, {-45, "-45"}, {7, "7"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const auto& c : cases) {
    // Exactly enough for INT32_MIN: 11 characters and the terminator.
    char buffer[12];
    IntToStr(buffer, c.value);
    EXPECT_STREQ(buffer, c.text);
  }
}

TEST(TextRoutines, UpperCaseOnlyForAsciiLetters) {
  // '`' and '{' are the neighbours of 'a' and 'z', so a range one too wide shows up.
  const char in[] = "az{`AZ\xE9";
  const char out[] = "AZ{`AZ\xE9";
  for (size_t i = 0; i < sizeof in; ++i) EXPECT_EQ(ToUpperAscii(in[i]), out[i]) << i;
}

}  // namespace
