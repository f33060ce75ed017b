/*
 * Turns an RgbaImage into the bytes of a resource file: a plain TGA, a JPM picture or a scrambled
 * JPEG. The makers return finished buffers and write no file themselves. Both JPEG forms start
 * from EncodeJpeg and give an empty vector when it does; MakeJpm then scrambles from a start
 * value, while MakeScrambledJpeg goes through the rolling key of ScrambleResource. Transparency in
 * the 8-bit TGA and in the JPM comes from PlaneOf.
 */
#include "tools/lib/ResourceWriter.h"

#include <utility>

#include "base/data/Scrambling.h"
#include "graphics/store/GResourceStream.h"

namespace {

constexpr int kJpmHeaderSize = 20;
// The stored first byte of a scrambled JPEG; it starts neither a TGA header
// (0) nor a JPM one ('J'), so the loaders tried before refuse the file.
constexpr uint8_t kFirstStoredByte = 0xA5;

// Fills the fixed 18 header bytes: 12 that are zero but for the kind, then width, height, depth
// and row order. `kind` is 2 for true colour and 3 for greyscale.
void PutTgaHeader(std::vector<uint8_t>& out, const RgbaImage& image, uint8_t kind, int bits, uint8_t order) {
  out = {0, 0, kind, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutLe16(out, static_cast<uint32_t>(image.width));
  PutLe16(out, static_cast<uint32_t>(image.height));
  out.push_back(static_cast<uint8_t>(bits));
  out.push_back(order);
}

}  // namespace

std::vector<uint8_t> MakeTga(const RgbaImage& image, int bits) {
  constexpr uint8_t kTopFirst = 0x20;
  constexpr uint8_t kBottomFirstWithAlpha = 0x08;
  std::vector<uint8_t> out;
  if (bits == 24) {
    PutTgaHeader(out, image, 2, 24, kTopFirst);
    for (size_t i = 0; i < image.rgba.size(); i += 4)
      out.insert(out.end(), {image.rgba[i + 2], image.rgba[i + 1], image.rgba[i]});
  } else if (bits == 32) {
    PutTgaHeader(out, image, 2, 32, kBottomFirstWithAlpha);
    for (int y = image.height - 1; y >= 0; --y) {
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* p = image.At(x, y);
        out.insert(out.end(), {p[2], p[1], p[0], p[3]});
      }
    }
  } else if (bits == 8) {
    PutTgaHeader(out, image, 3, 8, kTopFirst);
    const std::vector<uint8_t> plane = PlaneOf(image);
    out.insert(out.end(), plane.begin(), plane.end());
  }
  return out;
}

std::vector<uint8_t> MakeJpm(const RgbaImage& image, int quality, uint8_t startValue) {
  std::vector<uint8_t> jpeg = EncodeJpeg(image, quality);
  if (jpeg.empty()) return {};
  UnscrambleBytes(jpeg.data(), nullptr, jpeg.size(), startValue);
  std::vector<uint8_t> out = {'J', 'P', 'M', 0};
  PutLe32(out, static_cast<uint32_t>(image.width));
  PutLe32(out, static_cast<uint32_t>(image.height));
  // The two offsets let a reader find both parts: a JPEG of 1000 bytes starts at 20 and the plane
  // at 1020.
  PutLe32(out, kJpmHeaderSize);
  PutLe32(out, static_cast<uint32_t>(kJpmHeaderSize + jpeg.size()));
  out.insert(out.end(), jpeg.begin(), jpeg.end());
  const std::vector<uint8_t> plane = PlaneOf(image);
  out.insert(out.end(), plane.begin(), plane.end());
  return out;
}

std::vector<uint8_t> ScrambleResource(std::vector<uint8_t> plain, uint8_t firstStored) {
  // Key 0 is the complement of the stored first byte, which turns the
  // stream's first byte 0xFF into exactly that stored byte.
  uint8_t key = static_cast<uint8_t>(~firstStored);
  // A stored first byte of 0xA5 gives key 0x5A, and 0xFF ^ 0x5A is 0xA5 again.
  for (uint8_t& byte : plain) {
    byte ^= key;
    key = GResourceStream::NextKey(key);
  }
  return plain;
}

std::vector<uint8_t> MakeScrambledJpeg(const RgbaImage& image, int quality) {
  std::vector<uint8_t> jpeg = EncodeJpeg(image, quality);
  return jpeg.empty() ? jpeg : ScrambleResource(std::move(jpeg), kFirstStoredByte);
}
