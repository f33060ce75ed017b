// The owners of C files and malloc blocks: a file is closed when its owner
// goes, and CloseFile reports a close that lost data.
#include "host/core/Closers.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/TempFolder.h"

namespace {

bool DescriptorOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

TEST(Closers, AFileIsClosedWhenItsOwnerGoes) {
  quorvel_test::TempFolder folder;
  int fd = -1;
  {
    const host::UniqueFile file(std::fopen("owned.txt", "w"));
    ASSERT_NE(file, nullptr);
    fd = fileno(file.get());
    ASSERT_TRUE(DescriptorOpen(fd));
    ASSERT_GT(std::fputs("kept", file.get()), 0);
  }
  EXPECT_FALSE(DescriptorOpen(fd));
  // Buffered output reached the file on the way out.
  EXPECT_EQ(folder.Read("owned.txt"), "kept");
}

TEST(Closers, CloseFileReportsWhetherTheDataWasKept) {
  quorvel_test::TempFolder folder;
  struct Case {
    const char* what;
    const char* path;  // null: no file
    bool closed;
  } cases[] = {
      {"a written file", "written.txt", true},
      {"a device that is always full", "/dev/full", false},
      {"no file", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::UniqueFile file(c.path != nullptr ? std::fopen(c.path, "w") : nullptr);
    if (c.path != nullptr) {
      ASSERT_NE(file, nullptr);
      std::fputs("data", file.get());
    }
    EXPECT_EQ(host::CloseFile(file), c.closed);
    EXPECT_EQ(file, nullptr);
  }
}

}  // namespace
