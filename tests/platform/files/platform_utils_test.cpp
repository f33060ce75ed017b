/*
 * Checks the platform helpers for files, alerts, keys, links and file dialogs against a temporary
 * folder and a simulated Windows host. Most file helpers put the text of one shared base folder
 * buffer in front of the name, so the tests set that buffer first and the fixture empties it
 * again. For boxes and dialogs a test installs a responder that plays the person, makes the call,
 * and then reads back what the host recorded. The responders, queues and records are shared by the
 * whole process and are cleared after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/test/w32test.h"
#include "host/window/w32active.h"
#include "host/shell/w32dialogs.h"
#include "host/files/w32file.h"
#include "host/window/w32keys.h"
#include "host/shell/w32msgbox.h"
#include "host/window/w32queue.h"
#include "platform/files/PlatformUtils.h"
#include "tests/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class PlatformUtilsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Headless mode keeps real boxes and dialogs away from whoever runs the tests.
    setenv("QUORVEL_HEADLESS", "1", 1);
    BaseFolder()[0] = '\0';
  }
  void TearDown() override {
    BaseFolder()[0] = '\0';
    host::NoteActiveWindow(nullptr);
    host::ResetQueues();
    w32test::ResetMessageBoxes();
    w32test::ResetDialogs();
  }

  void SetBaseFolder(const std::string& folder) {
    // The size must be strictly below the buffer's, because the copy below also takes the
    // terminator.
    ASSERT_LT(folder.size(), kBaseFolderSize);
    std::memcpy(BaseFolder(), folder.c_str(), folder.size() + 1);
  }

  // ReadWholeFile's buffer as a string, or "<null>"; `length` starts at -7 so
  // a test sees whether it was written.
  static std::string ReadWhole(const char* name, int32_t* length) {
    *length = -7;
    // The caller owns the buffer and frees it with delete[], which the array form of unique_ptr
    // does.
    std::unique_ptr<char[]> buffer(ReadWholeFile(name, length));
    if (buffer == nullptr) return "<null>";
    // The terminator comes after the counted bytes and is not part of the length.
    EXPECT_EQ(buffer[*length], '\0');
    return std::string(buffer.get(), static_cast<size_t>(*length));
  }

  quorvel_test::TempFolder folder_;
};

TEST_F(PlatformUtilsTest, ReadWholeFileGivesTheContentsWithATerminator) {
  folder_.Write("empty.bin", "");
  folder_.Write("five.bin", std::string("ab\0de", 5));
  struct Case {
    const char* name;
    const char* expected;
    int32_t length;
  } const cases[] = {
      {"empty.bin", "<null>", 0},  // opened, but an empty file is no data
      {"five.bin", "ab\0de", 5},
      {"missing.bin", "<null>", -7},  // not opened: the length is not written
      {".", "<null>", -7},            // a folder is not a file
  };
  for (const Case& c : cases) {
    int32_t length = 0;
    // The contents may hold a zero byte, so a positive length decides how much of the expected
    // text counts: "ab\0de" is compared as 5 bytes, not as "ab".
    EXPECT_EQ(ReadWhole(c.name, &length),
              std::string(c.expected, c.length > 0 ? c.length : std::strlen(c.expected)))
        << c.name;
    EXPECT_EQ(length, c.length) << c.name;
  }
  std::unique_ptr<char[]> five(ReadWholeFile("five.bin", nullptr));  // the length is optional
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five[5], '\0');
}

// The base folder and the name are joined with no separator added: "d" and "x.xml" make "dx.xml",
// a different file from "d/x.xml". Either slash is accepted and case is ignored, so
// "800x600\Interface" finds the folder written as "800X600/interface".
TEST_F(PlatformUtilsTest, TheBaseFolderIsGluedInFrontAsItStands) {
  folder_.Write("d/x.xml", "inside d");
  folder_.Write("dx.xml", "glued to d");
  folder_.Write("x.xml", "working folder");
  folder_.Write("800X600/interface/a.xml", "interface");
  struct Case {
    const char* base;
    const char* name;
    const char* expected;
  } const cases[] = {
      {"", "x.xml", "working folder"},
      {"d/", "x.xml", "inside d"},
      {"d\\", "x.xml", "inside d"},
      {"d", "x.xml", "glued to d"},
      {"", "800x600\\Interface\\a.xml", "interface"},
      {"./", "800x600/interface\\A.xml", "interface"},
  };
  for (const Case& c : cases) {
    SetBaseFolder(c.base);
    int32_t length = 0;
    EXPECT_EQ(ReadWhole(c.name, &length), c.expected) << c.base << " + " << c.name;
  }
  SetBaseFolder(host::ToWindowsPath(folder_.path().string()) + "\\");
  // With the working folder moved to the root, the file can be found only through the absolute
  // base folder.
  fs::current_path("/");
  int32_t length = 0;
  EXPECT_EQ(ReadWhole("800x600\\Interface\\a.xml", &length), "interface");
}

TEST_F(PlatformUtilsTest, APathLongerThanItsBufferIsAFileThatCannotBeOpened) {
  folder_.Write("f.txt", "found");
  // "./" repeated makes a base folder of any length that still names this folder.
  std::string longest;
  // The 5 is the length of "f.txt" and the 1 is the terminator. The pairs fill the rest exactly,
  // which the assertion below confirms and which needs an even buffer size.
  for (size_t pairs = (kBaseFolderSize - 1 - 5) / 2; pairs > 0; --pairs) longest += "./";
  ASSERT_EQ(longest.size() + 5, kBaseFolderSize - 1);
  SetBaseFolder(longest);
  int32_t length = 0;
  EXPECT_EQ(ReadWhole("f.txt", &length), "found");
  EXPECT_EQ(ReadWhole("/f.txt", &length), "<null>");  // 1024 bytes with the terminator: one too many
  EXPECT_EQ(length, -7);
  // A directory name goes through the same join, so this one fails for its length and nothing is
  // created, while the shorter "sub" still fits.
  EXPECT_FALSE(MakeDirectory("/newdir"));
  EXPECT_TRUE(MakeDirectory("sub"));
  EXPECT_TRUE(fs::is_directory("sub"));

  char path[kBaseFolderSize];
  // Far more characters than the output holds: the join must refuse them rather than write past
  // the end of path.
  EXPECT_FALSE(JoinBaseFolder(std::string(5000, 'n').c_str(), path));
}

// Two files share a name but differ in size, so 1234 instead of 2 shows that the base folder was
// not used. A missing file and a folder both give -1, which keeps them apart from an empty file's
// 0.
TEST_F(PlatformUtilsTest, GetFileLengthOpensTheNameWithoutTheBaseFolder) {
  folder_.Write("len.bin", std::string(1234, 'z'));
  folder_.Write("base/len.bin", "12");
  SetBaseFolder("base/");
  EXPECT_EQ(GetFileLength("len.bin"), 1234);
  EXPECT_EQ(GetFileLength("LEN.BIN"), 1234);
  EXPECT_EQ(GetFileLength("missing.bin"), -1);
  EXPECT_EQ(GetFileLength("base"), -1);
  folder_.Write("zero.bin", "");
  EXPECT_EQ(GetFileLength("zero.bin"), 0);
}

TEST_F(PlatformUtilsTest, MakeDirectoryCreatesUnderTheBaseFolderOnce) {
  fs::create_directory("game");
  SetBaseFolder("game\\");
  EXPECT_TRUE(MakeDirectory("pict"));
  EXPECT_TRUE(fs::is_directory("game/pict"));
  // A folder that already exists counts as a failure, so a caller cannot read false as "the folder
  // is not there".
  EXPECT_FALSE(MakeDirectory("pict"));
  // Just the last level is created; a missing parent makes the call fail.
  EXPECT_FALSE(MakeDirectory("missing\\pict"));
}

// The result is 1 for a complete block and 0 otherwise, not a number of bytes. Reading 3 of the 4
// bytes leaves one, so a block of 2 fails although a byte was there, and a block of no bytes gives
// 0 as well.
TEST_F(PlatformUtilsTest, ReadFileBlockNeedsTheWholeBlock) {
  folder_.Write("four.bin", "abcd");
  FILE* file = std::fopen("four.bin", "rb");
  ASSERT_NE(file, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(ReadFileBlock(file, buffer, 3), 1);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(ReadFileBlock(file, buffer, 2), 0);  // only one byte left
  EXPECT_EQ(ReadFileBlock(file, buffer, 0), 0);
  std::fclose(file);
}

TEST_F(PlatformUtilsTest, AlertBoxShowsTheTextOverTheActiveWindow) {
  // The handle is a made-up number that is compared and never used as a window.
  const HWND main_window = reinterpret_cast<HWND>(uintptr_t{0x1234});
  struct Case {
    HWND active;
    int answer;
  } const cases[] = {{nullptr, IDOK}, {main_window, IDCANCEL}};
  for (const Case& c : cases) {
    // The records pile up across calls, so they are cleared for the count of one box below to hold
    // in each case.
    w32test::ResetMessageBoxes();
    host::NoteActiveWindow(c.active);
    // The responder's answer must come back from AlertBox unchanged, the refusal as well as the
    // OK.
    w32test::SetMessageBoxResponder([&](const w32test::MessageBoxRecord&) { return c.answer; });
    EXPECT_EQ(AlertBox("Cannot open file bmdt1.bin"), c.answer);
    const std::vector<w32test::MessageBoxRecord> boxes = w32test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Alert");
    EXPECT_EQ(boxes[0].text, "Cannot open file bmdt1.bin");
    EXPECT_EQ(boxes[0].flags, MB_ICONINFORMATION | MB_TASKMODAL | MB_SETFOREGROUND);
    EXPECT_EQ(boxes[0].owner, c.active);
  }
}

TEST_F(PlatformUtilsTest, AQuitPendingBeforeAnAlertIsPendingAfterIt) {
  // The quit is posted first but is taken last below, as Windows hands out WM_QUIT once no other
  // posted message is waiting.
  PostQuitMessage(42);
  PostMessageA(nullptr, WM_USER, 5, 6);
  // A quit left in the queue would close the box at once, as its modal loop
  // takes it: it must be held back while the box is open.
  bool quit_during_box = true;
  w32test::SetMessageBoxResponder([&](const w32test::MessageBoxRecord&) {
    MSG peeked;
    quit_during_box = PeekMessageA(&peeked, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
    return IDOK;
  });
  AlertBox("Jpeg data too big!");
  EXPECT_FALSE(quit_during_box);
  EXPECT_EQ(w32test::MessageBoxes().size(), 1u);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  // The exit code must survive being held back, or the program would end with another one.
  EXPECT_EQ(msg.wParam, 42u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // Without a pending quit none is made up.
  AlertBox("again");
  // This looks for a quit alone, so it would catch one posted again by the second alert.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// Several keys may share one game key, as VK_UP and VK_NUMPAD8 both give 2, and 0 means that the
// key is not a game key. Letters count by their upper-case code, so 0x57 gives 14 and 'w' gives 0.
// The whole number is compared: 0x10057 ends in the same low bits as 0x57 and still gives 0.
TEST_F(PlatformUtilsTest, MapGameKeyCoversEveryGameKeyAndNothingElse) {
  struct Case {
    int key;
    int game_key;
  } const cases[] = {
      {VK_NUMPAD7, 1},  {VK_UP, 2},      {VK_NUMPAD8, 2}, {VK_PRIOR, 3},   {VK_NUMPAD9, 3}, {VK_LEFT, 4},
      {VK_NUMPAD4, 4},  {VK_RIGHT, 5},   {VK_NUMPAD6, 5}, {VK_NUMPAD1, 6}, {VK_DOWN, 7},    {VK_NUMPAD2, 7},
      {VK_NEXT, 8},     {VK_NUMPAD3, 8}, {VK_CLEAR, 9},   {VK_SPACE, 9},   {VK_NUMPAD5, 9}, {VK_RETURN, 10},
      {VK_ESCAPE, 11},  {VK_BACK, 12},   {VK_DELETE, 13}, {0x57, 14},      {0x41, 15},      {0x44, 16},
      {0x53, 17},       {0x58, 18},      {0x43, 19},      {0x42, 20},      {0x4F, 21},      {0x50, 22},
      {VK_CONTROL, 23}, {VK_HOME, 24},   {VK_END, 25},    {0x8000, 26},    {0x8001, 27},    {0x8002, 28},
      {VK_TAB, 29},     {VK_NUMPAD0, 0}, {'E', 0},        {'w', 0},        {0, 0},          {VK_SHIFT, 0},
      {VK_INSERT, 0},   {0x8003, 0},     {-1, 0},         {0x10057, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MapGameKey(c.key), c.game_key) << "key " << c.key;
}

TEST_F(PlatformUtilsTest, ShellOpenOpensMaximisedAndGivesTheShellsResult) {
  // ShellExecute reports success with a value above 32 and an error with a smaller one, so the
  // returned handle is compared as a number.
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellOpen("http://example.invalid/")), 32);
  w32test::SetShellExecuteResult(SE_ERR_NOASSOC);
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellOpen("mailto:")), SE_ERR_NOASSOC);
  const std::vector<w32test::ShellRecord> calls = w32test::ShellExecutions();
  // A call that fails is recorded too.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].verb, "open");
  EXPECT_EQ(calls[0].file, "http://example.invalid/");
  EXPECT_EQ(calls[0].show, SW_SHOWMAXIMIZED);
  EXPECT_EQ(calls[1].file, "mailto:");
}

// The filter is a list of label and pattern pairs closed by an empty string. The written \0 ends
// the pattern and the literal's own terminator then closes the list.
constexpr char kFilter[] = "Images (*.bmp | *.jpg)\0*.bmp;*.jpg\0";

TEST_F(PlatformUtilsTest, ShowFileDialogFillsPathAndNameAndRestoresTheFolder) {
  fs::create_directory("Elsewhere");
  OPENFILENAMEA seen{};
  for (const bool save : {false, true}) {
    w32test::SetFileDialogResponder([&](const OPENFILENAMEA& request, bool) {
      seen = request;
      // A dialog can leave the process in another folder, which would break each later relative
      // path, so ShowFileDialog has to put the old one back.
      SetCurrentDirectoryA("Elsewhere");  // the person browses
      return w32test::ChooseFile("pics/me.jpg");
    });
    char path[host::kPathBytes] = "";
    char name[host::kPathBytes] = "";
    const HWND owner = reinterpret_cast<HWND>(uintptr_t{0x99});
    EXPECT_TRUE(ShowFileDialog(owner, path, "Find your files", "start", kFilter, name, save));
    EXPECT_EQ(fs::current_path(), folder_.path());
    // The relative choice is resolved against the folder browsed to, not the one restored
    // afterwards, and comes back as an absolute Windows path.
    EXPECT_EQ(std::string(path), host::ToWindowsPath((folder_.path() / "Elsewhere/pics/me.jpg").string()));
    EXPECT_STREQ(name, "me.jpg");
    EXPECT_EQ(seen.hwndOwner, owner);
    EXPECT_STREQ(seen.lpstrTitle, "Find your files");
    EXPECT_STREQ(seen.lpstrInitialDir, "start");
    // The pointers are compared, as a text comparison would stop at the first zero byte inside the
    // filter.
    EXPECT_EQ(seen.lpstrFilter, kFilter);
    // Saving differs from opening by the one bit 0x2.
    EXPECT_EQ(seen.Flags, save ? 0x81002u : 0x81000u);
    EXPECT_EQ(seen.nMaxFile, static_cast<DWORD>(host::kPathBytes));
  }
  // Either output may be left out.
  EXPECT_TRUE(ShowFileDialog(nullptr, nullptr, "t", nullptr, kFilter, nullptr, false));
  EXPECT_TRUE(w32test::MessageBoxes().empty());
}

// A path past the Windows limit is taken (the Alert's cases show none
// longer than the system's).
TEST_F(PlatformUtilsTest, ShowFileDialogTakesPathsUpToTheSystemsLimit) {
  // The second length is the longest that fits the buffer together with its terminator.
  for (const size_t length : {size_t{300}, static_cast<size_t>(host::kPathBytes - 1)}) {
    std::string chosen;
    while (chosen.size() + 201 < length) chosen += "/" + std::string(200, 'n');
    // Linux takes at most 255 bytes in one name, so the path is built from parts of up to 200. For
    // 300 the loop adds one part of 201 characters with its slash, and this line adds the
    // remaining 99.
    chosen += "/" + std::string(length - chosen.size() - 1, 'j');
    ASSERT_EQ(chosen.size(), length);
    w32test::SetFileDialogResponder([&](const OPENFILENAMEA&, bool) { return w32test::ChooseFile(chosen); });
    char path[host::kPathBytes] = "";
    ASSERT_TRUE(ShowFileDialog(nullptr, path, "Find your files", nullptr, kFilter, nullptr, false)) << length;
    EXPECT_EQ(std::string(path), host::ToWindowsPath(chosen));
  }
  EXPECT_TRUE(w32test::MessageBoxes().empty());
}

// A path longer than any the system takes.
std::string LongerThanTheSystemTakes() {
  // The loop stops at kPathBytes characters or more, which leaves no room for a terminator.
  std::string path;
  while (path.size() < static_cast<size_t>(host::kPathBytes)) path += "/" + std::string(200, 'n');
  return path;
}

// Each failure leaves the caller's path as it was and restores the working folder. Cancelling is
// the person's own choice and stays silent, while the other cases explain themselves in one box.
TEST_F(PlatformUtilsTest, ShowFileDialogCancelledOrFailedGivesFalse) {
  fs::create_directory("Elsewhere");
  struct Case {
    w32test::FileDialogAnswer answer;
    const char* alert;  // null: no box
  } const cases[] = {
      {w32test::CancelDialog(), nullptr},
      {w32test::FailDialog(FNERR_INVALIDFILENAME), "The file dialog failed (error 12290)."},
      {w32test::ChooseFile(LongerThanTheSystemTakes()),
       "The chosen file's path is longer than the system's limit of 4095 bytes: the file cannot be opened."},
      // What the host answers when zenity is not installed.
      {w32test::FailDialog(CDERR_INITIALIZATION),
       "No file dialog is installed: the game needs zenity to choose a file."},
  };
  // FNERR_INVALIDFILENAME is 0x3002, the 12290 in its text; the two cases after it have wording of
  // their own instead of a number.
  for (const Case& c : cases) {
    w32test::ResetMessageBoxes();
    w32test::SetFileDialogResponder([&](const OPENFILENAMEA&, bool) {
      SetCurrentDirectoryA("Elsewhere");
      return c.answer;
    });
    char path[host::kPathBytes] = "untouched";
    EXPECT_FALSE(ShowFileDialog(nullptr, path, "Find your files", nullptr, kFilter, nullptr, false));
    EXPECT_STREQ(path, "untouched");
    EXPECT_EQ(fs::current_path(), folder_.path());
    const std::vector<w32test::MessageBoxRecord> boxes = w32test::MessageBoxes();
    if (c.alert == nullptr) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, "Alert");
      EXPECT_EQ(boxes[0].text, c.alert);
    }
  }
}

// For a person, with no zenity on the path: the file dialog cannot be shown
// and the box says why (without a display it goes to stderr; the message-box
// log keeps what was shown).
TEST_F(PlatformUtilsTest, WithoutZenityTheAlertSaysNoFileDialogIsInstalled) {
  struct Saved {
    const char* name;
    std::string value;
    // Tells an unset variable from an empty one, so that each goes back to the state it was in.
    bool set;
  };
  std::vector<Saved> saved;
  for (const char* name : {"PATH", "DISPLAY", "WAYLAND_DISPLAY", "QUORVEL_MSGBOX_LOG"}) {
    const char* value = std::getenv(name);
    // The value is copied, because the pointer from getenv may no longer hold once setenv changes
    // the variable.
    saved.push_back({name, value != nullptr ? value : "", value != nullptr});
  }
  fs::create_directory("bin");
  const std::string log = (folder_.path() / "boxes").string();
  setenv("PATH", (folder_.path() / "bin").c_str(), 1);
  setenv("QUORVEL_MSGBOX_LOG", log.c_str(), 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // In headless mode the real dialog and box would not be tried; the variable is not in the saved
  // list and gets the fixture's value back below.
  unsetenv("QUORVEL_HEADLESS");
  char path[host::kPathBytes] = "untouched";
  const bool chosen = ShowFileDialog(nullptr, path, "Find your files", nullptr, kFilter, nullptr, false);
  // Restoring comes before the checks, since a failed assertion leaves the test and would leave
  // later ones without a usable PATH.
  for (const Saved& s : saved) {
    if (s.set) {
      setenv(s.name, s.value.c_str(), 1);
    } else {
      unsetenv(s.name);
    }
  }
  setenv("QUORVEL_HEADLESS", "1", 1);
  EXPECT_FALSE(chosen);
  EXPECT_STREQ(path, "untouched");
  const std::vector<w32test::MessageBoxRecord> boxes = w32test::ReadMessageBoxLog(log);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Alert");
  EXPECT_EQ(boxes[0].text, "No file dialog is installed: the game needs zenity to choose a file.");
}

}  // namespace
