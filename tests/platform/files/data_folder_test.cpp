/*
 * Checks that the data folder is made under the share folder named by an environment variable, and
 * that its full Windows path is given back whether or not it could be made. The tests call
 * MakeDataFolder with a company folder, a subfolder and a lowest system version, then compare the
 * result, 1 or 0, with what is on disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/test/w32test.h"
#include "host/core/w32base.h"
#include "host/files/w32file.h"
#include "platform/files/DataFolder.h"
#include "tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class DataFolder : public testing::Test {
 protected:
  // The share folder itself does not exist yet, so the first successful call has to make it along
  // with the levels below.
  void SetUp() override { setenv("QUORVEL_DATA_DIR", (folder_.path() / "share").c_str(), 1); }
  void TearDown() override { w32test::UseRealVersion(); }

  static std::string Windows(const fs::path& path) { return host::ToWindowsPath(path.string()); }

  quorvel_test::TempFolder folder_;
};

TEST_F(DataFolder, IsMadeOnceAndFoundAgain) {
  const fs::path profiles = folder_.path() / "share" / "Tervanik" / "Quorvel" / "PROFILES";
  std::string path;
  ASSERT_EQ(MakeDataFolder(path, "Tervanik", "Quorvel\\PROFILES", 1), 1);
  EXPECT_TRUE(fs::is_directory(profiles));
  EXPECT_EQ(path, Windows(profiles));

  folder_.Write("share/Tervanik/Quorvel/PROFILES/profiles.xml", "kept");
  // A folder's write time changes when an entry is added or removed, so an equal time afterwards
  // shows that the second call left the folder alone.
  const auto before = fs::last_write_time(profiles);
  std::string again;
  ASSERT_EQ(MakeDataFolder(again, "Tervanik", "Quorvel\\PROFILES", 1), 1);
  EXPECT_EQ(again, path);
  EXPECT_EQ(fs::last_write_time(profiles), before);
  EXPECT_EQ(quorvel_test::TempFolder::Read(profiles / "profiles.xml"), "kept");
}

// A folder that cannot be made is still named whole, so that the game's
// saves fail there and say where, and never land higher up.
TEST_F(DataFolder, FailsOnAnOldSystemOrAFileInTheWayNamingTheFolderWanted) {
  const std::string wanted = Windows(folder_.path() / "share" / "Tervanik" / "Quorvel" / "PROFILES");
  std::string path;
  // The system now reports major version 4, so a lowest version of 5 is refused before anything is
  // created, while 4 is accepted further down.
  w32test::SetVersion(4, 0, 1381, 2, "");
  EXPECT_EQ(MakeDataFolder(path, "Tervanik", "Quorvel\\PROFILES", 5), 0);
  EXPECT_EQ(path, wanted);
  EXPECT_FALSE(fs::exists(folder_.path() / "share" / "Tervanik"));
  EXPECT_EQ(MakeDataFolder(path, "Tervanik", "Quorvel\\PROFILES", 4), 1);

  // A plain file stands where the first level should go, so the levels below it cannot be created.
  folder_.Write("share/Blocked", "a file, not a folder");
  EXPECT_EQ(MakeDataFolder(path, "Blocked", "Quorvel\\PROFILES", 1), 0);
  EXPECT_EQ(path, Windows(folder_.path() / "share" / "Blocked" / "Quorvel" / "PROFILES"));
}

// Up to the system's path limit the folder is made; past it, it is named.
TEST_F(DataFolder, LongFoldersAreMadeOrNamed) {
  struct Case {
    size_t length;
    int made;
  };
  // The part added after the share folder has 26 characters. 240 thus becomes 266, already past
  // the classic Windows limit of 260, and kPathBytes - 40 becomes kPathBytes - 14, which still
  // leaves room for the terminator.
  const Case kCases[] = {{240, 1}, {300, 1}, {host::kPathBytes - 40, 1}, {host::kPathBytes + 100, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.length);
    const std::string share = quorvel_test::PathOfLength(folder_.path() / "long", c.length);
    setenv("QUORVEL_DATA_DIR", share.c_str(), 1);
    std::string path;
    EXPECT_EQ(MakeDataFolder(path, "Tervanik", "Quorvel\\PROFILES", 1), c.made);
    const std::string wanted = share + "/Tervanik/Quorvel/PROFILES";
    EXPECT_EQ(path, Windows(wanted));
    // Without an error code is_directory would throw for the path that is too long, instead of
    // giving false.
    std::error_code tooLong;
    EXPECT_EQ(fs::is_directory(wanted, tooLong), c.made == 1);
    fs::remove_all(folder_.path() / "long");
  }
}

}  // namespace
