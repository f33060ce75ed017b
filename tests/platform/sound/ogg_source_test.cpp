/*
 * Checks the two Ogg Vorbis readers: GOggFile, which decodes a whole file at once, and GOggStream,
 * which hands it out in pieces. The tests compare both with the format and length that were
 * encoded, and the stream with the whole decode. Bad paths and damaged data must end in an error
 * or a shorter result, never in a write beyond the buffer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sound/GOggFile.h"
#include "platform/sound/GOggStream.h"
#include "tests/TempFolder.h"
#include "tests/platform/OggTestFiles.h"

namespace {

using quorvel_test::EncodeOgg;
using quorvel_test::TempFolder;
using quorvel_test::Tone;

TEST(OggSourceTest, FormatAndLengthFollowTheStream) {
  struct Case {
    int channels, rate, frames;
  };
  // The rows vary channels, rate and length; the last is a file of a single frame.
  constexpr Case kCases[] = {{1, 44100, 3000}, {2, 44100, 2560}, {2, 22050, 777}, {1, 11025, 1}};
  TempFolder folder;
  for (const Case& c : kCases) {
    folder.Write("t.ogg", EncodeOgg(Tone(c.frames, c.channels, c.rate, 440), c.channels, c.rate));
    GOggFile file;
    ASSERT_EQ(file.Open("t.ogg"), S_OK) << c.channels << "@" << c.rate;
    const WAVEFORMATEX& f = *file.GetFormat();
    // Bytes per frame at 16 bits: 2 for mono, 4 for stereo. The byte rate and the length follow
    // from it, so 2560 stereo frames make 10240 bytes.
    const DWORD align = 2u * c.channels;
    EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f.nChannels, c.channels);
    EXPECT_EQ(f.nSamplesPerSec, static_cast<DWORD>(c.rate));
    EXPECT_EQ(f.wBitsPerSample, 16);
    EXPECT_EQ(f.nBlockAlign, align);
    EXPECT_EQ(f.nAvgBytesPerSec, align * c.rate);
    EXPECT_EQ(file.GetLength(), align * c.frames);

    // The whole file decodes to exactly its length, and nothing more.
    std::vector<uint8_t> pcm(file.GetLength() + 64);
    DWORD read = 0;
    EXPECT_EQ(file.ReadAll(pcm.data(), static_cast<DWORD>(pcm.size()), &read), S_OK);
    EXPECT_EQ(read, file.GetLength());

    GOggStream stream;
    ASSERT_EQ(stream.Open("t.ogg"), S_OK);
    // Compares the structures byte by byte, so both readers must also agree on the fields not
    // checked above.
    EXPECT_EQ(std::memcmp(stream.GetFormat(), &f, sizeof f), 0);
  }
}

TEST(OggSourceTest, StreamReadsShortAtTheEndThenNothing) {
  TempFolder folder;
  const std::vector<int16_t> tone = Tone(5000, 2, 44100, 300);
  folder.Write("MUSIC/1.ogg", EncodeOgg(tone, 2, 44100));
  GOggFile whole;
  ASSERT_EQ(whole.Open("MUSIC\\1.ogg"), S_OK);
  std::vector<uint8_t> expected(whole.GetLength());
  DWORD read = 0;
  whole.ReadAll(expected.data(), whole.GetLength(), &read);

  GOggStream stream;
  // Opened above with a backslash and here in another letter case: both must find MUSIC/1.ogg,
  // although Linux tells the cases apart.
  ASSERT_EQ(stream.Open("music\\1.OGG"), S_OK);
  std::vector<uint8_t> pieces;
  std::vector<DWORD> counts;
  for (;;) {
    uint8_t chunk[8192];
    DWORD written = 0;
    stream.Read(chunk, sizeof chunk, &written);
    counts.push_back(written);
    pieces.insert(pieces.end(), chunk, chunk + written);
    // Only a read of nothing ends the loop; a short one still carries data. The 20000 bytes make
    // 8192, 8192 and 3616, then 0.
    if (written == 0) break;
  }
  EXPECT_EQ(pieces, expected) << "the pieces make up the whole decode";
  ASSERT_GE(counts.size(), 3u);
  EXPECT_EQ(counts[0], 8192u);
  // The last count is the 0 that ended the loop, so the one before it belongs to the final piece.
  EXPECT_LT(counts[counts.size() - 2], 8192u);
}

TEST(OggSourceTest, UnreadableFilesAreRefusedAndLeaveNothingOpen) {
  TempFolder folder;
  folder.Write("text.ogg", "This is not an Ogg Vorbis file at all, just some text.");
  const std::string good = EncodeOgg(Tone(2000, 2, 44100, 440), 2, 44100);
  folder.Write("good.ogg", good);
  // Starts like a real Ogg file but breaks off before the Vorbis headers are complete.
  folder.Write("head.ogg", good.substr(0, 60));
  struct Case {
    const char* path;
    bool keeps_previous;  // a null path is refused before anything is closed
  };
  constexpr Case kCases[] = {
      {nullptr, true}, {"missing.ogg", false}, {"text.ogg", false}, {"head.ogg", false}, {".", false}};
  for (const Case& c : kCases) {
    GOggFile file;
    // A good file is open first, to show whether the refused Open closes it or leaves it readable.
    ASSERT_EQ(file.Open("good.ogg"), S_OK);
    EXPECT_EQ(file.Open(c.path), E_INVALIDARG) << (c.path ? c.path : "null");
    EXPECT_EQ(file.GetFormat() != nullptr, c.keeps_previous);
    // 2000 stereo frames of 4 bytes make 8000.
    EXPECT_EQ(file.GetLength(), c.keeps_previous ? 8000u : 0u);
    // Set to a value that no case expects, so a ReadAll that leaves the count untouched is
    // noticed.
    DWORD read = 1;
    uint8_t frame[4];
    file.ReadAll(frame, sizeof frame, &read);
    EXPECT_EQ(read, c.keeps_previous ? 4u : 0u);

    GOggStream stream;
    EXPECT_EQ(stream.Open(c.path), E_INVALIDARG);
    stream.Read(frame, sizeof frame, &read);
    // This stream never had a file open, so even the null path leaves it with nothing to read.
    EXPECT_EQ(read, 0u);
  }
}

// Decodes a whole file through GOggFile into a buffer with a guard zone after
// it; the guard must stay untouched.
std::vector<uint8_t> DecodeGuarded(const char* path) {
  GOggFile file;
  EXPECT_EQ(file.Open(path), S_OK) << path;
  const DWORD size = file.GetLength();
  // The buffer is told to be `size` bytes long, and the 256 bytes after it keep the fill value
  // unless the decoder writes too far.
  std::vector<uint8_t> pcm(size + 256, 0xEE);
  DWORD read = 0;
  file.ReadAll(pcm.data(), size, &read);
  EXPECT_LE(read, size);
  for (size_t i = size; i < pcm.size(); ++i) EXPECT_EQ(pcm[i], 0xEE) << "written past the buffer at " << i;
  // The smaller value keeps resize from growing the result should `read` be too large.
  pcm.resize(std::min(read, size));
  return pcm;
}

TEST(OggSourceTest, DamagedAudioNeverWritesPastTheBuffer) {
  TempFolder folder;
  const std::string intact = EncodeOgg(Tone(100000, 2, 44100, 500), 2, 44100);
  folder.Write("intact.ogg", intact);
  // A page missing from the middle is a hole: decoding goes on after it.
  std::string cut = intact;
  // Each Ogg page starts with "OggS". The search from the middle finds one page, and the search
  // from page + 4 skips that mark to find where the next begins.
  const size_t page = cut.find("OggS", cut.size() / 2);
  cut.erase(page, cut.find("OggS", page + 4) - page);
  folder.Write("cut.ogg", cut);
  folder.Write("before.ogg", intact.substr(0, page));
  // Scrambled audio pages: whatever decodes, it stays inside the buffer.
  std::string scrambled = intact;
  // Flips bits in every 37th byte of the third quarter, so the headers at the front stay intact
  // and the file still opens.
  for (size_t i = scrambled.size() / 2; i < scrambled.size() * 3 / 4; i += 37) scrambled[i] ^= 0x5A;
  folder.Write("scrambled.ogg", scrambled);

  const size_t whole = DecodeGuarded("intact.ogg").size();
  const size_t holed = DecodeGuarded("cut.ogg").size();
  const size_t before_hole = DecodeGuarded("before.ogg").size();
  // The result does not matter here; the checks inside DecodeGuarded are the test.
  DecodeGuarded("scrambled.ogg");
  // One page less gives less than the whole, yet more than the part before the hole, which proves
  // that the pages after it were decoded too.
  EXPECT_LT(holed, whole);
  EXPECT_GT(holed, before_hole) << "decoding went on after the hole";
}

}  // namespace
