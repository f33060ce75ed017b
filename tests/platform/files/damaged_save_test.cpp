/*
 * Checks how a damaged save is put aside before a new one can replace it, and how the name of that
 * copy is built and recognised. Each case sets up a profile folder with an older copy in it, makes
 * the atomic write fail where a rename is wanted, and then compares the result, the copy and the
 * original.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/test/w32test_atomic.h"
#include "platform/files/DamagedSave.h"
#include "tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class DamagedSaves : public testing::Test {
 protected:
  // The failure point outlives a test, so one that stops early must not leave later writes
  // failing.
  void TearDown() override { w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone); }
  quorvel_test::TempFolder folder_;
};

// A damaged file is kept aside whole, an empty one too, replacing an older
// copy; where no copy can be written it is renamed instead, so that nothing
// replaces it; without a file nothing is kept.
TEST_F(DamagedSaves, AFileIsCopiedOrElseRenamedBeforeAnythingReplacesIt) {
  struct Case {
    const char* what;
    bool present;
    std::string bytes;
    bool copyFails;
    KeptAside kept;
  };
  const Case kCases[] = {
      {"bytes", true, std::string("\x01\x02junk\0tail", 10), false, KeptAside::kCopied},
      {"empty", true, "", false, KeptAside::kCopied},
      {"no copy can be written", true, "junk", true, KeptAside::kRenamed},
      {"an empty file, no copy", true, "", true, KeptAside::kRenamed},
      {"no file", false, "", false, KeptAside::kNot},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A rename moves the original away and a copy replaces the older one, so each case needs a
    // fresh folder.
    fs::remove_all(folder_.path() / "prof");
    fs::create_directories(folder_.path() / "prof");
    folder_.Write("prof/file.bin.damaged", "an older copy");
    if (c.present) folder_.Write("prof/file.bin", c.bytes);
    if (c.copyFails) w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kCreate);
    EXPECT_EQ(KeepDamagedCopy("prof/file.bin"), c.kept);
    w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone);
    const fs::path copy = folder_.path() / "prof" / "file.bin.damaged";
    // Copied or renamed, the damaged bytes end up under the same name; the older copy survives
    // just where there was no file to keep.
    EXPECT_EQ(quorvel_test::TempFolder::Read(copy), c.present ? c.bytes : "an older copy");
    EXPECT_EQ(fs::exists(folder_.path() / "prof" / "file.bin"), c.kept == KeptAside::kCopied);
    if (c.kept == KeptAside::kCopied) {
      EXPECT_EQ(quorvel_test::TempFolder::Read(folder_.path() / "prof" / "file.bin"), c.bytes) << "left as it was";
    }
  }
  EXPECT_EQ(KeepDamagedCopy(nullptr), KeptAside::kNot);
}

TEST_F(DamagedSaves, TheCopyIsNamedAfterItsFileAndFoundWhateverTheCase) {
  EXPECT_EQ(DamagedCopyName("prof/profiles.xml"), "prof/profiles.xml.damaged");
  EXPECT_TRUE(NamesFileOrDamagedCopy("profiles.xml", "profiles.xml"));
  EXPECT_TRUE(NamesFileOrDamagedCopy("PROFILES.XML.Damaged", "profiles.xml"));
  // The suffix must end the name, so a temporary file left from writing the copy does not match.
  EXPECT_FALSE(NamesFileOrDamagedCopy("profiles.xml.damaged.tmp1-2", "profiles.xml"));
  EXPECT_FALSE(NamesFileOrDamagedCopy("profiles.xm", "profiles.xml"));
}

}  // namespace
