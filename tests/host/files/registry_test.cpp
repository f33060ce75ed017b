/*
 * Drives the Windows registry calls against hive files in a temporary folder, and checks the
 * hive's text format in memory. Each Registry test points QUORVEL_REGISTRY_DIR at its own folder,
 * then works mostly through SetText and GetText, which open and close a key on each call. To get a
 * second process, a test runs this same program again with its job in an environment variable;
 * HelperRole picks that up before the tests start, does the job and turns the outcome into the
 * exit code. The RegistryHive tests use no folder: they go through Create, Serialise and Parse
 * directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/test/w32test.h"
#include "host/files/w32reghive.h"
#include "host/files/w32registry.h"
#include "tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using quorvel_test::TempFolder;

constexpr const char* kGameKey = "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver";

// Sets a value through a freshly opened key, as a separate program would.
LSTATUS SetText(HKEY root, const char* key_path, const char* name, const std::string& text) {
  HKEY key = nullptr;
  // Creating also opens a key that is already there, so callers need not know whether the hive
  // holds the path yet.
  LSTATUS status = RegCreateKeyExA(root, key_path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  // The size leaves out the terminating null, so exactly the bytes of text are stored.
  // "0123456789" becomes a value of 10 bytes, which the size checks further down count on.
  status = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                          static_cast<DWORD>(text.size()));
  RegCloseKey(key);
  return status;
}

// The value's text, or "<missing>".
std::string GetText(HKEY root, const char* key_path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, key_path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<missing>";
  char data[256];
  DWORD size = sizeof data;
  // A value longer than the 256 byte buffer also ends as "<missing>", because the query then fails
  // with ERROR_MORE_DATA. Tests that read through GetText have to keep their texts shorter.
  LSTATUS status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  // The length comes from size, not from a null, since SetText stores none.
  return status == ERROR_SUCCESS ? std::string(data, size) : "<missing>";
}

// When a test below starts this program again as a helper, the helper does
// its work here, before any test runs, and exits with 0 on success.
//   set:NAME:TEXT    writes NAME=TEXT into the game key of the machine hive
//   expect:NAME:TEXT exits 0 only when NAME holds TEXT
//   fill:PREFIX:N    writes PREFIX0 .. PREFIX(N-1), one change at a time
class HelperRole : public testing::Environment {
 public:
  void SetUp() override {
    const char* role = std::getenv("QUORVEL_REGISTRY_HELPER");
    // Leaving through std::exit hands Run's result to the shell as the exit status, which the
    // waiting test gets back from std::system.
    if (role != nullptr) std::exit(Run(role));
  }

 private:
  static int Run(const std::string& role) {
    // Only the first two colons split, so the last part may hold colons but NAME may not. In
    // "set:app_path:new" they stand at 3 and 12, which gives "set", the 8 characters "app_path",
    // and "new". Both colons must be present.
    size_t first = role.find(':'), second = role.find(':', first + 1);
    std::string verb = role.substr(0, first);
    std::string name = role.substr(first + 1, second - first - 1);
    std::string arg = role.substr(second + 1);
    if (verb == "set")
      return SetText(HKEY_LOCAL_MACHINE, kGameKey, name.c_str(), arg) == ERROR_SUCCESS ? 0 : 1;
    if (verb == "expect") return GetText(HKEY_LOCAL_MACHINE, kGameKey, name.c_str()) == arg ? 0 : 1;
    // Any verb other than set and expect lands here. Each round opens and closes the key anew, so
    // two helpers running together can interleave between single values.
    for (int i = 0; i < std::atoi(arg.c_str()); ++i) {
      std::string value_name = name + std::to_string(i);
      if (SetText(HKEY_LOCAL_MACHINE, kGameKey, value_name.c_str(), "v") != ERROR_SUCCESS) return 1;
    }
    return 0;
  }
};
// The initialiser runs before main, early enough for the environment to be known when the tests
// start. GoogleTest takes ownership of the object, so it must not be deleted here.
testing::Environment* const helper_role = testing::AddGlobalTestEnvironment(new HelperRole);

class Registry : public testing::Test {
 protected:
  void SetUp() override {
    // Helpers inherit this variable through the shell, which is how they come to work on the same
    // hive files as the test.
    setenv("QUORVEL_REGISTRY_DIR", (folder_.path() / "config").c_str(), 1);
    unsetenv("QUORVEL_REGISTRY_HELPER");
  }

  // Runs this test program as a helper in the same registry folder. The filter names
  // one quick test, because the helper only starts when some test would run.
  static std::string Helper(const std::string& role) {
    // The single quotes keep the shell from touching backslashes in the role, so a role must not
    // contain a single quote itself. The link is resolved here because /proc/self/exe would name
    // another program once the shell looked at it. If the test in the filter is renamed, the
    // filter must follow, or the helper finds no test to run and skips its job.
    return "QUORVEL_REGISTRY_HELPER='" + role + "' " + fs::read_symlink("/proc/self/exe").string() +
           " --gtest_filter=RegistryHive.ABrokenLineCostsOnlyThatLine >/dev/null 2>&1";
  }

  fs::path HiveFile(const char* name) const { return folder_.path() / "config" / name; }

  TempFolder folder_;
};

TEST_F(Registry, ValuesPassBetweenProcesses) {
  ASSERT_EQ(std::system(Helper("set:app_path:\\opt\\quorvel\\").c_str()), 0);
  EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, kGameKey, "app_path"), "\\opt\\quorvel\\");

  ASSERT_EQ(SetText(HKEY_LOCAL_MACHINE, kGameKey, "ScreenSaverIsAble", "True"), ERROR_SUCCESS);
  EXPECT_EQ(std::system(Helper("expect:ScreenSaverIsAble:True").c_str()), 0);
  // The wrong text must make the helper fail. Without this check, a helper that exited with 0
  // before comparing anything would pass the line above.
  EXPECT_NE(std::system(Helper("expect:ScreenSaverIsAble:False").c_str()), 0);
}

TEST_F(Registry, AnOpenKeySeesChangesMadeByAnotherProcess) {
  ASSERT_EQ(SetText(HKEY_LOCAL_MACHINE, kGameKey, "app_path", "old"), ERROR_SUCCESS);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  // The key stays open across the other process's write. The query below goes through that same
  // handle, so a copy of the values taken when the key was opened would still give "old".
  ASSERT_EQ(std::system(Helper("set:app_path:new").c_str()), 0);
  char data[16];
  DWORD size = sizeof data;
  ASSERT_EQ(RegQueryValueExA(key, "app_path", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(data, size), "new");
  RegCloseKey(key);
}

TEST_F(Registry, TwoProcessesWritingAtOnceKeepEveryValue) {
  // Both helpers run in the background at once. A plain wait exits with 0 whatever its jobs
  // returned, so a helper that failed shows up only as a missing value in the loops below. A
  // writer that saved a stale copy of the hive would likewise drop some of the other's 40 names.
  std::string both = "(" + Helper("fill:a:40") + ") & (" + Helper("fill:b:40") + ") & wait";
  ASSERT_EQ(std::system(both.c_str()), 0);
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < 40; ++i) {
      std::string name = prefix + std::to_string(i);
      EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, kGameKey, name.c_str()), "v") << name;
    }
  }
}

TEST_F(Registry, OpeningFollowsTheSystemRules) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  ASSERT_EQ(SetText(HKEY_LOCAL_MACHINE, kGameKey, "x", "1"), ERROR_SUCCESS);
  struct Case {
    const char* path;
    LSTATUS expected;
  } cases[] = {
      {"SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\", ERROR_SUCCESS},  // a final separator is allowed
      {"software\\TERVANIK\\quorvel\\screensaver", ERROR_SUCCESS},    // case does not count
      {"\\SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver", ERROR_BAD_PATHNAME},
      {"SOFTWARE\\\\Tervanik", ERROR_BAD_PATHNAME},
      {"/SOFTWARE/Tervanik", ERROR_FILE_NOT_FOUND},  // '/' is part of a name
      {"SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\Missing", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.path, 0, KEY_READ, &key), c.expected) << c.path;
    // A failed open has to set key back to null. The handle from the case before is already closed
    // but still in the variable, and closing it a second time would give ERROR_INVALID_HANDLE
    // here.
    if (key != nullptr) {
      EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
  }
  // The user hive holds the desktop key from the start; the machine hive not.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Control Panel\\Desktop", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
}

// Every user's machine hive starts with the keys of the game folder's list,
// which the game then writes into without making them.
TEST_F(Registry, TheMachineHiveHoldsTheKeysTheInstallationMakes) {
  folder_.Write("game/machine-keys.txt",
                "# made by the installation\r\nSOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\r\n");
  setenv("QUORVEL_GAME_DIR", (folder_.path() / "game").c_str(), 1);
  HKEY key = nullptr;
  // This opens and does not create, so success means that the key came from the list, with its CR
  // LF ending stripped.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const std::string path = "/usr/share/quorvel/";
  EXPECT_EQ(RegSetValueExA(key, "app_path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.data()),
                           static_cast<DWORD>(path.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, kGameKey, "app_path"), path);
  EXPECT_NE(TempFolder::Read(HiveFile("HKLM.reg")).find("app_path"), std::string::npos)
      << "written to the file";
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tervanik\\Other", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND)
      << "a key the list does not name";
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "# made by the installation", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);

  unsetenv("QUORVEL_GAME_DIR");
  // The file now holds nothing but its header line, so the key found earlier cannot come from the
  // saved hive, and with the variable unset it cannot come from a list either.
  folder_.Write("config/HKLM.reg", "QUORVEL-REGISTRY 1\n");
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
      << "no list, no key";
}

TEST_F(Registry, QueriesReportSizesAndNeverOverrun) {
  ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", "0123456789"),
            ERROR_SUCCESS);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  // With no buffer the query succeeds and only reports type and size. The name is in lower case on
  // purpose, as value names ignore case too.
  EXPECT_EQ(RegQueryValueExA(key, "scrnsave.exe", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 10u);

  // The filler shows any byte written. A buffer of 5 for a value of 10 must stay untouched while
  // size changes from 5 to the 10 that are needed.
  char small[5] = {'#', '#', '#', '#', '#'};
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(key, "SCRNSAVE.EXE", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(std::string(small, 5), "#####");

  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  const BYTE one = 1;
  EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_BINARY, &one, 1), ERROR_ACCESS_DENIED);  // opened read-only
  RegCloseKey(key);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, DeletedValuesStayDeleted) {
  ASSERT_EQ(SetText(HKEY_LOCAL_MACHINE, kGameKey, "app_path", "x"), ERROR_SUCCESS);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "APP_PATH"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "app_path"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  // A new process has only the hive file to go by, so this checks that the deletion was saved and
  // not just applied in memory.
  EXPECT_NE(std::system(Helper("expect:app_path:x").c_str()), 0);
}

TEST_F(Registry, AFailedWriteKeepsTheOldHiveAndReportsIt) {
  ASSERT_EQ(SetText(HKEY_LOCAL_MACHINE, kGameKey, "app_path", "old"), ERROR_SUCCESS);
  std::string before = TempFolder::Read(HiveFile("HKLM.reg"));
  for (auto step : {w32test::AtomicWriteStep::kCreate, w32test::AtomicWriteStep::kWrite,
                    w32test::AtomicWriteStep::kRename}) {
    w32test::FailAtomicWriteAt(step);
    EXPECT_EQ(SetText(HKEY_LOCAL_MACHINE, kGameKey, "app_path", "new"),
              static_cast<LSTATUS>(ERROR_WRITE_FAULT));
    // The fault is switched off before anything is read, and so that it cannot reach the next
    // round or a later test. The file must then match byte for byte, and the value in memory must
    // have gone back to "old" as well.
    w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone);
    EXPECT_EQ(TempFolder::Read(HiveFile("HKLM.reg")), before);
    EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, kGameKey, "app_path"), "old");
  }
}

TEST(RegistryHive, FileTextRoundTripsEveryKindOfValue) {
  host::RegHive hive;
  host::RegKey& key = hive.Create("SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver");
  key.SetValue("app_path", 1, "\\opt\\quorvel\\");
  // The explicit length keeps the null at the end; built from the literal alone, the string would
  // stop at 4 bytes.
  key.SetValue("ScreenSaverIsAble", 3, std::string("True\0", 5));
  key.SetValue("quote\"and\nnewline", 1, std::string("a\"b\\c\x01\x7f\xc3\xa9", 9));
  // A dword is kept as its four bytes, lowest first, so 2a 00 00 00 is written as 0000002a.
  key.SetValue("Count", 4, std::string("\x2a\0\0\0", 4));
  key.SetValue("", 7, std::string("a\0\0", 3));
  std::string text = hive.Serialise();
  EXPECT_NE(text.find("\"app_path\"=sz:\"\\\\opt\\\\quorvel\\\\\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"ScreenSaverIsAble\"=binary:54 72 75 65 00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Count\"=dword:0000002a\n"), std::string::npos) << text;
  EXPECT_TRUE(host::RegHive::Parse(text) == hive);
  EXPECT_NE(host::RegHive::Parse(text).Find("software\\tervanik"), nullptr);  // levels above exist
}

TEST(RegistryHive, ABrokenLineCostsOnlyThatLine) {
  // The four lines after "good" each have one defect: no closing quote, a single hex digit, an
  // unreadable type, and 3 dword digits where Serialise writes 8. The bad key line also ends the
  // section before it, so "after", well formed as it is, must not end up in A\B.
  const char* text =
      "QUORVEL-REGISTRY 1\n"
      "[A\\B]\n"
      "\"good\"=sz:\"yes\"\n"
      "\"cut\"=sz:\"no\n"
      "\"odd\"=binary:5\n"
      "\"type\"=hex(x):00\n"
      "\"dword\"=dword:123\n"
      "[\\bad]\n"
      "\"lost\"=sz:\"under a bad key\"\n"
      "\"after\"=dword:00000001\r\n";
  host::RegHive hive = host::RegHive::Parse(text);
  const host::RegKey* key = hive.Find("a\\b");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->values.size(), 1u);
  EXPECT_EQ(key->values[0].name, "good");
  // A and A\B: creating a key creates the levels above it, and each level counts.
  EXPECT_EQ(hive.KeyCount(), 2u);
}

// A hive file edited by hand on a system that ends lines with CR LF loads
// the same keys and values as the file with LF endings.
TEST(RegistryHive, CrLfLineEndingsLoadLikeLf) {
  host::RegHive hive;
  host::RegKey& saver = hive.Create("SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver");
  saver.SetValue("app_path", 1, "\\opt\\quorvel\\");
  saver.SetValue("ScreenSaverIsAble", 3, std::string("True\0", 5));
  saver.SetValue("", 7, std::string("a\0\0", 3));
  host::RegKey& game = hive.Create("SOFTWARE\\Tervanik\\Quorvel\\Game");
  game.SetValue("Count", 4, std::string("\x2a\0\0\0", 4));
  // The name and the text hold line breaks of their own. They survive the conversion below only if
  // Serialise writes them as escapes; a raw LF in the text would gain another CR.
  game.SetValue("line\nbreak", 1, "two\r\nlines");
  const std::string lf = hive.Serialise();
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_NE(crlf, lf);
  const host::RegHive fromCrLf = host::RegHive::Parse(crlf);
  EXPECT_TRUE(fromCrLf == host::RegHive::Parse(lf));
  EXPECT_TRUE(fromCrLf == hive);
  const host::RegKey* key = fromCrLf.Find("software\\tervanik\\quorvel\\game");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->values.size(), 2u);
}

}  // namespace
