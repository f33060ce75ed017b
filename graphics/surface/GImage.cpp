/*
 * Builds images over reference-counted memory blocks, either handed in by the caller or allocated
 * to suit the type byte. Create constructs the object and lets AllocateBlocks attach the blocks;
 * the destructor gives the references back, so a block shared by several images lives until the
 * last of them goes.
 */
#include "graphics/surface/GImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/surface/GDrawMode.h"

namespace {

// Negative sizes count as 0, and one spare row is added: 10 x 4 gives 10 * 5 = 50, so a colour
// block takes 153 bytes, an indexed one 821 and a plane 51.
size_t Area(int width, int height) {
  return static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0) + 1);
}

void ReleaseBlock(GMemBlock* block) {
  if (block != nullptr && block->Release()) block->Destroy();
}

}  // namespace

size_t GImage::ColourBlockSize(int width, int height) { return Area(width, height) * 3 + 3; }
size_t GImage::IndexedBlockSize(int width, int height) { return Area(width, height) + 771; }
size_t GImage::PlaneBlockSize(int width, int height) { return Area(width, height) + 1; }

GImage::GImage(int16_t width, int16_t height, uint32_t colourKey, uint8_t type)
    : width(width), height(height), colourKey(colourKey), type(type) {}

GImage* GImage::Create(int16_t width, int16_t height, uint32_t colourKey, uint8_t type, GMemBlock* pixels,
                       GMemBlock* plane) {
  auto* image = new (std::nothrow) GImage(width, height, colourKey, type);
  if (image != nullptr && !image->AllocateBlocks(pixels, plane)) {
    delete image;
    return nullptr;
  }
  return image;
}

// New blocks stay in local variables until nothing can fail any more. On failure the members are
// still null, so deleting the image releases nothing and the caller's blocks keep their counts.
bool GImage::AllocateBlocks(GMemBlock* pixels, GMemBlock* plane) {
  GMemBlock* newPixels = nullptr;
  GMemBlock* newPlane = nullptr;
  if (pixels == nullptr && !IsPlaneOnlyType(type)) {
    if (IsIndexedType(type)) {
      newPixels = GMemBlock::Create(IndexedBlockSize(width, height), nullptr);
      if (newPixels != nullptr) {
        // The header length is stored low byte first: 770 is 0x0302, so the bytes are 2 and 3.
        newPixels->GetData()[0] = kIndexedHeaderSize & 0xFF;
        newPixels->GetData()[1] = kIndexedHeaderSize >> 8;
      }
    } else if (UsesColourTable(type)) {
      newPixels = GMemBlock::Create(PlaneBlockSize(width, height), nullptr);
    } else {
      newPixels = GMemBlock::Create(ColourBlockSize(width, height), nullptr);
    }
    if (newPixels == nullptr) return false;
  }
  if (plane == nullptr && IsMadeWithPlane(type)) {
    newPlane = GMemBlock::Create(PlaneBlockSize(width, height), nullptr);
    if (newPlane == nullptr) {
      if (newPixels != nullptr) newPixels->Destroy();
      return false;
    }
    // Blocks arrive zeroed, which in a plane would mean opaque.
    std::memset(newPlane->GetData(), 255, PlaneBlockSize(width, height));
  }
  pixelBlock = pixels != nullptr ? pixels : newPixels;
  planeBlock = plane != nullptr ? plane : newPlane;
  if (pixelBlock != nullptr) pixelBlock->AddRef();
  if (planeBlock != nullptr) planeBlock->AddRef();
  return true;
}

GImage::~GImage() {
  ReleaseBlock(pixelBlock);
  ReleaseBlock(planeBlock);
}

uint8_t* GImage::GetPixels() const { return pixelBlock != nullptr ? pixelBlock->GetData() : nullptr; }
uint8_t* GImage::GetPlane() const { return planeBlock != nullptr ? planeBlock->GetData() : nullptr; }
int GImage::GetPitch() const { return IsIndexedType(type) ? width : width * 3; }
int GImage::GetBytesPerPixel() const { return IsIndexedType(type) ? 1 : 3; }

void GImage::FillColour(uint32_t colour) {
  uint8_t* pixels = GetPixels();
  if (pixels == nullptr || !HasColourPixels(type) || width <= 0 || height <= 0) return;
  const int pitch = GetPitch();
  // Writes the first row pixel by pixel, then copies it down over the others; the spare row is not
  // filled. The pixels and pitch come from virtual getters, so a GDibSurface is filled only while
  // locked, and its row padding is copied along.
  for (int x = 0; x < width; ++x) {
    pixels[3 * x] = static_cast<uint8_t>(colour);
    pixels[3 * x + 1] = static_cast<uint8_t>(colour >> 8);
    pixels[3 * x + 2] = static_cast<uint8_t>(colour >> 16);
  }
  for (int y = 1; y < height; ++y) std::memcpy(pixels + y * pitch, pixels, static_cast<size_t>(pitch));
}

void GImage::SetName(const char* text) {
  // strncpy writes no terminator when the text fills the whole count, so the last byte is set
  // separately.
  std::strncpy(name, text, kNameSize - 1);
  name[kNameSize - 1] = '\0';
}
