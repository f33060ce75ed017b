#include <gtest/gtest.h>

#include <cstdint>

#include "saver/SaverCommandLine.h"

namespace {

struct Case {
  const char* line;
  SaverMode mode;
  uint32_t parent;
};

// Each line is as the system passes it, program name first.
const Case kCases[] = {
    // Configure: no switch at all, or "/c" in either case, with or without a number.
    {"", kSaverConfigure, 0},
    {"zembra.scr", kSaverConfigure, 0},
    {"zembra.scr ", kSaverConfigure, 0},
    {"zembra.scr /c", kSaverConfigure, 0},
    {"zembra.scr /C", kSaverConfigure, 0},
    {"zembra.scr -C:123", kSaverConfigure, 123},
    {"zembra.scr /c 456", kSaverConfigure, 456},
    // Full screen: "/" with any other character, or alone.
    {"zembra.scr /s", kSaverFullScreen, 0},
    {"zembra.scr /S", kSaverFullScreen, 0},
    {"zembra.scr /x", kSaverFullScreen, 0},
    {"zembra.scr -s", kSaverFullScreen, 0},
    {"zembra.scr /", kSaverFullScreen, 0},
    {"zembra.scr -", kSaverFullScreen, 0},
    {"zembra.scr / p 5", kSaverFullScreen, 0},
    // Preview and password change carry the window handle.
    {"zembra.scr /p 123", kSaverPreview, 123},
    {"zembra.scr /P123", kSaverPreview, 123},
    {"zembra.scr -p:77", kSaverPreview, 77},
    {"zembra.scr /p", kSaverPreview, 0},
    {"zembra.scr /p 4294967296", kSaverPreview, 0x7FFFFFFF},
    {"zembra.scr /a 77", kSaverChangePassword, 77},
    {"zembra.scr -A 9", kSaverChangePassword, 9},
    // The test mode reads no number.
    {"zembra.scr /t", kSaverTest, 0},
    {"zembra.scr -T 12", kSaverTest, 0},
    // Only the first switch counts.
    {"zembra.scr /t /p 5", kSaverTest, 0},
    {"zembra.scr /p 5 /s", kSaverPreview, 5},
    // A quoted program path may hold "-" and "/" (and blanks) without them counting.
    {"\"/opt/my-games/zembra.scr\"", kSaverConfigure, 0},
    {"\"/opt/my-games/zembra.scr\" /p 31", kSaverPreview, 31},
    {"\"C:\\Program Files\\a-b\\zembra.scr\" /s", kSaverFullScreen, 0},
    {"\"/opt/a-b/zembra.scr", kSaverConfigure, 0},
    // An unquoted path is skipped only up to its first blank.
    {"/opt/zembra.scr", kSaverConfigure, 0},
    {"/opt/my games-t/zembra.scr", kSaverTest, 0},
    {"/opt/my games/zembra.scr /p 3", kSaverFullScreen, 0},
};

TEST(SaverCommandLine, EveryLineGivesItsModeAndHandle) {
  for (const Case& c : kCases) {
    const SaverCommand command = ParseSaverCommandLine(c.line);
    EXPECT_EQ(command.mode, c.mode) << '"' << c.line << '"';
    EXPECT_EQ(command.parent, c.parent) << '"' << c.line << '"';
  }
}

TEST(SaverCommandLine, NullReadsAsEmpty) {
  const SaverCommand command = ParseSaverCommandLine(nullptr);
  EXPECT_EQ(command.mode, kSaverConfigure);
  EXPECT_EQ(command.parent, 0u);
}

}  // namespace
