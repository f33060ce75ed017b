// The binary file form of an animation, in memory and on disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/anim/GKeyFrameAnimator.h"
#include "tests/TempFolder.h"
#include "tests/graphics/AnimationFixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;
using quorvel_test::ExpectSameTables;
using quorvel_test::TempFolder;

// One key frame and two frames. The two padding bytes of the key record hold
// 0xEE, which the reader ignores and the writer writes as 0.
const Bytes kTwoFrames = {
    0x01, 0x02, 0x00,                                                  // K = 1, F = 2
    'g',  'o',  0,    0,    0,    0,    0,    0,    0,    0,           // label
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,           //
    0x03, 0xEE, 0xFE, 0xFF, 0x34, 0x12, 0x0F, 0xEE,                    // stop, -2, 0x1234, mask 15
    0x01, 0x00, 0x5A, 0x00, 0xFF, 0xFF,                                // frame 1, rotate 90, scale -1
    0x80, 0x07, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,  // 128, 7, 1.5, -1
    0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F,  // 255, -1, 0, max
};

class Counter : public GKeyFrameListener {
 public:
  void OnKeyFrame(GKeyFrameAnimator*, const GKeyFrame*, int) override {}
  void OnStop(GKeyFrameAnimator*) override { ++stops; }
  int stops = 0;
};

// Returns the saved block, or an empty vector when the save fails. SaveToMemory hands over an
// array the caller must free with delete[], so the bytes are copied out first.
Bytes Save(GKeyFrameAnimator& animator) {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  if (animator.SaveToMemory(&data, &length) != 1) return {};
  Bytes bytes(data, data + length);
  delete[] data;
  return bytes;
}

// An animation with every field of both records in use.
void Fill(GKeyFrameAnimator& animator, int frameCount) {
  // The factors give values of both signs: over 300 frames the bitmap runs from -100 to 797. Alpha
  // is i cut to eight bits, so it starts again at 0 on frame 256.
  for (int i = 0; i < frameCount; ++i)
    animator.AddFrame(static_cast<int16_t>(i * 3 - 100), GFixed::FromRaw(i * 77 - 5000),
                      GFixed::FromRaw(-i * 1000), static_cast<uint8_t>(i), -1);
  animator.AddKeyFrame("stAppear", kfaMoveToKeyFrame, 1, -7, kfcBitmap | kfcX);
  animator.AddKeyFrame("stAppearEnd", kfaSetMirror, 3, 300, kfcAll);
  // Key frame 0 stays on frame 0 and this one goes to the last frame, so frameCount must be at
  // least 1.
  animator.keyFrames.At(1)->frame = static_cast<int16_t>(frameCount - 1);
  animator.keyFrames.At(1)->rotate = -45;
  animator.keyFrames.At(1)->scale = 512;
  // A saved frame record has no key index; loading works it out from the frame number in each key
  // record. The same indices are set here so that the original can be compared with its loaded
  // copy.
  animator.frames.At(0)->key = 0;
  animator.frames.At(frameCount - 1)->key = 1;
}

TEST(KeyFrameFile, ReadsTheRecordsFieldByField) {
  GKeyFrameAnimator animator;
  Counter counter;
  // The load starts from a playing animator away from position 0, so the checks below show that it
  // stops the play, reports one stop and rewinds.
  animator.SetListener(&counter);
  animator.SetPlayState(kfsPlaying);
  animator.SetPosition(5);
  ASSERT_EQ(animator.LoadFromMemory(kTwoFrames.data(), static_cast<uint32_t>(kTwoFrames.size())), 1);

  EXPECT_EQ(animator.GetPlayState(), kfsStopped);
  EXPECT_EQ(counter.stops, 1);
  EXPECT_EQ(animator.GetPosition().raw, 0);
  EXPECT_EQ(animator.currentKey, -1);
  EXPECT_EQ(animator.channelMask, 255);
  ASSERT_EQ(animator.keyFrames.Count(), 1);
  const GKeyFrame& key = *animator.keyFrames.At(0);
  EXPECT_STREQ(key.label, "go");
  EXPECT_EQ(key.action, kfaStop);
  EXPECT_EQ(key.param1, -2);
  EXPECT_EQ(key.param2, 0x1234);
  EXPECT_EQ(key.channelMask, 15);
  EXPECT_EQ(key.frame, 1);
  EXPECT_EQ(key.rotate, 90);
  EXPECT_EQ(key.scale, -1);
  ASSERT_EQ(animator.frames.Count(), 2);
  const GAnimFrame& first = *animator.frames.At(0);
  const GAnimFrame& second = *animator.frames.At(1);
  EXPECT_EQ(first.alpha, 128);
  EXPECT_EQ(first.bitmap, 7);
  EXPECT_EQ(first.x.raw, 0x180);
  EXPECT_EQ(first.y.raw, -256);
  // The one key record names frame 1, so frame 0 gets -1 here and frame 1 gets index 0 below.
  EXPECT_EQ(first.key, -1);
  EXPECT_EQ(second.alpha, 255);
  EXPECT_EQ(second.bitmap, -1);
  EXPECT_EQ(second.y.raw, INT32_MAX);
  EXPECT_EQ(second.key, 0);

  Bytes expected = kTwoFrames;
  // The key record starts at byte 3, after the counts, and its padding lies at offsets 21 and 27
  // within it.
  expected[3 + 21] = expected[3 + 27] = 0;
  EXPECT_EQ(Save(animator), expected);
}

TEST(KeyFrameFile, RoundTripKeepsBothTablesAndThreeHundredFrames) {
  GKeyFrameAnimator original;
  Fill(original, 300);
  const Bytes bytes = Save(original);
  // Three count bytes, 34 for each key record and 11 for each frame: 3 + 68 + 3300 = 3371. The
  // frame count needs both its bytes, low one first: 300 is 44 | 1 << 8.
  ASSERT_EQ(bytes.size(), 3u + 34 * 2 + 11 * 300);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[1] | bytes[2] << 8, 300);
  GKeyFrameAnimator copy;
  ASSERT_EQ(copy.LoadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
  ExpectSameTables(original, copy);
}

TEST(KeyFrameFile, AFrameCarriesTheLastKeyFrameOnIt) {
  GKeyFrameAnimator original;
  Fill(original, 4);
  original.AddKeyFrame("again", kfaNone, 0, 0, kfcAll);  // also on frame 0
  original.AddKeyFrame("outside", kfaNone, 0, 0, kfcAll);
  // With four frames the last valid number is 3, so this key frame lies one past the end. Loading
  // keeps its record.
  original.keyFrames.At(3)->frame = 4;
  const Bytes bytes = Save(original);
  GKeyFrameAnimator copy;
  ASSERT_EQ(copy.LoadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
  // Key frames 0 and 2 both name frame 0, and the later one wins.
  EXPECT_EQ(copy.frames.At(0)->key, 2);
  EXPECT_EQ(copy.frames.At(3)->key, 1);
  EXPECT_EQ(copy.keyFrames.Count(), 4);
}

TEST(KeyFrameFile, ALabelFillingItsFieldIsCutToNineteenCharacters) {
  Bytes bytes = kTwoFrames;
  // Writes 'a' to 't' over all 20 bytes, leaving no terminator; the 't' has to give way to one.
  for (int i = 0; i < 20; ++i) bytes[3 + i] = static_cast<uint8_t>('a' + i);
  GKeyFrameAnimator animator;
  ASSERT_EQ(animator.LoadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
  EXPECT_STREQ(animator.keyFrames.At(0)->label, "abcdefghijklmnopqrs");
}

TEST(KeyFrameFile, ShortBlocksAreRefusedAndChangeNothing) {
  GKeyFrameAnimator animator;
  Fill(animator, 3);
  animator.SetPlayState(kfsPlaying);
  animator.SetPosition(2);
  // The lengths end in the counts or right after them (3), one byte short of the key record's end
  // (36), right after it (37), one short of the first frame's end (47) and one short of the whole
  // 59 bytes (58).
  for (uint32_t length : {0u, 2u, 3u, 36u, 37u, 47u, 58u}) {
    EXPECT_EQ(animator.LoadFromMemory(kTwoFrames.data(), length), 0) << length;
  }
  EXPECT_EQ(animator.LoadFromMemory(nullptr, 100), 0);
  EXPECT_EQ(animator.frames.Count(), 3);
  EXPECT_EQ(animator.keyFrames.Count(), 2);
  EXPECT_EQ(animator.GetPlayState(), kfsPlaying);
  EXPECT_EQ(animator.GetPosition().ToInt(), 2);
}

TEST(KeyFrameFile, TablesTheFormCannotHoldAreNotSaved) {
  struct Case {
    int frames;
    int keyFrames;
  };
  // Without frames nothing is saved, even with key frames; 65536 frames exceed the two-byte count
  // and 256 key frames the one-byte count.
  constexpr Case kCases[] = {{0, 0}, {0, 3}, {65536, 0}, {1, 256}};
  for (const Case& c : kCases) {
    GKeyFrameAnimator animator;
    for (int i = 0; i < c.frames; ++i) animator.AddFrame(0, GFixed::FromInt(0), GFixed::FromInt(0), 0, -1);
    for (int i = 0; i < c.keyFrames; ++i) animator.AddKeyFrame("k", kfaNone, 0, 0, kfcAll);
    // Both outputs start out neither null nor 0, so the checks show that a refused save clears
    // them.
    uint8_t* data = reinterpret_cast<uint8_t*>(&animator);
    uint32_t length = 99;
    EXPECT_EQ(animator.SaveToMemory(&data, &length), 0) << c.frames << " " << c.keyFrames;
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
  }
  GKeyFrameAnimator largest;
  for (int i = 0; i < 65535; ++i) largest.AddFrame(0, GFixed::FromInt(0), GFixed::FromInt(0), 0, -1);
  for (int i = 0; i < 255; ++i) largest.AddKeyFrame("k", kfaNone, 0, 0, kfcAll);
  EXPECT_EQ(Save(largest).size(), 3u + 34 * 255 + 11 * 65535);
}

TEST(KeyFrameFile, SaveFileAndLoadFile) {
  TempFolder folder;
  GKeyFrameAnimator original;
  Fill(original, 5);
  // The relative name lands inside folder, as the size check further down relies on, so folder
  // must be created first.
  ASSERT_EQ(original.SaveFile("anim.bin"), 1);
  GKeyFrameAnimator copy;
  ASSERT_EQ(copy.LoadFile("anim.bin"), 1);
  ExpectSameTables(original, copy);

  // Nothing to save: the file is made empty and the save fails.
  GKeyFrameAnimator empty;
  EXPECT_EQ(empty.SaveFile("anim.bin"), 0);
  EXPECT_EQ(std::filesystem::file_size(folder.path() / "anim.bin"), 0u);
  EXPECT_EQ(copy.LoadFile("anim.bin"), 0);
  EXPECT_EQ(copy.LoadFile("missing.bin"), 0);
  EXPECT_EQ(empty.SaveFile("no/such/folder/anim.bin"), 0);
  folder.Write("cut.bin", std::string(kTwoFrames.begin(), kTwoFrames.end() - 1));
  EXPECT_EQ(copy.LoadFile("cut.bin"), 0);
  // None of the four failed loads may have touched the tables read at the start.
  ExpectSameTables(original, copy);
}

}  // namespace
