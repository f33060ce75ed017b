/*
 * Checks host::WriteFileAtomic on real files: a write that succeeds leaves exactly the new bytes,
 * one that fails leaves what was there. Each test gets its own temporary folder from the fixture
 * and looks at the file and, where leftovers matter, at the folder's listing, since a forgotten
 * temporary shows up as an extra name. Failures are forced through a switch in w32test that
 * outlives the fixture and so has to be reset.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/test/w32test.h"
#include "host/w32atomic.h"
#include "tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class AtomicWrite : public testing::Test {
 protected:
  // Runs even when an ASSERT ends the test early, so a step set to fail cannot reach the next
  // test's writes.
  void TearDown() override { w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone); }

  std::string PathOf(const char* name) const { return (folder_.path() / name).string(); }

  static std::string Read(const std::string& path) { return quorvel_test::TempFolder::Read(path); }

  // The directory iterator promises no order, so comparing the result with a fixed list works only
  // while one name is expected.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  static bool Write(const std::string& path, const std::string& bytes) {
    return host::WriteFileAtomic(path.c_str(), bytes.data(), bytes.size());
  }

  quorvel_test::TempFolder folder_;
};

TEST_F(AtomicWrite, ReplacesTheWholeFile) {
  const std::string path = PathOf("profiles.xml");
  ASSERT_TRUE(Write(path, "a longer first version"));
  ASSERT_TRUE(Write(path, "short"));
  EXPECT_EQ(Read(path), "short");
  // Zero bytes are a valid content: the file must stay, emptied, rather than vanish or keep
  // "short".
  ASSERT_TRUE(Write(path, ""));
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_EQ(Names(), std::vector<std::string>{"profiles.xml"});
}

TEST_F(AtomicWrite, TakesWindowsStylePaths) {
  fs::create_directory(PathOf("Pict"));
  // The folder on disk is "Pict" and the path says "pict" with backslashes, so both the separators
  // and the letter case have to be resolved.
  ASSERT_TRUE(Write(folder_.path().string() + "\\pict\\00000007.bin", "picture"));
  EXPECT_EQ(Read(PathOf("Pict/00000007.bin")), "picture");
}

TEST_F(AtomicWrite, KeepsThePermissionBitsOfTheOldFileOrTakesTheGivenOnes) {
  const std::string path = PathOf("record.bin");
  ASSERT_TRUE(Write(path, "old"));
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(Write(path, "new"));
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const std::string made = PathOf("private.reg");  // a new file takes the mode asked for
  ASSERT_TRUE(host::WriteFileAtomic(made.c_str(), "x", 1, 0600));
  EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AtomicWrite, AFailureAtAnyStepLeavesTheOldFileAndNoTemporary) {
  const std::string path = PathOf("profiles.xml");
  // The length is explicit because the text holds a zero byte: 3 + 1 + 8 = 12. Without it the
  // string would end at "old".
  const std::string old = std::string("old\0contents", 12);
  for (auto step : {w32test::AtomicWriteStep::kCreate, w32test::AtomicWriteStep::kWrite,
                    w32test::AtomicWriteStep::kSync, w32test::AtomicWriteStep::kRename}) {
    // The step failed in the previous round is still set here and would break the write that puts
    // the old contents back.
    w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone);
    ASSERT_TRUE(Write(path, old));
    w32test::FailAtomicWriteAt(step);
    EXPECT_FALSE(Write(path, "new contents"));
    EXPECT_EQ(Read(path), old) << static_cast<int>(step);
    EXPECT_EQ(Names(), std::vector<std::string>{"profiles.xml"}) << static_cast<int>(step);
  }
}

TEST_F(AtomicWrite, FailsWhereNoFileCanBeMade) {
  ASSERT_TRUE(Write(PathOf("plain"), "x"));
  EXPECT_FALSE(Write(PathOf("plain/inside"), "y"));    // the folder is a file
  EXPECT_FALSE(Write(PathOf("missing/inside"), "y"));  // the folder does not exist
  fs::create_directory(PathOf("folder"));
  EXPECT_FALSE(Write(PathOf("folder"), "y"));  // the target is a folder
  EXPECT_FALSE(host::WriteFileAtomic(nullptr, "y", 1));
  EXPECT_EQ(Read(PathOf("plain")), "x");
  EXPECT_TRUE(fs::is_directory(PathOf("folder")));
}

}  // namespace
