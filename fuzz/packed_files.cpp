// Packed bitmap files as a user could change them: the first two bytes are
// the record count of "bmst.bin" (one data file), the rest is "bmdt0.bin".
// The store must load and reload them, refusing what breaks the format,
// without touching memory that is not its own. Inputs that would end the
// process on purpose (a JPEG payload over 1 MB) are skipped. The seeds were made with qpack, one record of
// every packable type.

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzFolder.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/store/LittleEndian.h"
#include "graphics/surface/GImage.h"

namespace {

// True when some record announces a JPEG payload over 1 MB.
bool HasOversizedJpeg(const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at + 34 <= size) {
    const uint8_t type = data[at];
    const uint64_t n = static_cast<uint64_t>(ReadLe16(data + at + 2)) * ReadLe16(data + at + 4);
    const uint32_t field = ReadLe32(data + at + 30);
    if (type == 22 || type == 23) {
      if (field > 0x100000) return true;
      at += 34 + field + (field & 1);
    } else if (type >= 16 && type <= 20) {
      const uint32_t length = field & 0xFFFF;
      at += 32 + n + (length >= 2 ? length - 2 : 0) + (n & 1);
    } else {
      at += 30 + (type <= 11 || type == 13 ? 3 * n : n) + (n & 1);
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || HasOversizedJpeg(data + 2, size - 2)) return 0;
  const uint8_t index[4] = {1, 0, data[0], data[1]};
  fuzz::WriteFile("bmst.bin", index, sizeof index);
  fuzz::WriteFile("bmdt0.bin", data + 2, size - 2);
  const std::string folder = fuzz::Folder().string();
  std::unique_ptr<GBitmapStore> store(GBitmapStore::Create(folder.c_str(), 4, 0));
  if (store == nullptr) return 0;
  volatile uint32_t sink = 0;
  const int total = store->GetFixedCount() + 4;
  for (int i = 0; i < total; ++i) {
    const GImage* image = store->GetImage(i);
    if (image == nullptr) continue;
    // Every pixel and plane byte the image claims must be readable.
    // Colour-table images hold one byte per pixel, indexed ones a palette first.
    const size_t pixels = static_cast<size_t>(image->width) * image->height;
    const size_t last = image->type >= 16 ? 770 + pixels : image->type == 12 ? pixels : 3 * pixels;
    if (image->GetPixels() != nullptr) sink = sink + image->GetPixels()[last];
    if (image->GetPlane() != nullptr) sink = sink + image->GetPlane()[pixels];
  }
  store->PutImage(3, 3, 0, 2, nullptr, nullptr, -1);
  if (static_cast<int16_t>(data[0] | data[1] << 8) > 0) store->ReloadRange(folder.c_str(), 0, -1);
  store->FreeRange(0, store->GetFixedCount() / 2);
  return 0;
}
