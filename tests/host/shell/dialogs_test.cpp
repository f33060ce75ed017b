/*
 * Drives the file dialogs and ShellExecuteA in two modes, chosen by the QUORVEL_HEADLESS variable.
 * Headless, a responder installed through w32test answers each dialog in-process and shell calls
 * are only recorded. Interactive, PATH is narrowed to a temporary bin folder, where small scripts
 * stand in for zenity and xdg-open and leave what they were given in files for the test to read.
 * Requests point into the fixture's own buffers, so a result is read from there after the call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "host/test/w32test.h"
#include "host/shell/w32dialogs.h"
#include "host/files/w32file.h"
#include "tests/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Pairs of description and patterns, each ended by a NUL; the literal's own terminator adds the
// second NUL that ends the list. The bar in the description is there for the zenity test, which
// expects it replaced.
constexpr char kFilter[] = "Images (*.bmp | *.jpg)\0*.bmp;*.jpg\0";

class DialogsTest : public testing::Test {
 protected:
  void SetUp() override { setenv("QUORVEL_HEADLESS", "1", 1); }
  void TearDown() override {
    setenv("QUORVEL_HEADLESS", "1", 1);
    w32test::ResetDialogs();
  }

  // The structure points at file_ and title_, so it must not outlive the fixture. The buffers are
  // not cleared here: a second request in the same test starts with what the first one left.
  OPENFILENAMEA Request() {
    OPENFILENAMEA request{};
    request.lStructSize = sizeof request;
    request.lpstrFilter = kFilter;
    request.lpstrFile = file_;
    request.nMaxFile = sizeof file_;
    request.lpstrFileTitle = title_;
    request.nMaxFileTitle = sizeof title_;
    request.lpstrTitle = "Find your files";
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
    return request;
  }

  quorvel_test::TempFolder folder_;
  char file_[MAX_PATH] = "";
  char title_[MAX_PATH] = "";
};

TEST_F(DialogsTest, AChosenFileComesBackAsFullPathNameAndOffsets) {
  const std::string here = host::ToWindowsPath(folder_.path().string());
  struct Case {
    std::string chosen;
    std::string path;
    const char* name;
    // Counted from just after the last dot: 4 in "cat.jpg", 9 in "Avatar.2.BMP", whose earlier dot
    // does not count.
    WORD extension;  // offset of the extension within the name, 0 for none
  } const cases[] = {
      {"pics/cat.jpg", here + "\\pics\\cat.jpg", "cat.jpg", 4},
      {"\\srv\\img\\Avatar.2.BMP", "\\srv\\img\\Avatar.2.BMP", "Avatar.2.BMP", 9},
      {"/tmp/noext", "\\tmp\\noext", "noext", 0},
  };
  for (const Case& c : cases) {
    w32test::SetFileDialogResponder(
        [&](const OPENFILENAMEA&, bool) { return w32test::ChooseFile(c.chosen); });
    OPENFILENAMEA request = Request();
    ASSERT_TRUE(GetOpenFileNameA(&request)) << c.chosen;
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(std::string(file_), c.path);
    EXPECT_STREQ(title_, c.name);
    EXPECT_STREQ(file_ + request.nFileOffset, c.name);
    // nFileExtension counts from the start of the full path, so the name's offset is added. In
    // "\srv\img\Avatar.2.BMP" the name starts at 9 and the extension at 9 + 9 = 18. Without an
    // extension it is plain 0, not the name's offset.
    EXPECT_EQ(request.nFileExtension, c.extension == 0 ? 0 : request.nFileOffset + c.extension) << c.chosen;
  }
}

TEST_F(DialogsTest, TheResponderSeesTheRequestAndWhichDialogItIs) {
  bool saw_save = false;
  std::string title;
  w32test::SetFileDialogResponder([&](const OPENFILENAMEA& request, bool save) {
    saw_save = save;
    title = request.lpstrTitle;
    return w32test::CancelDialog();
  });
  OPENFILENAMEA request = Request();
  // Save goes first, so saw_save has to turn true and then false again; a responder that was not
  // called, or got a fixed value, fails one of the two checks.
  EXPECT_FALSE(GetSaveFileNameA(&request));
  EXPECT_TRUE(saw_save);
  EXPECT_EQ(title, "Find your files");
  EXPECT_FALSE(GetOpenFileNameA(&request));
  EXPECT_FALSE(saw_save);
}

// Every case returns FALSE, so only the extended error tells a cancel (0) from a failure. The long
// name is 3 + 300 characters, past the 260 of MAX_PATH; "long_name.jpg" needs 14 bytes with its
// NUL and gets 5.
TEST_F(DialogsTest, FailuresSetTheExtendedError) {
  struct Case {
    const char* what;
    w32test::FileDialogAnswer answer;
    DWORD struct_size;
    DWORD max_title;
    DWORD error;
  } const cases[] = {
      {"cancel", w32test::CancelDialog(), sizeof(OPENFILENAMEA), MAX_PATH, 0},
      {"scripted failure", w32test::FailDialog(CDERR_INITIALIZATION), sizeof(OPENFILENAMEA), MAX_PATH,
       CDERR_INITIALIZATION},
      {"name too long", w32test::ChooseFile("/a/" + std::string(300, 'n')), sizeof(OPENFILENAMEA), MAX_PATH,
       FNERR_BUFFERTOOSMALL},
      {"title buffer too small", w32test::ChooseFile("/a/long_name.jpg"), sizeof(OPENFILENAMEA), 5,
       FNERR_BUFFERTOOSMALL},
      {"bad structure size", w32test::ChooseFile("/a/b.jpg"), 76, MAX_PATH, CDERR_STRUCTSIZE},
  };
  for (const Case& c : cases) {
    w32test::SetFileDialogResponder([&](const OPENFILENAMEA&, bool) { return c.answer; });
    OPENFILENAMEA request = Request();
    request.lStructSize = c.struct_size;
    request.nMaxFileTitle = c.max_title;
    EXPECT_FALSE(GetOpenFileNameA(&request)) << c.what;
    EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
    // file_ is shared by all the cases, so a failing call must leave it untouched; a partial path
    // would show here.
    EXPECT_STREQ(file_, "") << c.what;
  }
}

TEST_F(DialogsTest, HeadlessWithoutAResponderCancels) {
  OPENFILENAMEA request = Request();
  EXPECT_FALSE(GetOpenFileNameA(&request));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// A stand-in for zenity that logs its arguments and answers as told.
void WriteFakeZenity(const quorvel_test::TempFolder& folder, const std::string& answer, int status) {
  // Only the shell's builtins are used, since PATH holds nothing but this bin folder. Each run
  // overwrites "args", one argument a line. The answer is printed whatever the status, so a
  // failing case also shows that the output is then ignored.
  folder.Write("bin/zenity", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" +
                                 (folder.path() / "args").string() + "\"\necho '" + answer + "'\nexit " +
                                 std::to_string(status) + "\n");
  fs::permissions(folder.path() / "bin/zenity", fs::perms::owner_all);
}

class InteractiveDialogsTest : public DialogsTest {
 protected:
  // The base SetUp is left out on purpose, as it would turn headless mode on. PATH is replaced
  // rather than extended, so a zenity or xdg-open installed on the machine cannot be found.
  void SetUp() override {
    unsetenv("QUORVEL_HEADLESS");
    const char* path = std::getenv("PATH");
    saved_path_ = path != nullptr ? path : "";
    setenv("PATH", (folder_.path() / "bin").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    DialogsTest::TearDown();
  }
  std::string saved_path_;
};

TEST_F(InteractiveDialogsTest, ZenityIsAskedWithTheRequestAndItsAnswerDelivered) {
  WriteFakeZenity(folder_, "/home/p/My Pictures/me.jpg", 0);
  // The folder is "Start" but the request says "start": the expected --filename=Start/ shows that
  // the name is matched without regard to case and passed on as it is on disk.
  fs::create_directory("Start");
  OPENFILENAMEA request = Request();
  request.lpstrInitialDir = "start";
  request.Flags |= OFN_OVERWRITEPROMPT;
  ASSERT_TRUE(GetSaveFileNameA(&request));
  EXPECT_STREQ(file_, "\\home\\p\\My Pictures\\me.jpg");
  EXPECT_STREQ(title_, "me.jpg");
  EXPECT_EQ(
      quorvel_test::TempFolder::Read(folder_.path() / "args"),
      "--file-selection\n--modal\n--title=Find your files\n--save\n--confirm-overwrite\n--filename=Start/\n"
      "--file-filter=Images (*.bmp / *.jpg) | *.bmp *.jpg\n");
}

// Closing zenity is a cancel; a zenity that is missing or breaks is a
// failure with its code, not a cancel the game would take for the person's.
TEST_F(InteractiveDialogsTest, ZenityClosedIsACancelAndMissingOrBrokenAFailure) {
  const struct {
    const char* name;
    bool installed;
    int status;
    DWORD error;
  } cases[] = {
      {"closed", true, 1, 0},
      {"broken", true, 255, CDERR_INITIALIZATION},
      {"missing", false, 0, CDERR_INITIALIZATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the script of the case before, or "missing" would find it; on the first round
    // there is nothing to remove, which is no error.
    fs::remove(folder_.path() / "bin/zenity");
    if (c.installed) WriteFakeZenity(folder_, "/tmp/x.jpg", c.status);
    OPENFILENAMEA request = Request();
    EXPECT_FALSE(GetOpenFileNameA(&request));
    EXPECT_EQ(CommDlgExtendedError(), c.error);
    EXPECT_STREQ(file_, "");
  }
}

// A web page opens through xdg-open; without it the call fails.
TEST_F(InteractiveDialogsTest, WebPagesOpenThroughXdgOpenAndFailWithoutIt) {
  const std::string url = "http://example.invalid/quorvel";
  EXPECT_EQ(reinterpret_cast<intptr_t>(
                ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL)),
            SE_ERR_NOASSOC);
  // The script writes to a ".part" file and renames it, so once "opened" exists it is complete and
  // the polling below cannot read it half written.
  const fs::path opened = folder_.path() / "opened";
  // The test's PATH holds only the stand-ins, hence /bin/mv.
  folder_.Write("bin/xdg-open", "#!/bin/sh\necho \"$1\" > \"" + opened.string() + ".part\"\n/bin/mv \"" +
                                    opened.string() + ".part\" \"" + opened.string() + "\"\n");
  fs::permissions(folder_.path() / "bin/xdg-open", fs::perms::owner_all);
  // ShellExecute reports success as any value above 32; the error codes lie at or below it.
  EXPECT_GT(reinterpret_cast<intptr_t>(
                ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL)),
            32);
  // The opener runs detached: wait for its answer.
  for (int i = 0; i < 500 && !fs::exists(opened); ++i) usleep(10000);
  EXPECT_EQ(quorvel_test::TempFolder::Read(opened), url + "\n");
}

TEST_F(InteractiveDialogsTest, OpeningAMissingFileFailsWithoutLaunchingAnything) {
  // No xdg-open stands in the bin folder here either, yet the error is SE_ERR_FNF and not
  // SE_ERR_NOASSOC: the file is looked for before the opener matters.
  EXPECT_EQ(reinterpret_cast<intptr_t>(
                ShellExecuteA(nullptr, "open", "no\\such.html", nullptr, nullptr, SW_SHOWMAXIMIZED)),
            SE_ERR_FNF);
  EXPECT_TRUE(w32test::ShellExecutions().empty());
}

TEST_F(DialogsTest, HeadlessShellCallsAreRecordedNotRun) {
  const HINSTANCE result = ShellExecuteA(nullptr, "open", "mailto:", nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_GT(reinterpret_cast<intptr_t>(result), 32);
  const std::vector<w32test::ShellRecord> calls = w32test::ShellExecutions();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].verb, "open");
  EXPECT_EQ(calls[0].file, "mailto:");
  EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
}

}  // namespace
