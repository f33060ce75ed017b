#pragma once
// A raster image: 24-bit pixels (blue, green, red) or palette indexes in a
// shared memory block, and an optional 8-bit transparency plane (0 opaque,
// 255 transparent) in a second one. Every block holds one row more than the
// image, so reads a little past the last pixel stay inside it.
//
// The type byte says how the pixels are stored and is also the image's own
// draw mode (GDrawMode): types 16 and above hold a 770-byte header (its
// length, then 256 palette colours) and one index byte per pixel; type 14 is
// a plane alone; types 10 and 12 hold one 8-bit value per pixel in rows of
// `width` bytes, in a block of a plane's size.

#include <cstddef>
#include <cstdint>

#include "graphics/surface/GMemBlock.h"

class GImage {
 public:
  // Makes an image over the given blocks, or over new ones where a block is
  // null (see AllocateBlocks). New blocks are cleared: black pixels, palette
  // and indexes 0, plane 255. Null when an allocation fails; the given
  // blocks are then left as they were.
  static GImage* Create(int16_t width, int16_t height, uint32_t colourKey, uint8_t type, GMemBlock* pixels,
                        GMemBlock* plane);

  virtual ~GImage();

  // Start of the pixel block (for indexed types the header), or null.
  virtual uint8_t* GetPixels() const;
  // Start of the plane block, or null.
  virtual uint8_t* GetPlane() const;
  // Bytes from one row of pixels to the next.
  virtual int GetPitch() const;
  virtual int GetBytesPerPixel() const;

  // Keeps at most 19 characters.
  void SetName(const char* text);
  // Gives every pixel of a 24-bit image `colour` (blue in the low byte, as
  // the pixels are stored); an image of 8-bit values or indexes, or one
  // without pixels, is left.
  void FillColour(uint32_t colour);
  GMemBlock* GetPixelBlock() const { return pixelBlock; }
  GMemBlock* GetPlaneBlock() const { return planeBlock; }

  // Block sizes for an image of the given size.
  static size_t ColourBlockSize(int width, int height);
  static size_t IndexedBlockSize(int width, int height);
  static size_t PlaneBlockSize(int width, int height);

  static constexpr uint16_t kIndexedHeaderSize = 770;
  static constexpr int kNameSize = 20;

  int16_t width;
  int16_t height;
  uint32_t colourKey;  // 0x00RRGGBB
  uint8_t type;
  char name[kNameSize] = {};

 protected:
  GImage(int16_t width, int16_t height, uint32_t colourKey, uint8_t type);

 private:
  GImage(const GImage&) = delete;
  GImage& operator=(const GImage&) = delete;
  bool AllocateBlocks(GMemBlock* pixels, GMemBlock* plane);

  GMemBlock* pixelBlock = nullptr;
  GMemBlock* planeBlock = nullptr;
};
