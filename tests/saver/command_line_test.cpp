#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "saver/SaverCommandLine.h"

namespace {

struct Case {
  const char* line;
  SaverMode mode;
  uint32_t parent;
  SaverCanvas canvas = kCanvasOwn;
  // XSCREENSAVER_WINDOW; null when unset.
  const char* xscreensaverWindow = nullptr;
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
    // The X screensavers' hack: "-root" draws the scene in the window the
    // environment names, decimal or hexadecimal, else on the root window.
    {"\"/opt/quorvel/zembra\" -root", kSaverFullScreen, 0x4A00007, kCanvasGiven, "0x4A00007"},
    {"zembra -root", kSaverFullScreen, 77594631, kCanvasGiven, "77594631"},
    {"zembra -root", kSaverFullScreen, 0x2a, kCanvasGiven, "0x2a"},
    {"zembra -root", kSaverFullScreen, 0, kCanvasRoot},
    {"zembra -root", kSaverFullScreen, 0, kCanvasRoot, ""},
    {"zembra -root -fps", kSaverFullScreen, 0x10, kCanvasGiven, "0x10"},
    // A variable that names no window gives no window, not some other one.
    {"zembra -root", kSaverFullScreen, 0, kCanvasGiven, "window"},
    {"zembra -root", kSaverFullScreen, 0, kCanvasGiven, "12ab"},
    {"zembra -root", kSaverFullScreen, 0, kCanvasGiven, "0x100000000"},
    {"zembra -root", kSaverFullScreen, 0, kCanvasGiven, "0x"},
    // The settings panel's preview: the scene in the window it names.
    {"zembra -window-id 0x1C00003", kSaverFullScreen, 0x1C00003, kCanvasGiven},
    {"zembra -window-id 29360131", kSaverFullScreen, 29360131, kCanvasGiven},
    {"zembra -window-id 0x1C00003", kSaverFullScreen, 0x1C00003, kCanvasGiven, "0x99"},
    {"zembra -window-id", kSaverFullScreen, 0, kCanvasGiven},
    {"zembra -window-id 12x", kSaverFullScreen, 0, kCanvasGiven},
    {"zembra -window-id 99999999999", kSaverFullScreen, 0, kCanvasGiven},
    // The daemon and its settings program write the switches with two
    // dashes; the preview's "--window-id" follows "--root" and names the
    // window, whatever the variable says; its value may follow "=".
    {"/usr/bin/zembra --root", kSaverFullScreen, 0x800008, kCanvasGiven, "0x800008"},
    {"zembra --root", kSaverFullScreen, 0, kCanvasRoot},
    {"zembra --root --window-id 0x60001A", kSaverFullScreen, 0x60001A, kCanvasGiven},
    {"zembra --root --window-id 0x60001A", kSaverFullScreen, 0x60001A, kCanvasGiven, "0x800008"},
    {"zembra -root -window-id 42", kSaverFullScreen, 42, kCanvasGiven, "0x800008"},
    {"zembra --window-id 0x60001A --root", kSaverFullScreen, 0x60001A, kCanvasGiven, "0x800008"},
    {"zembra --window-id=0x60001A", kSaverFullScreen, 0x60001A, kCanvasGiven},
    {"zembra -window-id=77", kSaverFullScreen, 77, kCanvasGiven},
    {"zembra --root --fps --window-id=0x5", kSaverFullScreen, 5, kCanvasGiven},
    {"zembra --window-id= 0x5", kSaverFullScreen, 0, kCanvasGiven},
    {"zembra --root --window-id", kSaverFullScreen, 0, kCanvasGiven, "0x800008"},
    {"zembra ---root", kSaverFullScreen, 0, kCanvasOwn, "0x10"},
    {"zembra --rooted", kSaverFullScreen, 0, kCanvasOwn, "0x10"},
    {"zembra --root=1", kSaverFullScreen, 0, kCanvasOwn, "0x10"},
    {"zembra --window-idx 5", kSaverFullScreen, 0, kCanvasOwn},
    // The Windows switches keep one character after "/" or "-".
    {"zembra --s", kSaverFullScreen, 0, kCanvasOwn},
    {"zembra /p 5 --window-id 7", kSaverPreview, 5, kCanvasOwn},
    // The variable alone changes nothing; the words must be whole, and only
    // the first switch counts.
    {"zembra /s", kSaverFullScreen, 0, kCanvasOwn, "0x10"},
    {"zembra /p 5", kSaverPreview, 5, kCanvasOwn, "0x10"},
    {"zembra -rooted", kSaverFullScreen, 0, kCanvasOwn, "0x10"},
    {"zembra -window 0x10", kSaverFullScreen, 0, kCanvasOwn},
    {"zembra -Root", kSaverFullScreen, 0, kCanvasOwn, "0x10"},
    {"zembra /t -root", kSaverTest, 0, kCanvasOwn, "0x10"},
    {"zembra -root /p 5", kSaverFullScreen, 0, kCanvasRoot},
};

TEST(SaverCommandLine, EveryLineGivesItsModeAndHandle) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("\"") + c.line + "\" with XSCREENSAVER_WINDOW " +
                 (c.xscreensaverWindow != nullptr ? c.xscreensaverWindow : "unset"));
    const SaverCommand command = ParseSaverCommandLine(c.line, c.xscreensaverWindow);
    EXPECT_EQ(command.mode, c.mode);
    EXPECT_EQ(command.parent, c.parent);
    EXPECT_EQ(command.canvas, c.canvas);
  }
}

TEST(SaverCommandLine, NullReadsAsEmpty) {
  const SaverCommand command = ParseSaverCommandLine(nullptr);
  EXPECT_EQ(command.mode, kSaverConfigure);
  EXPECT_EQ(command.parent, 0u);
  EXPECT_EQ(command.canvas, kCanvasOwn);
}

}  // namespace
