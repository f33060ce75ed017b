/*
 * Checks two ways of reading numbered resource files, DataN.dat in an optional folder, against
 * files written to a temporary folder. The cache loads whole files and keeps their bytes until
 * they are unloaded, up to a fixed number of entries. The stream undoes the scrambling of a file
 * and hands it out in pieces, from the start again after each Open. Both get a number and a
 * folder, and the cache puts the process-wide BaseFolder() in front, so a test that sets it must
 * clear it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/store/GDataFileCache.h"
#include "graphics/store/GResourceStream.h"
#include "platform/files/PlatformUtils.h"
#include "tests/TempFolder.h"
#include "tools/lib/ResourceWriter.h"

namespace {

using quorvel_test::TempFolder;

// Copies exactly size bytes, so the held file needs no terminating zero; bytes must not be null.
std::string Held(const uint8_t* bytes, int32_t size) {
  return std::string(reinterpret_cast<const char*>(bytes), size);
}

// Number 7 exists both with and without a folder, with different text, so a lookup that ignores
// the folder is caught.
class DataFileCache : public testing::Test {
 protected:
  void SetUp() override {
    temp_.Write("Data7.dat", "seven");
    temp_.Write("fonts/Data7.dat", "font seven");
    temp_.Write("fonts/Data8.dat", "font eight");
    temp_.Write("fonts/Data9.dat", "font nine");
    temp_.Write("Data0.dat", "");
  }
  TempFolder temp_;
  std::unique_ptr<GDataFileCache> cache_{GDataFileCache::Create(3)};
};

TEST_F(DataFileCache, LoadsByNumberAndFolder) {
  int32_t size = -5;
  const uint8_t* plain = cache_->Load(7, &size, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(Held(plain, size), "seven");
  const uint8_t* font = cache_->Load(7, &size, "fonts");
  ASSERT_NE(font, nullptr);
  // A null result therefore does not mean that the file is missing: here one of three places is
  // still free and the entry is already held.
  EXPECT_EQ(Held(font, size), "font seven");
  // A file is never held twice, whatever room is left.
  EXPECT_EQ(cache_->Load(7, &size, "fonts"), nullptr);
  EXPECT_EQ(cache_->GetCount(), 2);

  EXPECT_EQ(cache_->Contains(7, nullptr), 1);
  EXPECT_EQ(cache_->Contains(7, "fonts"), 1);
  // Folder names are compared with case, so "Fonts" does not find "fonts".
  EXPECT_EQ(cache_->Contains(7, "Fonts"), 0);
  EXPECT_EQ(cache_->Contains(8, nullptr), 0);
}

TEST_F(DataFileCache, MissingAndEmptyFilesAreNotHeld) {
  int32_t size = -5;
  EXPECT_EQ(cache_->Load(3, &size, nullptr), nullptr);
  EXPECT_EQ(size, -5) << "the size is written only once the file opened";
  // The empty file does open, so the size becomes 0, but it takes no entry.
  EXPECT_EQ(cache_->Load(0, &size, nullptr), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(cache_->GetCount(), 0);
}

TEST_F(DataFileCache, UnloadMovesTheLastEntryIntoThePlace) {
  std::unique_ptr<GDataFileCache> one(GDataFileCache::Create(1));
  ASSERT_NE(one->Load(8, nullptr, "fonts"), nullptr);
  EXPECT_EQ(one->Load(9, nullptr, "fonts"), nullptr) << "full";
  one->Unload(8, "fonts");
  EXPECT_NE(one->Load(9, nullptr, "fonts"), nullptr);

  int32_t size = 0;
  cache_->Load(7, nullptr, "fonts");
  cache_->Load(8, nullptr, "fonts");
  // The third of three entries; its pointer is kept to check it after the entry has moved.
  const uint8_t* nine = cache_->Load(9, &size, "fonts");
  cache_->Unload(7, "Fonts");  // no such entry: nothing happens
  EXPECT_EQ(cache_->GetCount(), 3);
  // Only the "fonts" entry of 7 is held, yet the count drops from 3 to 2: without a folder, Unload
  // here goes by the number.
  cache_->Unload(7, nullptr);
  EXPECT_EQ(cache_->GetCount(), 2);
  EXPECT_EQ(cache_->Contains(7, nullptr), 0);
  EXPECT_EQ(cache_->Contains(9, "fonts"), 1);
  EXPECT_EQ(Held(nine, size), "font nine") << "the moved entry keeps its bytes";
  EXPECT_NE(cache_->Load(7, nullptr, nullptr), nullptr);
}

// The screensaver roots resource files at the game's folder.
TEST_F(DataFileCache, NamesStartAtTheBaseFolder) {
  temp_.Write("game/fonts/Data7.dat", "rooted");
  std::strcpy(BaseFolder(), "game/");
  int32_t size = 0;
  const uint8_t* bytes = cache_->Load(7, &size, "fonts");
  // Cleared before the assertion, since a failing ASSERT leaves the test at once and the prefix
  // would reach later tests.
  BaseFolder()[0] = '\0';
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(Held(bytes, size), "rooted");
}

std::string Scramble(const std::string& plain, uint8_t firstStored) {
  const std::vector<uint8_t> stored =
      ScrambleResource(std::vector<uint8_t>(plain.begin(), plain.end()), firstStored);
  return std::string(stored.begin(), stored.end());
}

// piece may be at most 64, the size of the buffer. A read of nothing also ends the loop, so a
// stream that never reports its end cannot hang the test.
std::string ReadAll(GResourceStream& stream, int piece) {
  std::string out;
  int32_t end = 0;
  uint8_t buffer[64];
  while (!end) {
    const int32_t n = stream.Read(buffer, piece, &end);
    if (n <= 0) break;
    out.append(reinterpret_cast<char*>(buffer), n);
  }
  return out;
}

TEST(ResourceStream, DeliversThePlainBytesFromAnyFirstStoredByte) {
  TempFolder temp;
  const std::string plain = std::string("\xFF\xD8", 2) + "the rest of a picture, long enough to wrap the key";
  std::unique_ptr<GResourceStream> stream(GResourceStream::Create(1));
  for (const int first : {0x00, 0x5A, 0xA5, 0xFF}) {
    temp.Write("Data3.dat", Scramble(plain, static_cast<uint8_t>(first)));
    ASSERT_EQ(stream->Open(3, nullptr), 1) << first;
    uint8_t byte = 0;
    // Starts at neither 0 nor 1, so the check below proves that Read wrote the flag.
    int32_t end = 7;
    ASSERT_EQ(stream->Read(&byte, 1, &end), 1);
    EXPECT_EQ(byte, 0xFF) << first;
    EXPECT_EQ(end, 0);
    // One byte at a time or all at once: the same bytes.
    ASSERT_EQ(stream->Open(3, nullptr), 1);
    EXPECT_EQ(ReadAll(*stream, 1), plain) << first;
    ASSERT_EQ(stream->Open(3, nullptr), 1);
    // The text has 52 bytes, so one read of 64 can take all of it.
    EXPECT_EQ(ReadAll(*stream, 64), plain) << first;
    EXPECT_EQ(stream->Read(&byte, 1, &end), 0) << "past the end";
    EXPECT_EQ(end, 1);
  }
}

TEST(ResourceStream, RefusesMissingAndEmptyFiles) {
  TempFolder temp;
  temp.Write("pics/Data0.dat", "");
  std::unique_ptr<GResourceStream> stream(GResourceStream::Create(1));
  EXPECT_EQ(stream->Open(0, "pics"), 0);
  EXPECT_EQ(stream->Open(1, "pics"), 0);
  uint8_t byte = 0;
  int32_t end = 0;
  // Reading after a failed Open gives no bytes and reports the end, so a reading loop stops.
  EXPECT_EQ(stream->Read(&byte, 1, &end), 0);
  EXPECT_EQ(end, 1);
}

}  // namespace
