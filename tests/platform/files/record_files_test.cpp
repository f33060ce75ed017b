/*
 * Checks the numbered record files: how the name is built, how the bytes are scrambled, and what
 * reading and writing give when something goes wrong. A record is written under a number,
 * optionally in a folder and behind the shared base folder, and the number also sets the key that
 * reading needs to undo the scrambling. Both calls give 1 for success and 0 for failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/data/FileReading.h"
#include "host/test/w32test.h"
#include "platform/files/RecordFiles.h"
#include "tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A fixed pattern of 3, 10, 17 and so on, cut to a byte. It repeats after 256 bytes, so
// record[256] equals record[0].
Bytes Record(size_t length) {
  Bytes bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

Bytes FileBytes(const fs::path& path) {
  const std::string text = quorvel_test::TempFolder::Read(path);
  return Bytes(text.begin(), text.end());
}

class RecordFiles : public testing::Test {
 protected:
  void TearDown() override {
    // Both the base folder and the failure point are shared by the process and would carry over
    // into the next test.
    BaseFolder()[0] = '\0';
    w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone);
  }
  quorvel_test::TempFolder folder_;
};

TEST_F(RecordFiles, NamesTheFileByItsNumber) {
  fs::create_directories("pict");
  fs::create_directories("game/pict");
  // The number is padded with zeros to eight places with the sign counted, so -7 gives "-0000007";
  // a longer number is not cut.
  struct Case {
    const char* base;
    int32_t number;
    const char* folder;
    const char* file;
  } cases[] = {
      {"", 7, "pict", "pict/00000007.bin"},           {"", 7, nullptr, "00000007.bin"},
      {"", 123456789, "pict", "pict/123456789.bin"},  {"", -7, nullptr, "-0000007.bin"},
      {"game/", 0, "pict", "game/pict/00000000.bin"},
  };
  const Bytes record = Record(5);
  for (const auto& c : cases) {
    std::strcpy(BaseFolder(), c.base);
    ASSERT_EQ(WriteRecordFile(c.number, record.data(), 5, c.folder), 1) << c.file;
    EXPECT_EQ(FileBytes(c.file).size(), 5u) << c.file;
  }
  // Ten bytes are left, and "pict/00000007.bin" needs 17 and a terminator.
  std::strcpy(BaseFolder(), std::string(kBaseFolderSize - 10, 'b').c_str());
  EXPECT_EQ(WriteRecordFile(7, record.data(), 5, "pict"), 0);  // the path does not fit
}

TEST_F(RecordFiles, ScramblesWithAKeyRunningFromTheNumber) {
  const Bytes record = Record(300);
  for (int32_t number : {7, 0, 263}) {                                 // 263 starts from key 7 as well
    // Writing does not make the folder. It is removed at the end of each round so that the next
    // number starts from this failure too.
    ASSERT_EQ(WriteRecordFile(number, record.data(), 300, "top"), 0);  // no such folder yet
    fs::create_directories("top");
    ASSERT_EQ(WriteRecordFile(number, record.data(), 300, "top"), 1);
    char name[32];
    std::snprintf(name, sizeof name, "top/%08d.bin", number);
    const Bytes stored = FileBytes(name);
    ASSERT_EQ(stored.size(), 300u);
    // The key is the number plus the offset, cut to a byte. For 7 it reaches 255 at offset 248 and
    // is back to 0 at 249, so the offsets lie on both sides of the wrap.
    for (size_t i : {size_t{0}, size_t{1}, size_t{248}, size_t{249}, size_t{256}, size_t{299}})
      EXPECT_EQ(stored[i] ^ record[i], static_cast<uint8_t>(number + static_cast<int32_t>(i)))
          << number << " " << i;
    EXPECT_EQ(stored[256] ^ record[256], stored[0] ^ record[0]);
    fs::remove_all("top");
  }
  ASSERT_EQ(WriteRecordFile(7, record.data(), 300, nullptr), 1);
  ASSERT_EQ(WriteRecordFile(8, record.data(), 300, nullptr), 1);
  EXPECT_NE(FileBytes("00000008.bin"), FileBytes("00000007.bin"));  // the same record under another number
}

TEST_F(RecordFiles, ReadsBackWhatWasWritten) {
  const Bytes record = Record(724);
  ASSERT_EQ(WriteRecordFile(0, record.data(), 724, nullptr), 1);
  Bytes back(724);
  ASSERT_EQ(ReadRecordFile(0, back.data(), 724, nullptr), 1);
  EXPECT_EQ(back, record);
  // A buffer smaller than the file is no error: it is filled and the result is 1.
  Bytes head(100);
  EXPECT_EQ(ReadRecordFile(0, head.data(), 100, nullptr), 1);  // the rest is not read
  EXPECT_TRUE(std::equal(head.begin(), head.end(), record.begin()));
  ASSERT_EQ(ReadRecordFile(1, back.data(), 724, nullptr), 0);  // no such record
  // The key comes from the number asked for and not from the file, so a copied file can be read
  // under number 1 but gives other bytes.
  fs::copy_file("00000000.bin", "00000001.bin");
  ASSERT_EQ(ReadRecordFile(1, back.data(), 724, nullptr), 1);
  EXPECT_NE(back, record);  // read under another number
}

TEST_F(RecordFiles, AShortFileGivesZeroWithWhatWasThereDescrambled) {
  const Bytes record = Record(700);
  ASSERT_EQ(WriteRecordFile(3, record.data(), 700, nullptr), 1);
  // The filler shows which bytes the read touched: the 700 in the file are replaced, the last 24
  // keep 0xEE.
  Bytes buffer(724, 0xEE);
  EXPECT_EQ(ReadRecordFile(3, buffer.data(), 724, nullptr), 0);
  EXPECT_TRUE(std::equal(record.begin(), record.end(), buffer.begin()));
  EXPECT_EQ(buffer[700], 0xEE);
  EXPECT_EQ(buffer[723], 0xEE);
}

TEST_F(RecordFiles, AFailedWriteKeepsThePreviousRecord) {
  const Bytes old_record = Record(724);
  ASSERT_EQ(WriteRecordFile(0, old_record.data(), 724, nullptr), 1);
  const Bytes stored = FileBytes("00000000.bin");
  const Bytes update(724, 0x55);
  // Each step fails in turn after a good record exists. The stored bytes must stay the same, so
  // the new record may take the old one's place only when it is complete.
  for (auto step : {w32test::AtomicWriteStep::kWrite, w32test::AtomicWriteStep::kSync,
                    w32test::AtomicWriteStep::kRename}) {
    w32test::FailAtomicWriteAt(step);
    EXPECT_EQ(WriteRecordFile(0, update.data(), 724, nullptr), 0);
    EXPECT_EQ(FileBytes("00000000.bin"), stored);
  }
  w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone);
  EXPECT_EQ(WriteRecordFile(0, update.data(), 724, "missing"), 0);  // the game then makes the folder
  EXPECT_FALSE(fs::exists("missing"));
}

}  // namespace
