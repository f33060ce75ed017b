/*
 * Runs the screensaver's start-up, from the stored app_path to the window or message box it ends
 * in, without a real window or registry. An environment variable points the registry at a
 * temporary folder, WriteKey fills it, and then ReadAppPath, FindGameFolder or SaverAppMain is
 * called. The outcome is read from the return value, the BaseFolder() buffer, the recorded message
 * boxes and the counts kept by FakeShell. The buffer, the boxes and the environment belong to the
 * process and not to a test, so they have to be set or cleared before the call they influence.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/GGameApp.h"
#include "base/data/FileReading.h"
#include "graphics/store/GDataFileCache.h"
#include "host/files/w32file.h"
#include "host/test/w32test_msgbox.h"
#include "platform/files/GRegistryKey.h"
#include "saver/SaverStartup.h"
#include "tests/TempFolder.h"

namespace {

constexpr const char* kCannotStartMessage = "Cannot initialize the screen saver! Please reinstall.";
constexpr const char* kNoOptions = "This screen saver has no options that you can set.";

class SaverStartup : public testing::Test {
 protected:
  void SetUp() override {
    // Must come before WriteKey or a start-up call, so that both use this test's own folder. The
    // cases that need an untouched registry set the variable again.
    setenv("QUORVEL_REGISTRY_DIR", (folder.path() / "config").c_str(), 1);
    w32test::ResetMessageBoxes();
  }
  void TearDown() override {
    // The buffer outlives the fixture; clearing all of it keeps a path found by one test from
    // helping the next.
    std::memset(BaseFolder(), 0, kBaseFolderSize);
    w32test::ResetMessageBoxes();
  }

  // The installation's key, with the values given (null: left out).
  static void WriteKey(const std::string* appPath, const char* enabled) {
    GRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, true, false);
    // A failed ASSERT returns from this helper alone; the calling test carries on without the
    // values.
    ASSERT_EQ(key.failed, 0);
    // Written with exactly the string's size and no added terminator, so a case decides for itself
    // whether the stored value ends in a null byte. The other value is written with its
    // terminator: "True" takes 5 bytes.
    if (appPath != nullptr) key.WriteBinary("app_path", appPath->data(), static_cast<int>(appPath->size()));
    if (enabled != nullptr)
      key.WriteBinary("ScreenSaverIsAble", enabled, static_cast<int>(std::strlen(enabled) + 1));
  }

  // Caption and text are joined, as in "Alert: ...", so comparing one vector checks the number of
  // boxes, their order and both strings.
  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : w32test::MessageBoxes()) texts.push_back(box.caption + ": " + box.text);
    return texts;
  }

  quorvel_test::TempFolder folder;
};

// A path that does not fit must be refused and leave the base folder empty; a shortened path would
// name some other folder.
TEST_F(SaverStartup, AppPathFillsTheBaseFolderOnlyWhenItFitsWhole) {
  struct Case {
    const char* name;
    bool key;
    bool value;
    std::string appPath;
    bool read;
    std::string base;
  };
  // The buffer needs one byte for the terminator, so kBaseFolderSize - 1 characters is the limit.
  // With '\0' appended, this string takes as many stored bytes as tooLong yet must be accepted, so
  // the stored size alone cannot decide.
  const std::string fits(kBaseFolderSize - 1, 'a');
  const std::string tooLong(kBaseFolderSize, 'a');
  // The explicit length 8 keeps the terminator in the value: "/opt/q/" is 7 characters, and
  // without the length the string would stop before the null byte.
  const Case cases[] = {
      {"no key", false, false, "", false, ""},
      {"no value", true, false, "", false, ""},
      {"game folder", true, true, "/opt/quorvel/", true, "/opt/quorvel/"},
      {"stored with its terminator", true, true, std::string("/opt/q/\0", 8), true, "/opt/q/"},
      {"longest that fits", true, true, fits, true, fits},
      {"longest with terminator", true, true, fits + '\0', true, fits},
      {"one byte too long", true, true, tooLong, false, ""},
      {"far too long", true, true, std::string(5000, 'b'), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const quorvel_test::TempFolder registry;
    setenv("QUORVEL_REGISTRY_DIR", (registry.path() / "config").c_str(), 1);
    if (c.key) WriteKey(c.value ? &c.appPath : nullptr, nullptr);
    // With a leftover path in place, an expected empty base shows that a failed read clears the
    // buffer and does not merely leave it alone.
    std::strcpy(BaseFolder(), "/stale/");
    EXPECT_EQ(ReadAppPath(), c.read);
    // Checked with a bound and as an ASSERT because the next line builds a string up to the
    // terminator and would run past the buffer if there were none.
    ASSERT_LT(strnlen(BaseFolder(), kBaseFolderSize), kBaseFolderSize) << "the base folder always ends";
    EXPECT_EQ(std::string(BaseFolder()), c.base);
  }
}

TEST_F(SaverStartup, DataFilesAreReadFromTheGameFolder) {
  folder.Write("game/Data3.dat", "game three");
  folder.Write("game/800x600/Interface/Data5.dat", "game five");
  folder.Write("elsewhere/Data3.dat", "wrong three");
  folder.Write("elsewhere/800x600/Interface/Data5.dat", "wrong five");
  const std::string appPath = (folder.path() / "game").string() + "/";
  WriteKey(&appPath, "True");
  // The working directory holds files of the same names with other contents, so a name opened
  // relative to it would give "wrong three" in place of "game three".
  std::filesystem::current_path(folder.path() / "elsewhere");
  ASSERT_TRUE(ReadAppPath());

  struct Case {
    int number;
    const char* folder;
    std::string contents;
  };
  // A null folder means the file lies directly in the base folder. Both kinds of slash must lead
  // to the same file.
  const Case cases[] = {
      {3, nullptr, "game three"},
      {5, "800x600/Interface", "game five"},
      {5, "800x600\\Interface", "game five"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder != nullptr ? c.folder : "no folder");
    std::unique_ptr<GDataFileCache> cache(GDataFileCache::Create(1));
    ASSERT_NE(cache, nullptr);
    int32_t size = -1;
    const uint8_t* bytes = cache->Load(c.number, &size, c.folder);
    ASSERT_NE(bytes, nullptr);
    // The string is built from the reported size, so a wrong size fails here as well as wrong
    // bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)), c.contents);
  }
}

TEST_F(SaverStartup, AGameFolderFillingTheBaseFolderLeavesNoRoomForNames) {
  // The name of kBaseFolderSize characters makes the path too long whatever the temporary folder
  // is called; the cut then leaves exactly the longest path that ReadAppPath accepts. Not one
  // character of a file name fits after it.
  const std::string longest =
      (folder.path() / std::string(kBaseFolderSize, 'd')).string().substr(0, kBaseFolderSize - 1);
  WriteKey(&longest, "True");
  ASSERT_TRUE(ReadAppPath());
  std::unique_ptr<GDataFileCache> cache(GDataFileCache::Create(1));
  ASSERT_NE(cache, nullptr);
  // The cast gives both list elements the type const char*; a bare nullptr would keep the loop's
  // list type from being deduced.
  for (const char* dataFolder : {static_cast<const char*>(nullptr), "800x600\\Interface"}) {
    // -1 is a marker: it survives only if Load gives up before storing a size.
    int32_t size = -1;
    EXPECT_EQ(cache->Load(3, &size, dataFolder), nullptr);
    EXPECT_EQ(size, -1) << "nothing was opened";
  }
}

// Stands in for the screensaver's window and records what the start-up asked.
class FakeShell : public GSaverShell {
 public:
  // Kept outside the shell because the start-up receives the shell as a unique_ptr and may destroy
  // it before the test looks at the counts.
  struct Record {
    int created = 0;
    int black = 0;
    SaverCommand command;
    int ran = 0;
  };
  // The record is held by reference and must outlive the shell. The result is what both window
  // calls return: nonzero for a window made, 0 for a failure.
  FakeShell(Record& record, int result) : record(record), result(result) {}
  int Create(const SaverCommand& command) override {
    ++record.created;
    record.command = command;
    return result;
  }
  int CreateBlack(const SaverCommand& command) override {
    ++record.black;
    record.command = command;
    return result;
  }
  // Returns at once, where a real window would run until it is ended, so SaverAppMain comes back
  // to the test.
  void Run() override { ++record.ran; }

 private:
  Record& record;
  int result;
};

// The rows also fix the order of the decisions: the options box comes before the enabled check,
// that check before the search for the game folder, and the search before the window is made.
TEST_F(SaverStartup, ModesRegistryAndFailuresLeadToTheirEnd) {
  // kNone stores no app_path, kGame stores a folder that counts as the game's, and kTooLong stores
  // a value one byte over what fits.
  enum class Path { kNone, kGame, kTooLong };
  struct Case {
    const char* line;
    bool key;
    const char* enabled;
    Path appPath;
    int createResult;
    int result;
    std::vector<std::string> boxes;
    int created;
    int black;
    int ran;
  };
  const std::string options = std::string("Quorvel: ") + kNoOptions;
  const std::string cannot = std::string("Alert: ") + kCannotStartMessage;
  // A value that is too long gives the same text as a missing one and is not quoted. These rows
  // need the folder beside the program to hold no game data, or the search would succeed there.
  const std::string noFolder =
      cannot + " The game's data is not in " + host::GameFolder() + "/ (beside the program).";
  // Example: "zembra --root" with no enabled value and createResult 0 calls CreateBlack once, gets
  // 0, never reaches Run and returns 1 with no box, hence the ending 0, 1, {}, 0, 1, 0.
  const Case cases[] = {
      // Configure shows its box even without the key or when disabled.
      {"zembra", false, nullptr, Path::kNone, 1, 0, {options}, 0, 0, 0},
      {"zembra -C:123", true, "true", Path::kGame, 1, 0, {options}, 0, 0, 0},
      // Not enabled, exactly "True" only: the system's switches end at once,
      // no box, no window.
      {"zembra /s", true, "true", Path::kGame, 1, 0, {}, 0, 0, 0},
      {"zembra /s", true, "True ", Path::kGame, 1, 0, {}, 0, 0, 0},
      {"zembra /t", true, "False", Path::kGame, 1, 0, {}, 0, 0, 0},
      {"zembra /p 5", true, nullptr, Path::kGame, 1, 0, {}, 0, 0, 0},
      {"zembra /a 5", true, nullptr, Path::kGame, 1, 0, {}, 0, 0, 0},
      {"zembra /s", false, nullptr, Path::kNone, 1, 0, {}, 0, 0, 0},
      // Not enabled, an X screensaver's switches keep its window black and
      // run until it is ended, game folder or not; a failure to make the
      // window has said so itself.
      {"zembra --root", true, "true", Path::kGame, 1, 0, {}, 0, 1, 1},
      {"zembra -root -window-id 5", false, nullptr, Path::kNone, 1, 0, {}, 0, 1, 1},
      {"zembra --window-id=5", true, nullptr, Path::kTooLong, 1, 0, {}, 0, 1, 1},
      {"zembra --root", true, nullptr, Path::kGame, 0, 1, {}, 0, 1, 0},
      // Enabled but the game's folder is unknown or would not fit: the box
      // names the folder looked in.
      {"zembra /s", true, "True", Path::kNone, 1, 1, {noFolder}, 0, 0, 0},
      {"zembra /t", true, "True", Path::kTooLong, 1, 1, {noFolder}, 0, 0, 0},
      // The window could not be made.
      {"zembra /s", true, "True", Path::kGame, 0, 1, {cannot}, 1, 0, 0},
      // Runs.
      {"zembra /p 123", true, "True", Path::kGame, 1, 0, {}, 1, 0, 1},
      {"\"/opt/a-b/zembra\" -S", true, "True", Path::kGame, 1, 0, {}, 1, 0, 1},
      {"zembra --root", true, "True", Path::kGame, 1, 0, {}, 1, 0, 1},
      // No password support: ends without a window.
      {"zembra /a 77", true, "True", Path::kGame, 1, 0, {}, 0, 0, 0},
  };
  // An empty 800x600 folder is enough for the start-up to take this as the game folder.
  std::filesystem::create_directories(folder.path() / "800x600");
  const std::string gamePath = folder.path().string() + "/";
  const std::string tooLong(kBaseFolderSize, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " enabled=" + (c.enabled != nullptr ? c.enabled : "(none)"));
    const quorvel_test::TempFolder registry;
    setenv("QUORVEL_REGISTRY_DIR", (registry.path() / "config").c_str(), 1);
    // Boxes pile up in one list for the process, so without this a row would also see those of the
    // rows before it.
    w32test::ResetMessageBoxes();
    if (c.key) {
      const std::string* appPath = c.appPath == Path::kGame      ? &gamePath
                                   : c.appPath == Path::kTooLong ? &tooLong
                                                                 : nullptr;
      WriteKey(appPath, c.enabled);
    }
    FakeShell::Record record;
    // Making the shell object is not counted, since the start-up may create one and then end
    // without asking it for a window.
    const int result = SaverAppMain(c.line, [&]() -> std::unique_ptr<GSaverShell> {
      return std::make_unique<FakeShell>(record, c.createResult);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(BoxTexts(), c.boxes);
    EXPECT_EQ(record.created, c.created);
    EXPECT_EQ(record.black, c.black);
    EXPECT_EQ(record.ran, c.ran);
    // The command is filled in by the window calls, so it means nothing without one. Comparing it
    // with the parser's own answer checks that it is passed on, not that it is parsed correctly.
    if (record.created != 0 || record.black != 0) {
      EXPECT_EQ(record.command.mode, ParseSaverCommandLine(c.line).mode);
      EXPECT_EQ(record.command.parent, ParseSaverCommandLine(c.line).parent);
    }
  }
}

// Uses literal values for mode and parent, so a parsing mistake shows here, where the comparison
// with the parser in the table would miss it.
TEST_F(SaverStartup, PreviewWindowGetsItsParentAndTheOptionsBoxItsIcon) {
  std::filesystem::create_directories(folder.path() / "800x600");
  const std::string gamePath = folder.path().string() + "/";
  WriteKey(&gamePath, "True");
  FakeShell::Record record;
  const auto make = [&]() -> std::unique_ptr<GSaverShell> { return std::make_unique<FakeShell>(record, 1); };
  EXPECT_EQ(SaverAppMain("zembra /p 123", make), 0);
  EXPECT_EQ(record.command.mode, kSaverPreview);
  EXPECT_EQ(record.command.parent, 123u);
  EXPECT_EQ(std::string(BaseFolder()), gamePath);

  w32test::ResetMessageBoxes();
  EXPECT_EQ(SaverAppMain("zembra /c", make), 0);
  const auto boxes = w32test::MessageBoxes();
  // An ASSERT, since boxes[0] must not be read from an empty list.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].flags, 0x30u) << "exclamation icon and an OK button";
}

// app_path is tried first and the folder beside the program second; a folder counts only if the
// data is found in it, not merely because it exists.
TEST_F(SaverStartup, AStaleOrMissingAppPathFallsBackToTheDataBesideTheProgram) {
  folder.Write("installed/800x600/Interface/Data5.dat", "five");
  // The data file is there but not under 800x600, so this folder must be turned down.
  folder.Write("nodata/Data5.dat", "not a game");
  const std::string installed = (folder.path() / "installed").string() + "/";
  const std::string nodata = (folder.path() / "nodata").string() + "/";
  const std::string gone = (folder.path() / "gone").string() + "/";
  struct Case {
    const char* name;
    const std::string* appPath;  // null: no value
    bool dataBeside;
    bool found;
    std::string base;
    std::string notFound;  // what the start-up says when nothing was found
  };
  const std::string besideFolder = (folder.path() / "beside").string();
  const std::string cannot = std::string(kCannotStartMessage) + " The game's data is ";
  // The folder without data also plays the one beside the program, so one row expects the same
  // path twice: in neither nodata/ (app_path) nor nodata/ (beside the program).
  const std::string nothingBeside = (folder.path() / "nodata").string() + "/ (beside the program).";
  folder.Write("beside/800x600/Interface/Data5.dat", "beside five");
  const Case cases[] = {
      {"app_path with the data", &installed, true, true, installed, ""},
      {"app_path moved away", &gone, true, true, besideFolder + "/", ""},
      {"app_path without the data", &nodata, true, true, besideFolder + "/", ""},
      {"no app_path", nullptr, true, true, besideFolder + "/", ""},
      {"app_path with the data, nothing beside", &installed, false, true, installed, ""},
      {"app_path moved away, nothing beside", &gone, false, false, "",
       cannot + "in neither " + gone + " (app_path) nor " + nothingBeside},
      {"app_path without the data, nothing beside", &nodata, false, false, "",
       cannot + "in neither " + nodata + " (app_path) nor " + nothingBeside},
      {"no app_path, nothing beside", nullptr, false, false, "", cannot + "not in " + nothingBeside},
  };
  const char* previous = std::getenv("QUORVEL_GAME_DIR");
  // Copied because a later setenv may invalidate the pointer from getenv; afterwards the pointer
  // serves only to tell an unset variable from an empty one.
  const std::string kept = previous != nullptr ? previous : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const quorvel_test::TempFolder registry;
    setenv("QUORVEL_REGISTRY_DIR", (registry.path() / "config").c_str(), 1);
    WriteKey(c.appPath, "True");
    // Set without a closing slash, while the expected base has one: the search has to add it.
    setenv("QUORVEL_GAME_DIR", c.dataBeside ? besideFolder.c_str() : (folder.path() / "nodata").c_str(), 1);
    std::strcpy(BaseFolder(), "/stale/");
    EXPECT_EQ(FindGameFolder(), c.found);
    EXPECT_EQ(std::string(BaseFolder()), c.base);
    if (!c.found) {
      // Asked while this case's registry and folder variable are still in place, as the text names
      // both folders.
      EXPECT_EQ(NoGameFolderText(), c.notFound);
    }
  }
  // The fixture does not restore this variable, so the test puts it back, or removes it if it was
  // not set before.
  if (previous != nullptr) {
    setenv("QUORVEL_GAME_DIR", kept.c_str(), 1);
  } else {
    unsetenv("QUORVEL_GAME_DIR");
  }
}

// Drawing in a window another program gave, the saver shows no box: a
// failure is written to stderr and the log, and the process ends with code 1
// at once (the forked child of the death test). In a window of its own the
// box is shown and the start-up returns.
TEST_F(SaverStartup, AFailureInAGivenWindowEndsWithoutABox) {
  std::filesystem::create_directories(folder.path() / "800x600");
  const std::string gamePath = folder.path().string() + "/";
  WriteKey(&gamePath, "True");
  const char* previousState = std::getenv("XDG_STATE_HOME");
  const std::string keptState = previousState != nullptr ? previousState : "";
  // Sends the log into the test's folder, where it can be read back and deleted.
  setenv("XDG_STATE_HOME", (folder.path() / "state").c_str(), 1);
  FakeShell::Record record;
  const auto failing = [&]() -> std::unique_ptr<GSaverShell> { return std::make_unique<FakeShell>(record, 0); };
  const std::string log = (folder.path() / "state" / "quorvel" / "Zembra.html").string();
  for (const char* line : {"zembra --root", "zembra -root", "zembra --root --window-id 0x60001A", "zembra /p 5"}) {
    SCOPED_TRACE(line);
    // Removes the log of the previous line, so a message found below was written by this one. A
    // file that is not there is no error.
    std::filesystem::remove(log);
    // The start-up runs in a child process, so its exit does not end the tests and its changes to
    // the record are lost here. What remains to check is the exit code, the text on stderr and the
    // log file on disk.
    EXPECT_EXIT(SaverAppMain(line, failing), testing::ExitedWithCode(1),
                std::string("zembra: Alert: ") + kCannotStartMessage);
    EXPECT_NE(quorvel_test::TempFolder::Read(log).find(kCannotStartMessage), std::string::npos)
        << "the reason is in the log";
  }
  w32test::ResetMessageBoxes();
  // The same failure with /s, which has its own window, runs in this process: it must return 1 and
  // leave one box.
  EXPECT_EQ(SaverAppMain("zembra /s", failing), 1);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string("Alert: ") + kCannotStartMessage});
  if (previousState != nullptr) {
    setenv("XDG_STATE_HOME", keptState.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
}

TEST_F(SaverStartup, NoWindowObjectReportsMemory) {
  // No key is written, and /s without a key would otherwise end with 0 and no box. The expected 2
  // therefore means that the shell is made and tested for null before the registry decides; 1
  // stays the code for a missing folder or window.
  EXPECT_EQ(SaverAppMain("zembra /s", [] { return std::unique_ptr<GSaverShell>(); }), 2);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"Alert: Not enough memory!! Close some application then try again!"});
}

}  // namespace
