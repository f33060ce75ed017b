// Files opened by handle and mapped read-only, and the handles themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/files/w32filemap.h"
#include "tests/TempFolder.h"

namespace {

using quorvel_test::TempFolder;

HANDLE OpenForReading(const char* path) {
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

TEST(FileMapping, ViewHoldsTheFileAndOutlivesItsHandles) {
  TempFolder folder;
  // The explicit length keeps the zero byte inside the contents; a plain literal would stop at
  // "abc".
  folder.Write("Data/Movie.swf", std::string("abc\0def", 7));
  HANDLE file = OpenForReading("data\\movie.SWF");
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "either separator, any case";
  // Starts at a nonzero value so that the check below proves the high half was written.
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(file, &high), 7u);
  EXPECT_EQ(high, 0u);
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 7, nullptr);
  ASSERT_NE(mapping, nullptr);
  // A length of 0 asks for the whole mapping.
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  // Both handles are closed before the view is read, so the view must keep its contents alive by
  // itself.
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_TRUE(CloseHandle(file));
  folder.Write("Data/Movie.swf", "changed");
  EXPECT_EQ(std::memcmp(view, "abc\0def", 7), 0) << "the bytes as they were when mapped";
  EXPECT_TRUE(UnmapViewOfFile(view));
  // The address stopped being a view with the first call, so a repeat must be refused.
  EXPECT_FALSE(UnmapViewOfFile(view));
}

TEST(FileMapping, FailuresAreReportedNotCrashed) {
  TempFolder folder;
  // A failed open gives INVALID_HANDLE_VALUE, whereas a failed mapping below gives null; callers
  // have to test for the right one.
  EXPECT_EQ(OpenForReading("none.ocx"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);

  folder.Write("empty.ocx", "");
  HANDLE empty = OpenForReading("empty.ocx");
  ASSERT_NE(empty, INVALID_HANDLE_VALUE);
  // Size 0 stands for the file's own size, and an empty file leaves nothing to map.
  EXPECT_EQ(CreateFileMappingA(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);

  folder.Write("four.ocx", "1234");
  HANDLE four = OpenForReading("four.ocx");
  // A read-only mapping cannot extend the file, so 5 bytes of a 4-byte file are refused.
  EXPECT_EQ(CreateFileMappingA(four, nullptr, PAGE_READONLY, 0, 5, nullptr), nullptr)
      << "not the file's size";
  HANDLE mapping = CreateFileMappingA(four, nullptr, PAGE_READONLY, 0, 0, nullptr);
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 5), nullptr) << "more than the mapping holds";
  // Files and mappings share the HANDLE type, so the kind has to be checked at run time, here and
  // in the opposite direction below.
  EXPECT_EQ(MapViewOfFile(four, FILE_MAP_READ, 0, 0, 0), nullptr) << "a file is not a mapping";
  EXPECT_EQ(CreateFileMappingA(mapping, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr)
      << "a mapping is not a file";

  // The refused calls above must have left these handles open, so each still closes once.
  for (HANDLE h : {empty, four, mapping}) EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(four)) << "closed twice";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(CloseHandle(nullptr));
}

}  // namespace
