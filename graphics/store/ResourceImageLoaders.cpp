/*
 * Loads one numbered resource file as a TGA, JPM or JPEG picture and puts it into a slot of a
 * bitmap store. Each loader checks what it can of the file first, then has PutImage claim the
 * slot, and copies or decodes into the new image last. That order lets a caller offer a file
 * refused by its header to the next loader with the slot value unchanged. The file bytes belong to
 * the running load and go when it returns.
 */
#include "graphics/store/ResourceImageLoaders.h"

#include <cstring>
#include <memory>

#include "base/data/Scrambling.h"
#include "graphics/jpeg/GJpegDecoderHolder.h"
#include "graphics/jpeg/JpegLines.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/store/GDataFileCache.h"
#include "graphics/store/GMemoryStream.h"
#include "graphics/store/GResourceStream.h"
#include "graphics/store/LittleEndian.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"

namespace {

constexpr int kTgaHeaderSize = 18;
// Compared whole against bytes 0 to 11, so a nonzero ID length, colour map field or origin refuses
// the file. Width, height and depth follow at bytes 12, 14 and 16.
constexpr uint8_t kTgaTrueColour[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kTgaGrey[12] = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int kJpmHeaderSize = 20;

// Read as signed so that a field with its top bit set, such as 0xFFFFFFFF, becomes -1 and fails
// the range checks in LoadJpmImage.
int32_t Signed32(const uint8_t* p) { return static_cast<int32_t>(ReadLe32(p)); }

// One resource file read into a cache of its own, freed with it.
struct ResourceFile {
  // Owns the memory that bytes points into, so bytes must not be used once this object is gone.
  std::unique_ptr<GDataFileCache> cache{GDataFileCache::Create(1)};
  const uint8_t* bytes = nullptr;
  int32_t length = 0;

  ResourceFile(int32_t number, const char* folder) {
    if (cache != nullptr) bytes = cache->Load(number, &length, folder);
  }
};

// Puts an empty image into the slot and writes the slot used back.
GImage* PutImage(GBitmapStore* store, int32_t* slot, int width, int height, uint8_t type) {
  // The sides are narrowed to 16 bits here, which is why the TGA and JPM loaders refuse sides
  // above 32767 beforehand.
  const int used = store->GetSlots()->Put(static_cast<int16_t>(width), static_cast<int16_t>(height), 0, type,
                                          nullptr, nullptr, *slot);
  *slot = used;
  return used < 0 ? nullptr : store->GetSlots()->GetImage(used);
}

// Bytes per pixel of an accepted TGA header, else 0.
int TgaChannels(const uint8_t* header) {
  if (std::memcmp(header, kTgaTrueColour, 12) == 0) {
    if (header[16] == 32) return 4;
    return header[16] == 24 ? 3 : 0;
  }
  if (std::memcmp(header, kTgaGrey, 12) == 0) return header[16] == 8 ? 1 : 0;
  return 0;
}

// Relies on the caller having checked that data holds width * height * channels bytes.
void FillFromTga(GImage* image, const uint8_t* data, int channels) {
  const int width = image->width;
  const int height = image->height;
  const size_t count = static_cast<size_t>(width) * height;
  if (channels == 3) {
    std::memcpy(image->GetPixels(), data, count * 3);
  } else if (channels == 1) {
    std::memcpy(image->GetPlane(), data, count);
  } else {
    // Stored bottom row first.
    for (int i = 0; i < height; ++i) {
      // With a height of 3, file row 0 goes to image row 2 and file row 2 to image row 0.
      const size_t row = static_cast<size_t>(height - 1 - i) * width;
      uint8_t* pixels = image->GetPixels() + row * 3;
      uint8_t* plane = image->GetPlane() + row;
      const uint8_t* source = data + static_cast<size_t>(i) * width * 4;
      for (int x = 0; x < width; ++x, source += 4) {
        std::memcpy(pixels + x * 3, source, 3);
        // The plane counts the other way from alpha: alpha 255 gives 0, opaque, and alpha 0 gives
        // 255.
        plane[x] = static_cast<uint8_t>(255 - source[3]);
      }
    }
  }
}

}  // namespace

int LoadTgaImage(int32_t number, int32_t* slot, GBitmapStore* store, const char* folder) {
  ResourceFile file(number, folder);
  if (file.bytes == nullptr || file.length < kTgaHeaderSize) return 0;
  const int channels = TgaChannels(file.bytes);
  const int width = ReadLe16(file.bytes + 12);
  const int height = ReadLe16(file.bytes + 14);
  if (channels == 0 || width > INT16_MAX || height > INT16_MAX) return 0;
  // Needs 64 bits: 32767 * 32767 * 4 is 4294705156, beyond int32_t. Bytes left over after the
  // pixels are accepted.
  const int64_t needed = static_cast<int64_t>(width) * height * channels;
  if (needed > file.length - kTgaHeaderSize) return 0;
  GImage* image = PutImage(store, slot, width, height,
                           channels == 3   ? dmOpaque
                           : channels == 4 ? dmPlane
                                           : dmDarken);
  if (image == nullptr) return 0;
  FillFromTga(image, file.bytes + kTgaHeaderSize, channels);
  return 1;
}

int LoadJpmImage(int32_t number, int32_t* slot, GBitmapStore* store, const char* folder, uint8_t startValue) {
  ResourceFile file(number, folder);
  if (file.bytes == nullptr || file.length < kJpmHeaderSize || std::memcmp(file.bytes, "JPM", 3) != 0)
    return 0;
  const int32_t width = Signed32(file.bytes + 4);
  const int32_t height = Signed32(file.bytes + 8);
  const int32_t jpegOffset = Signed32(file.bytes + 12);
  const int32_t planeOffset = Signed32(file.bytes + 16);
  if (width < 0 || width > INT16_MAX || height < 0 || height > INT16_MAX) return 0;
  // With these bounds the JPEG length and the room left for the plane, both found by subtraction,
  // cannot be negative.
  if (jpegOffset < 0 || jpegOffset > planeOffset || planeOffset > file.length) return 0;
  const int64_t planeSize = static_cast<int64_t>(width) * height;
  if (planeSize > file.length - planeOffset) return 0;

  // The cache's copy is this load's own, so the JPEG part is unscrambled in place.
  uint8_t* jpeg = const_cast<uint8_t*>(file.bytes) + jpegOffset;
  UnscrambleBytes(jpeg, nullptr, static_cast<size_t>(planeOffset - jpegOffset), startValue);
  GMemoryStream stream;
  stream.SetBuffer(static_cast<uint32_t>(planeOffset - jpegOffset), jpeg);
  GJpegDecoderHolder decoder;
  const bool begun = decoder.Begin(&stream) == 0;
  // Compared before PutImage, so a mismatch leaves the slot alone and StoreJpegLines gets the size
  // the image was made with.
  if (begun && (decoder.GetWidth() != width || decoder.GetHeight() != height)) return 0;

  GImage* image = PutImage(store, slot, width, height, dmPlane);
  if (image == nullptr) return 0;
  if (begun) StoreJpegLines(decoder, image->GetPixels(), width, height);
  std::memcpy(image->GetPlane(), file.bytes + planeOffset, static_cast<size_t>(planeSize));
  return 1;
}

int LoadJpegImage(int32_t number, int32_t* slot, GBitmapStore* store, const char* folder) {
  // Declared before the decoder that reads from it, so it is destroyed after it.
  std::unique_ptr<GResourceStream> stream(GResourceStream::Create(1));
  if (stream == nullptr || !stream->Open(number, folder)) return 0;
  GJpegDecoderHolder decoder;
  if (decoder.Begin(stream.get()) != 0) return 0;
  GImage* image = PutImage(store, slot, decoder.GetWidth(), decoder.GetHeight(), dmOpaque);
  if (image == nullptr) return 0;
  StoreJpegLines(decoder, image->GetPixels(), image->width, image->height);
  return 1;
}
