#include "graphics/store/GPictureLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/anim/GImageTransform.h"
#include "graphics/jpeg/GJpegDecoderHolder.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/store/GFileStream.h"
#include "graphics/store/LittleEndian.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"
#include "host/core/Closers.h"
#include "host/files/w32file.h"

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr uint16_t kBmpType = 0x4D42;  // "BM"
constexpr int kLargestSide = 32767;

bool ReadAt(FILE* file, int64_t offset, void* buffer, size_t size) {
  return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
         std::fread(buffer, 1, size, file) == size;
}

BITMAPINFOHEADER ParseInfoHeader(const uint8_t* p) {
  BITMAPINFOHEADER h;
  h.biSize = ReadLe32(p);
  h.biWidth = static_cast<LONG>(ReadLe32(p + 4));
  h.biHeight = static_cast<LONG>(ReadLe32(p + 8));
  h.biPlanes = ReadLe16(p + 12);
  h.biBitCount = ReadLe16(p + 14);
  h.biCompression = ReadLe32(p + 16);
  h.biSizeImage = ReadLe32(p + 20);
  h.biXPelsPerMeter = static_cast<LONG>(ReadLe32(p + 24));
  h.biYPelsPerMeter = static_cast<LONG>(ReadLe32(p + 28));
  h.biClrUsed = ReadLe32(p + 32);
  h.biClrImportant = ReadLe32(p + 36);
  return h;
}

// A 5-bit channel widened so that 31 becomes 255.
uint8_t Widen5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }

}  // namespace

GPictureLoader* GPictureLoader::Create() { return new (std::nothrow) GPictureLoader; }

GPictureLoader::~GPictureLoader() {
  FreeJpeg();
  FreeBmp();
}

void GPictureLoader::FreeJpeg() {
  delete jpeg.decoder;
  delete jpeg.stream;
  jpeg = JpegArea();
}

void GPictureLoader::FreeBmp() {
  std::free(bmp.pixels);
  bmp = BmpArea();
}

// The side whose ratio is chosen takes the box's size exactly; the other is
// the exact product truncated, so 300 x 100 fits 110 x 110 as 110 x 36.
void GPictureLoader::FitSize(int* outWidth, int* outHeight, int pictureWidth, int pictureHeight, int boxWidth,
                             int boxHeight) {
  const int64_t w = pictureWidth > 0 ? pictureWidth : 1, h = pictureHeight > 0 ? pictureHeight : 1;
  const double rx = static_cast<double>(boxWidth) / w, ry = static_cast<double>(boxHeight) / h;
  int64_t fitW = boxWidth, fitH = boxHeight;
  if (ry < rx) {
    fitW = w * boxHeight / h;
  } else {
    fitH = h * boxWidth / w;
  }
  *outWidth = static_cast<int>(std::max<int64_t>(1, fitW));
  *outHeight = static_cast<int>(std::max<int64_t>(1, fitH));
}

int GPictureLoader::OpenJpeg(const char* path) {
  FreeJpeg();
  jpeg.stream = new (std::nothrow) GFileStream;
  jpeg.decoder = new (std::nothrow) GJpegDecoderHolder;
  if (jpeg.stream == nullptr || jpeg.decoder == nullptr) return 0;
  jpeg.stream->OpenFile(path);
  if (jpeg.stream->GetSize() == 0) return 0;
  const uint8_t* data = jpeg.stream->GetData();
  // A picture the decoder refuses (progressive, or broken in its headers)
  // is as unusable as one without the signature.
  if (jpeg.stream->GetSize() < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF ||
      jpeg.decoder->Begin(jpeg.stream) != 0) {
    jpeg.wrongFormat = 1;
    return 0;
  }
  jpeg.width = jpeg.decoder->GetWidth();
  jpeg.height = jpeg.decoder->GetHeight();
  return 1;
}

int GPictureLoader::ReadBmpFile(const char* path) {
  FreeBmp();
  const host::UniqueFile opened(host::FOpen(path, "rb"));
  FILE* file = opened.get();
  if (file == nullptr) return 0;
  const int64_t length = host::FileLength(file);
  uint8_t header[kFileHeaderSize], info[kInfoHeaderSize];
  bool ok = ReadAt(file, 0, header, sizeof header) && ReadLe16(header) == kBmpType &&
            ReadAt(file, kFileHeaderSize, info, sizeof info);
  if (ok) {
    bmp.type = ReadLe16(header);
    bmp.fileSize = ReadLe32(header + 2);
    bmp.dataOffset = ReadLe32(header + 10);
    bmp.info = ParseInfoHeader(info);
    const BITMAPINFOHEADER& h = bmp.info;
    const int64_t height = h.biHeight < 0 ? -int64_t{h.biHeight} : int64_t{h.biHeight};
    ok = h.biSize >= kInfoHeaderSize && h.biCompression == BI_RGB &&
         (h.biBitCount == 8 || h.biBitCount == 16 || h.biBitCount == 24) && h.biWidth >= 1 &&
         h.biWidth <= kLargestSide && height >= 1 && height <= kLargestSide;
    if (ok) {
      bmp.width = h.biWidth;
      bmp.height = static_cast<int>(height);
      bmp.bytesPerPixel = h.biBitCount / 8;
      bmp.stride = (bmp.width * bmp.bytesPerPixel + 3) & ~3;
    }
  }
  // The colour table follows the info header, whatever its size.
  if (ok && bmp.bytesPerPixel == 1) {
    const DWORD used = bmp.info.biClrUsed;
    bmp.colourCount = used == 0 ? 256 : static_cast<int>(std::min<DWORD>(used, 256));
    uint8_t table[256 * 4];
    ok = used <= 256 && ReadAt(file, int64_t{kFileHeaderSize} + bmp.info.biSize, table,
                               static_cast<size_t>(bmp.colourCount) * 4);
    for (int i = 0; ok && i < bmp.colourCount; ++i) {
      bmp.colours[i] = {table[4 * i], table[4 * i + 1], table[4 * i + 2], table[4 * i + 3]};
    }
  }
  // Every row must be in the file; the size stated in the header is not
  // trusted.
  const int64_t size = int64_t{bmp.stride} * bmp.height;
  if (ok) {
    bmp.info.biSizeImage = static_cast<DWORD>(size);
    ok = int64_t{bmp.dataOffset} + size <= length &&
         (bmp.pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)))) != nullptr &&
         ReadAt(file, bmp.dataOffset, bmp.pixels, static_cast<size_t>(size));
  }
  if (!ok) {
    FreeBmp();
    return 0;
  }
  // Bottom-up files (a positive height) are turned top row first.
  if (bmp.info.biHeight > 0) {
    for (int i = 0, j = bmp.height - 1; i < j; ++i, --j) {
      std::swap_ranges(bmp.pixels + int64_t{i} * bmp.stride, bmp.pixels + int64_t{i + 1} * bmp.stride,
                       bmp.pixels + int64_t{j} * bmp.stride);
    }
  }
  return 1;
}

int GPictureLoader::PutPicture(GBitmapStore* store, int slot, int width, int height) {
  GImageSlots* slots = store->GetSlots();
  if (slot >= 0) slots->Free(slot);
  return slots->Put(static_cast<int16_t>(width), static_cast<int16_t>(height), 0, dmOpaque, nullptr, nullptr,
                    slot);
}

// Colour lines hold red, green, blue and a spare byte per pixel, grey lines
// one byte; lines the stream does not deliver stay black.
void GPictureLoader::DecodeJpegLines(GImage& image) {
  uint8_t* pixels = image.GetPixels();
  const int width = image.width, pitch = image.GetPitch();
  for (int row = 0; row < image.height; ++row) {
    const uint8_t* line = nullptr;
    uint32_t size = 0;
    if (jpeg.decoder->NextScanline(&line, &size) != 0) break;
    uint8_t* out = pixels + int64_t{row} * pitch;
    if (size >= static_cast<uint32_t>(width) * 4) {
      for (int x = 0; x < width; ++x, out += 3, line += 4)
        out[0] = line[2], out[1] = line[1], out[2] = line[0];
    } else if (size >= static_cast<uint32_t>(width)) {
      for (int x = 0; x < width; ++x, out += 3) out[0] = out[1] = out[2] = line[x];
    }
  }
}

// 8-bit rows go through the colour table (an index past it is black), 16-bit
// rows are 5-5-5, 24-bit rows are taken as they are.
void GPictureLoader::ConvertBmpRows(GImage& image) const {
  uint8_t* pixels = image.GetPixels();
  const int pitch = image.GetPitch();
  for (int row = 0; row < bmp.height; ++row) {
    const uint8_t* in = bmp.pixels + int64_t{row} * bmp.stride;
    uint8_t* out = pixels + int64_t{row} * pitch;
    for (int x = 0; x < bmp.width; ++x, out += 3) {
      if (bmp.bytesPerPixel == 3) {
        std::memcpy(out, in + x * 3, 3);
      } else if (bmp.bytesPerPixel == 2) {
        const unsigned v = ReadLe16(in + x * 2);
        out[0] = Widen5(v & 31), out[1] = Widen5((v >> 5) & 31), out[2] = Widen5((v >> 10) & 31);
      } else if (in[x] < bmp.colourCount) {
        const RGBQUAD& c = bmp.colours[in[x]];
        out[0] = c.rgbBlue, out[1] = c.rgbGreen, out[2] = c.rgbRed;
      }
    }
  }
}

int GPictureLoader::LoadJpeg(const char* path, GBitmapStore* store, int slot, int targetWidth,
                             int targetHeight, int exact) {
  if (OpenJpeg(path) == 0) return -1;
  slot = PutPicture(store, slot, jpeg.width, jpeg.height);
  if (slot < 0) return -1;
  DecodeJpegLines(*store->GetSlots()->GetImage(slot));
  return Rescale(store, slot, jpeg.width, jpeg.height, targetWidth, targetHeight, exact);
}

int GPictureLoader::LoadBmp(const char* path, GBitmapStore* store, int slot, int targetWidth,
                            int targetHeight, int exact) {
  if (ReadBmpFile(path) == 0) return -1;
  slot = PutPicture(store, slot, bmp.width, bmp.height);
  if (slot < 0) return -1;
  ConvertBmpRows(*store->GetSlots()->GetImage(slot));
  return Rescale(store, slot, bmp.width, bmp.height, targetWidth, targetHeight, exact);
}

// Puts a resampled copy into the first empty slot and frees the decoded
// one; the decoded slot stays the result when no copy is made. A picture
// that already has the size it would get is not resampled.
int GPictureLoader::Rescale(GBitmapStore* store, int slot, int width, int height, int targetWidth,
                            int targetHeight, int exact) {
  int w = targetWidth, h = targetHeight;
  if (!exact) FitSize(&w, &h, width, height, targetWidth, targetHeight);
  GImageTransform transform;
  if ((w == width && h == height) || FitTransform(transform, width, height, w, h) == 0) return slot;
  int16_t index = -1;
  TransformIntoStore(store, store->GetFixedCount() + slot, &index, nullptr, transform);
  if (index < 0) return slot;
  store->FreeSlot(slot);
  return index - store->GetFixedCount();
}
