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
  void SetUp() override { setenv("QUORVEL_DATA_DIR", (folder_.path() / "share").c_str(), 1); }
  void TearDown() override { w32test::UseRealVersion(); }

  static std::string Windows(const fs::path& path) { return host::ToWindowsPath(path.string()); }

  quorvel_test::TempFolder folder_;
};

TEST_F(DataFolder, IsMadeOnceAndFoundAgain) {
  const fs::path profiles = folder_.path() / "share" / "Tervanik" / "Quorvel" / "PROFILES";
  char path[MAX_PATH];
  ASSERT_EQ(MakeDataFolder(path, "Tervanik", "Quorvel\\PROFILES", 1), 1);
  EXPECT_TRUE(fs::is_directory(profiles));
  EXPECT_EQ(path, Windows(profiles));

  folder_.Write("share/Tervanik/Quorvel/PROFILES/profiles.xml", "kept");
  const auto before = fs::last_write_time(profiles);
  char again[MAX_PATH];
  ASSERT_EQ(MakeDataFolder(again, "Tervanik", "Quorvel\\PROFILES", 1), 1);
  EXPECT_STREQ(again, path);
  EXPECT_EQ(fs::last_write_time(profiles), before);
  EXPECT_EQ(quorvel_test::TempFolder::Read(profiles / "profiles.xml"), "kept");
}

TEST_F(DataFolder, FailsOnAnOldSystemOrAFileInTheWay) {
  char path[MAX_PATH];
  w32test::SetVersion(4, 0, 1381, 2, "");
  EXPECT_EQ(MakeDataFolder(path, "Tervanik", "Quorvel\\PROFILES", 5), 0);
  EXPECT_FALSE(fs::exists(folder_.path() / "share" / "Tervanik"));
  EXPECT_EQ(MakeDataFolder(path, "Tervanik", "Quorvel\\PROFILES", 4), 1);

  folder_.Write("share/Blocked", "a file, not a folder");
  EXPECT_EQ(MakeDataFolder(path, "Blocked", "Quorvel\\PROFILES", 1), 0);
  EXPECT_EQ(path, Windows(folder_.path() / "share" / "Blocked"));
}

}  // namespace
