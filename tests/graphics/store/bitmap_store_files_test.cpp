#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "host/test/w32test.h"
#include "tests/TempFolder.h"
#include "tests/graphics/PackedFiles.h"
#include "tests/graphics/support/JpegReference.h"
#include "tools/lib/PackWriter.h"

namespace {

using packed::Index;
using packed::Le16;
using packed::Le32;
using packed::Record;
using quorvel_test::TempFolder;

class PackedStore : public testing::Test {
 protected:
  void SetUp() override { w32test::ResetMessageBoxes(); }

  // Packs `names` as type-2 pictures sharing one plane per size.
  void Pack(const std::string& folder, const std::vector<std::string>& names, int side = 3) {
    PackWriter writer;
    std::string error;
    for (size_t i = 0; i < names.size(); ++i)
      ASSERT_TRUE(
          writer.Add(names[i], 2, packed::Picture(side, side, static_cast<uint32_t>(i)), 0, 90, &error))
          << error;
    std::filesystem::create_directories(temp_.path() / folder);
    ASSERT_TRUE(writer.Write(folder, 1 << 20));
  }

  // One data file holding `records`, counted in "bmst.bin" as `count`.
  void WriteFolder(const std::string& folder, const std::vector<std::string>& records, int count = -1) {
    std::string data;
    for (const std::string& record : records) data += record;
    temp_.Write(folder + "/bmst.bin", Index(1, count < 0 ? static_cast<int>(records.size()) : count));
    temp_.Write(folder + "/bmdt0.bin", data);
  }

  std::unique_ptr<GBitmapStore> Load(const char* folder, int slots, int loadCount) {
    return std::unique_ptr<GBitmapStore>(GBitmapStore::Create(folder, slots, loadCount));
  }

  TempFolder temp_;
};

std::string PixelBytes(int n, char value) { return std::string(static_cast<size_t>(n) * 3, value); }

TEST_F(PackedStore, LoadCountReservesTwiceItsHeadersAndTheRestAreEmptyImages) {
  Pack("a", {"ONE", "TWO", "THREE"});  // six records: three planes, three images
  auto store = Load("a", 4, 10);
  ASSERT_NE(store, nullptr);
  // 20 headers reserved: 6 filled (3 planes take no index), 14 empty ones do.
  EXPECT_EQ(store->GetFixedCount(), 3 + 14);
  EXPECT_STREQ(store->GetImage(2)->name, "THREE");
  for (int i = 3; i < 17; ++i) {
    const GImage* image = store->GetImage(i);
    ASSERT_NE(image, nullptr) << i;
    EXPECT_EQ(image->width, 0);
    EXPECT_EQ(image->type, 0);
    EXPECT_STREQ(image->name, "");
  }
  EXPECT_EQ(store->GetImage(17), nullptr);
  EXPECT_EQ(store->PutImage(2, 2, 0, 0, nullptr, nullptr, -1), 0);
  EXPECT_NE(store->GetImage(17), nullptr) << "slot 0 is global index 17";

  // Without a load count the index file's count holds and nothing is added.
  auto exact = Load("a", 4, 0);
  EXPECT_EQ(exact->GetFixedCount(), 3);
}

// Records run on across data files; an empty file adds none; a plane
// record is named by its number in the folder and takes no index.
TEST_F(PackedStore, RecordNumbersRunAcrossDataFiles) {
  const std::string plane = "\x01\x02\x03\x04\x05\x06";
  temp_.Write("f/bmst.bin", Index(3, 6));
  temp_.Write("f/bmdt0.bin",
              Record(0, 1, 1, 0x123456, "A", "abc", true) + Record(15, 3, 2, 0, "", plane, false));
  temp_.Write("f/bmdt1.bin", "");
  temp_.Write("f/bmdt2.bin", Record(2, 3, 2, 1, "B", PixelBytes(6, 'x'), false) +
                                 Record(14, 3, 2, 0, "C", plane, false) +
                                 Record(12, 3, 2, 1, "D", std::string(6, 'v'), false) +
                                 Record(7, 1, 1, 0, "E", "xyz", true));
  auto store = Load("f", 1, 0);
  ASSERT_NE(store, nullptr);
  // Type 7 counts toward the fixed part but makes no image.
  ASSERT_EQ(store->GetFixedCount(), 5);
  const GImage* a = store->GetImage(0);
  EXPECT_EQ(a->colourKey, 0x123456u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(a->GetPixels()), 3), "abc");
  const GImage* b = store->GetImage(1);
  EXPECT_EQ(b->type, 2);
  EXPECT_EQ(b->colourKey, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b->GetPlane()), 6), plane);
  EXPECT_EQ(store->GetImage(2)->GetPixels(), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(store->GetImage(2)->GetPlane()), 6), plane);
  EXPECT_EQ(store->GetImage(3)->GetPlane(), b->GetPlane()) << "one plane record serves several images";
  EXPECT_EQ(store->GetImage(4), nullptr);
}

// A record of odd pixel count is followed by a pad byte; for indexed
// records that depends on the pixel count alone, not the palette length.
TEST_F(PackedStore, OddRecordsArePadded) {
  const std::string palette = Le16(770) + std::string(768, '\x11');
  const struct {
    int type;
    std::string payload;
  } cases[] = {
      {0, PixelBytes(3, 'p')},
      {1, PixelBytes(3, 'p')},
      {12, "ppp"},
      {14, "ppp"},
      {15, "ppp"},
      {16, palette + "\x01\x02\x03"},
      {18, palette + "\x01\x02\x03"},
  };
  for (const auto& c : cases) {
    WriteFolder("o",
                {Record(c.type, 3, 1, 0, "FIRST", c.payload, true), Record(0, 1, 1, 0, "NEXT", "nxt", true)});
    auto store = Load("o", 1, 0);
    const int next = store->FindByName("NEXT", 0, -1);
    ASSERT_GE(next, 0) << c.type;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(store->GetImage(next)->GetPixels()), 3), "nxt") << c.type;
  }
  EXPECT_TRUE(w32test::MessageBoxes().empty());
}

TEST_F(PackedStore, FindsNamesByteForByteOverNineteenCharacters) {
  // All 20 bytes of a record's name may be used; the store keeps 19.
  WriteFolder("n", {Record(0, 1, 1, 0, "CURSOR", "ccc", true),
                    Record(0, 1, 1, 0, "ABCDEFGHIJKLMNOPQRST", "ddd", true),
                    Record(0, 1, 1, 0, "later", "eee", true)});
  auto store = Load("n", 2, 0);
  ASSERT_EQ(store->PutImage(1, 1, 0, 0, nullptr, nullptr, 1), 1);
  store->GetImage(3 + 1)->SetName("dynamic");
  const struct {
    const char* name;
    int first, last, expected;
  } cases[] = {
      {"CURSOR", 0, -1, 0},
      {"ABCDEFGHIJKLMNOPQRS", 0, -1, 1},  // the stored name keeps 19 characters
      {"ABCDEFGHIJKLMNOPQRST", 0, -1, -1},
      {"cursor", 0, -1, -1},
      {"dynamic", 0, -1, 4},      // the slots are searched too
      {"dynamic", 0, 0x8000, 4},  // bit 15 set means to the end
      {"later", 0, 2, -1},        // last is not searched
      {"later", 0, 3, 2},
      {"CURSOR", 1, -1, -1},
  };
  for (const auto& c : cases) {
    w32test::ResetMessageBoxes();
    EXPECT_EQ(store->FindByName(c.name, c.first, c.last), c.expected) << c.name << " " << c.last;
    const auto boxes = w32test::MessageBoxes();
    if (c.expected >= 0) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, "Alert");
      EXPECT_EQ(boxes[0].text, std::string("Cannot find bitmap ") + c.name);
    }
  }
}

// Records that break the format's limits are refused one by one: their
// index stays empty and the images after them keep their indexes.
TEST_F(PackedStore, RefusesRecordsOutsideTheFormat) {
  const std::string plane6 = std::string(6, '\0');
  const struct {
    const char* what;
    std::vector<std::string> records;
  } cases[] = {
      {"plane record that does not exist", {Record(2, 3, 2, 9, "BAD", PixelBytes(6, 'x'), false)}},
      {"plane record too small",
       {Record(15, 1, 1, 0, "", "p", true), Record(2, 3, 2, 0, "BAD", PixelBytes(6, 'x'), false)}},
      {"wider than an image can be", {Record(0, 40000, 1, 0, "BAD", PixelBytes(40000, 'x'), false)}},
      {"palette shorter than 256 colours",
       {Record(16, 2, 1, 0, "BAD", Le16(10) + std::string(8 + 2, 'i'), false)}},
      {"JPEG of another size than its header", {}},  // filled in below
  };
  for (auto c : cases) {
    if (c.records.empty()) {
      std::vector<uint8_t> jpeg = EncodeJpeg(packed::Gradient(16, 8), 90);
      for (uint8_t& byte : jpeg) byte ^= 0x5D;
      c.records = {Record(22, 8, 8, 0, "BAD", Le32(static_cast<uint32_t>(jpeg.size())) + packed::Bytes(jpeg),
                          jpeg.size() % 2 == 1)};
    }
    c.records.push_back(Record(0, 1, 1, 0, "NEXT", "nxt", true));
    WriteFolder("r", c.records);
    auto store = Load("r", 1, 0);
    ASSERT_NE(store, nullptr) << c.what;
    EXPECT_EQ(store->GetImage(0), nullptr) << c.what;
    ASSERT_NE(store->GetImage(1), nullptr) << c.what;
    EXPECT_STREQ(store->GetImage(1)->name, "NEXT") << c.what;
  }
}

// Records past the counted ones, and a record cut off by the end of its
// file, are not read.
TEST_F(PackedStore, ReadsNoRecordBeyondTheHeadersOrTheFile) {
  WriteFolder("c", {Record(0, 1, 1, 0, "ONE", "one", true), Record(0, 1, 1, 0, "TWO", "two", true)}, 1);
  auto counted = Load("c", 1, 0);
  EXPECT_EQ(counted->GetFixedCount(), 1);
  EXPECT_STREQ(counted->GetImage(0)->name, "ONE");

  WriteFolder("t",
              {Record(0, 1, 1, 0, "ONE", "one", true), Record(0, 4, 4, 0, "CUT", PixelBytes(3, 'c'), false)});
  auto cut = Load("t", 1, 0);
  ASSERT_EQ(cut->GetFixedCount(), 2);
  EXPECT_STREQ(cut->GetImage(0)->name, "ONE");
  EXPECT_EQ(cut->GetImage(1)->width, 0) << "an unfilled header stays an empty image";
}

// What was read only in part is noted, the first file found so; whole
// files leave the note empty, and a reload keeps the first note.
TEST_F(PackedStore, NotesTheFirstFileReadOnlyInPart) {
  const struct {
    const char* what;
    std::vector<std::string> records;
    int count;
    const char* damaged;
  } cases[] = {
      {"whole", {Record(0, 1, 1, 0, "ONE", "one", true)}, 1, ""},
      {"a record cut off", {Record(0, 1, 1, 0, "ONE", "one", true), Record(0, 4, 4, 0, "CUT", "c", false)}, 2,
       "bmdt0.bin"},
      {"more records counted than there are", {Record(0, 1, 1, 0, "ONE", "one", true)}, 3, "bmst.bin"},
  };
  for (const auto& c : cases) {
    WriteFolder(c.what, c.records, c.count);
    auto store = Load(c.what, 1, 0);
    ASSERT_NE(store, nullptr) << c.what;
    const std::string expected = *c.damaged == '\0' ? "" : std::string(c.what) + "\\" + c.damaged;
    EXPECT_EQ(store->GetDamagedFile(), expected) << c.what;
  }
  WriteFolder("good", {Record(0, 1, 1, 0, "ONE", "one", true)});
  WriteFolder("cut", {Record(0, 1, 1, 0, "TWO", "two", true), Record(0, 4, 4, 0, "CUT", "c", false)}, 2);
  WriteFolder("short", {Record(0, 1, 1, 0, "SIX", "six", true)}, 5);
  auto store = Load("good", 1, 4);
  EXPECT_STREQ(store->GetDamagedFile(), "") << "four records reserved, one counted and read";
  store->ReloadRange("cut", 0, -1);
  EXPECT_STREQ(store->GetDamagedFile(), "cut\\bmdt0.bin");
  store->ReloadRange("short", 0, -1);
  EXPECT_STREQ(store->GetDamagedFile(), "cut\\bmdt0.bin") << "the first note stays";
  EXPECT_TRUE(w32test::MessageBoxes().empty()) << "a file read in part shows no box by itself";
}

TEST_F(PackedStore, JpegRecordsDecodeIntoTheirBlock) {
  const auto jpegRecord = [](int type, int w, int h, uint32_t param, const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> jpeg = plain;
    for (uint8_t& byte : jpeg) byte ^= 0x5D;
    return Record(type, w, h, param, "J", Le32(static_cast<uint32_t>(jpeg.size())) + packed::Bytes(jpeg),
                  jpeg.size() % 2 == 1);
  };
  // Exactly 1 MB is still accepted: a picture followed by padding.
  std::vector<uint8_t> big = EncodeJpeg(packed::Gradient(8, 8), 90);
  big.resize(0x100000, 0);
  // An undecodable payload leaves a black picture of the header's size.
  std::vector<uint8_t> garbage(101, 0x42);
  WriteFolder("j", {jpegRecord(22, 8, 8, 0x00ABCDEF, big), jpegRecord(23, 5, 4, 2, garbage),
                    Record(15, 5, 4, 0, "", std::string(20, 'q'), false)});
  auto store = Load("j", 1, 0);
  const GImage* first = store->GetImage(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->type, 0);
  EXPECT_EQ(first->colourKey, 0x00ABCDEFu);
  // Red, green, blue from the decoder are stored as blue, green, red.
  const jpeg_reference::Picture reference = jpeg_reference::Decode(big);
  for (int i = 0; i < 64; ++i) {
    for (int c = 0; c < 3; ++c)
      ASSERT_EQ(first->GetPixels()[i * 3 + c], reference.samples[i * 3 + 2 - c]) << i << " " << c;
  }
  const GImage* second = store->GetImage(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->type, 2);
  EXPECT_EQ(second->width, 5);
  for (int i = 0; i < 5 * 4 * 3; ++i) ASSERT_EQ(second->GetPixels()[i], 0) << i;
  EXPECT_EQ(second->GetPlane()[0], 'q');
}

// A grey JPEG payload gives three equal channels.
TEST_F(PackedStore, GreyJpegPayloadsBecomeGreyPixels) {
  const jpeg_reference::Picture grey = jpeg_reference::MakePicture(8, 8, 1);
  jpeg_reference::EncodeOptions options;
  options.lumaH = options.lumaV = 1;
  std::vector<uint8_t> jpeg = jpeg_reference::Encode(grey, options);
  const jpeg_reference::Picture expected = jpeg_reference::Decode(jpeg);
  for (uint8_t& byte : jpeg) byte ^= 0x5D;
  WriteFolder("g", {Record(22, 8, 8, 0, "G", Le32(static_cast<uint32_t>(jpeg.size())) + packed::Bytes(jpeg),
                           jpeg.size() % 2 == 1)});
  auto store = Load("g", 1, 0);
  const uint8_t* p = store->GetImage(0)->GetPixels();
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(p[i * 3], expected.samples[i]) << i;
    ASSERT_EQ(p[i * 3 + 1], expected.samples[i]) << i;
    ASSERT_EQ(p[i * 3 + 2], expected.samples[i]) << i;
  }
}

TEST_F(PackedStore, ReloadReplacesARangeWithAnotherFolder) {
  Pack("base", {"B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8", "B9", "B10", "B11"});
  Pack("skin", {"S0", "S1", "S2"});  // six records: three planes, three images
  auto store = Load("base", 2, 0);
  ASSERT_EQ(store->GetFixedCount(), 12);
  ASSERT_EQ(store->PutImage(2, 2, 0, 2, nullptr, nullptr, 0), 0);

  // A last below first reloads first..first + record count, inclusive.
  ASSERT_EQ(store->ReloadRange("skin", 4, -1), 1);
  const char* expected[] = {"B0", "B1",    "B2",    "B3",    "S0",    "S1",
                            "S2", nullptr, nullptr, nullptr, nullptr, "B11"};
  for (int i = 0; i < 12; ++i) {
    const GImage* image = store->GetImage(i);
    if (expected[i] == nullptr) {
      EXPECT_EQ(image, nullptr) << i;
    } else {
      ASSERT_NE(image, nullptr) << i;
      EXPECT_STREQ(image->name, expected[i]) << i;
    }
  }
  EXPECT_EQ(store->FindByName("S2", 0, -1), 6);
  // The range stops at the fixed part, again and again without running out
  // of block entries or leaking the replaced blocks.
  for (int round = 0; round < 5; ++round) ASSERT_EQ(store->ReloadRange("skin", 10, -1), 1);
  EXPECT_STREQ(store->GetImage(10)->name, "S0");
  EXPECT_STREQ(store->GetImage(11)->name, "S1");
  EXPECT_NE(store->GetSlots()->GetImage(0), nullptr) << "slots are left alone";
  EXPECT_EQ(store->PutImage(2, 2, 0, 2, nullptr, nullptr, -1), 1);

  EXPECT_EQ(store->ReloadRange("skin", 12, -1), 1) << "first at the fixed count places nothing";
  EXPECT_EQ(store->ReloadRange("skin", 13, -1), 0);
  EXPECT_EQ(store->ReloadRange("skin", -1, 3), 0);
  EXPECT_STREQ(store->GetImage(0)->name, "B0");
}

// Freeing a range keeps blocks that other images still use.
TEST_F(PackedStore, FreeRangeKeepsSharedBlocks) {
  Pack("s", {"P0", "P1"});
  auto store = Load("s", 2, 0);
  GImage* p0 = store->GetImage(0);
  const uint8_t* pixels = p0->GetPixels();
  ASSERT_EQ(store->PutImage(3, 3, 0, 2, p0->GetPixelBlock(), p0->GetPlaneBlock(), 0), 0);
  store->FreeRange(0, 0);
  EXPECT_EQ(store->GetImage(0), nullptr);
  EXPECT_EQ(store->GetSlots()->GetImage(0)->GetPixels(), pixels);
  // Dynamic indexes in a range are freed as slots.
  store->FreeRange(1, 2);
  EXPECT_EQ(store->GetImage(1), nullptr);
  EXPECT_EQ(store->GetSlots()->GetImage(0), nullptr);
}

TEST_F(PackedStore, SlotsTakeLowSixteenBitsAndFreeTheirBlocks) {
  auto store = std::unique_ptr<GBitmapStore>(GBitmapStore::CreateEmpty(2));
  EXPECT_EQ(store->PutImage(2, 2, 0, 2, nullptr, nullptr, 0x8000), 0) << "bit 15 asks for a free slot";
  EXPECT_EQ(store->PutImage(2, 2, 0, 2, nullptr, nullptr, 0x10001), 1);
  EXPECT_EQ(store->PutImage(2, 2, 0, 2, nullptr, nullptr, -1), -1);
  // Freed and filled again many times: the blocks of each image go with it.
  for (int i = 0; i < 100; ++i) {
    store->FreeSlot(i % 2);
    ASSERT_EQ(store->PutImage(4, 4, 0, 20, nullptr, nullptr, -1), i % 2);
  }
}

}  // namespace
