/*
 * Checks the XOR that scrambles data files: byte i is combined with the key plus i, kept to eight
 * bits. XOR undoes itself, so one routine serves both directions.
 */
#include "base/data/Scrambling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Scrambling, KeyRunsAlongTheBytesAndWraps) {
  // Key 219 is 0xDB, so three bytes meet 0xDB, 0xDC and 0xDD. Even key 0 changes the second byte
  // and those after it.
  struct Case {
    uint8_t key;
    Bytes plain;
    Bytes scrambled;
  } cases[] = {
      {0, {0x00, 0x00, 0x00}, {0x00, 0x01, 0x02}},
      {219, {'<', '?', 'x'}, {0x3C ^ 0xDB, 0x3F ^ 0xDC, 0x78 ^ 0xDD}},
      {254, {0xFF, 0xFF, 0xFF, 0xFF}, {0x01, 0x00, 0xFF, 0xFE}},  // 254, 255, then 0, 1
  };
  for (const auto& c : cases) {
    Bytes out(c.plain.size());
    EXPECT_EQ(UnscrambleCopy(c.plain.data(), out.data(), out.size(), c.key), 1);
    EXPECT_EQ(out, c.scrambled) << int(c.key);
  }
}

TEST(Scrambling, SecondPassGivesTheOriginalBytes) {
  // 700 bytes take the key through more than two full rounds of 256.
  Bytes original(700);
  for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i * 37 + 11);
  for (int key : {0, 1, 219, 255}) {
    Bytes data = original;
    ASSERT_EQ(UnscrambleBytes(data.data(), nullptr, data.size(), static_cast<uint8_t>(key)), 1);  // in place
    EXPECT_NE(data, original);
    EXPECT_EQ(data[256], original[256] ^ static_cast<uint8_t>(key)) << "the key repeats every 256 bytes";
    Bytes back(data.size());
    ASSERT_EQ(UnscrambleBytes(data.data(), back.data(), data.size(), static_cast<uint8_t>(key)), 1);
    EXPECT_EQ(back, original) << key;
  }
}

TEST(Scrambling, NullBuffersAreRefused) {
  uint8_t byte = 7;
  // UnscrambleBytes takes a null output as "in place", so just its source is tested with null;
  // UnscrambleCopy needs both buffers.
  EXPECT_EQ(UnscrambleBytes(nullptr, &byte, 1, 219), 0);
  EXPECT_EQ(UnscrambleCopy(nullptr, &byte, 1, 219), 0);
  EXPECT_EQ(UnscrambleCopy(&byte, nullptr, 1, 219), 0);
  EXPECT_EQ(byte, 7);
}

}  // namespace
