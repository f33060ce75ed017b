/*
 * Checks the exact text FormatInvokeRequest builds for a call into a Flash movie, and what it
 * leaves behind when the buffer is too small. The first test compares whole requests from a table,
 * and the second moves the buffer size across the exact boundary.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/flash/FlashInvoke.h"

namespace {

TEST(FlashInvoke, RequestsHaveTheMovieProtocolsForm) {
  struct Case {
    const char* name;
    std::vector<FlashArgument> arguments;
    const char* expected;
  };
  // Integers travel as decimal text in the same string element as text arguments. Markup
  // characters are escaped in the arguments and in the name attribute alike, and an empty list
  // still gets its arguments element.
  const Case cases[] = {
      {"getTop10",
       {FlashArgument::Text("give_me")},
       "<invoke name=\"getTop10\" "
       "returntype=\"xml\"><arguments><string>give_me</string></arguments></invoke>"},
      {"doGame",
       {FlashArgument::Int(3), FlashArgument::Int(-12)},
       "<invoke name=\"doGame\" returntype=\"xml\"><arguments><string>3</string><string>-12</string>"
       "</arguments></invoke>"},
      {"doSendGame",
       {FlashArgument::Int(1), FlashArgument::Int(2), FlashArgument::Int(2147483647),
        FlashArgument::Text("s;1"), FlashArgument::Text("Ann & <Bob> \"B\"")},
       "<invoke name=\"doSendGame\" returntype=\"xml\"><arguments><string>1</string><string>2</string>"
       "<string>2147483647</string><string>s;1</string><string>Ann &amp; &lt;Bob&gt; &quot;B&quot;</string>"
       "</arguments></invoke>"},
      {"a\"b", {}, "<invoke name=\"a&quot;b\" returntype=\"xml\"><arguments></arguments></invoke>"},
  };
  for (const Case& c : cases) {
    char buffer[512];
    ASSERT_TRUE(FormatInvokeRequest(buffer, sizeof buffer, c.name, c.arguments.data(), c.arguments.size()));
    EXPECT_STREQ(buffer, c.expected);
  }
}

TEST(FlashInvoke, RequestThatDoesNotFitFailsAndLeavesAnEmptyText) {
  const FlashArgument argument = FlashArgument::Text("<");
  // The size needed is that of the escaped text: "<" becomes four characters, so counting the raw
  // argument would come out three short.
  const size_t length = std::strlen(
      "<invoke name=\"f\" returntype=\"xml\"><arguments><string>&lt;</string></arguments></invoke>");
  std::vector<char> buffer(length + 1, 'x');
  EXPECT_TRUE(FormatInvokeRequest(buffer.data(), length + 1, "f", &argument, 1));
  EXPECT_EQ(std::strlen(buffer.data()), length);
  // Refilled so that the checks below see only what the failing call writes.
  std::fill(buffer.begin(), buffer.end(), 'x');
  EXPECT_FALSE(FormatInvokeRequest(buffer.data(), length, "f", &argument, 1)) << "no room for the terminator";
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[length - 1], 'x') << "nothing written past the start";
  EXPECT_FALSE(FormatInvokeRequest(buffer.data(), 0, "f", &argument, 1));
  EXPECT_EQ(buffer[0], '\0');
}

}  // namespace
