/*
 * Round-trips characters of one, two and three UTF-8 bytes through both converters; null gives
 * null, while an empty text gives a buffer with an empty text.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/text/TextConvert.h"

namespace {

TEST(TextConvert, AnsiIsUtf8BothWays) {
  auto wide = AnsiToWide("a\xC3\xA9\xE2\x82\xAC");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide.get()), u"a\u00E9\u20AC");
  auto ansi = WideToAnsi(wide.get());
  ASSERT_NE(ansi, nullptr);
  EXPECT_EQ(std::string(ansi.get()), "a\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(std::u16string(AnsiToWide("").get()), u"");
  EXPECT_EQ(AnsiToWide(nullptr), nullptr);
  EXPECT_EQ(WideToAnsi(nullptr), nullptr);
}

}  // namespace
