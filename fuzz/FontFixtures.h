#pragma once
// What the font fuzz targets load their inputs beside: a small strip of
// three glyphs as a 32-bit TGA resource file, and the same strip as a
// colour-table image in a store, under the name "Named". Alert boxes are
// answered by script and forgotten after each input.

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzFolder.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "graphics/surface/GMemBlock.h"
#include "host/test/w32test_msgbox.h"

namespace fuzz {

constexpr int kStripWidth = 9, kStripHeight = 6;

// Row 1 holds a marker after each glyph: columns 2, 6 and 8.
inline bool IsMarker(int x, int y) { return y == 1 && (x == 2 || x == 6 || x == 8); }

inline std::string StripTga() {
  std::string out(18, '\0');
  out[2] = 2;
  out[12] = kStripWidth;
  out[14] = kStripHeight;
  out[16] = 32;
  for (int y = kStripHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kStripWidth; ++x) {
      const char value = IsMarker(x, y) ? 0 : static_cast<char>(40 + x * 20 + y);
      out += std::string(3, value) + static_cast<char>(IsMarker(x, y) || y > 1 ? 255 : 0);
    }
  }
  return out;
}

// A store of `slots` dynamic slots whose first holds the named strip.
inline GBitmapStore* StoreWithNamedStrip(int16_t slots) {
  GBitmapStore* store = GBitmapStore::CreateEmpty(slots);
  GMemBlock* pixels = GMemBlock::Create(static_cast<size_t>(kStripWidth) * (kStripHeight + 1) + 1, nullptr);
  GMemBlock* plane = GMemBlock::Create(GImage::PlaneBlockSize(kStripWidth, kStripHeight), nullptr);
  const int slot = store->PutImage(kStripWidth, kStripHeight, 0, 12, pixels, plane, -1);
  GImage* strip = store->GetSlots()->GetImage(slot);
  for (int y = 0; y < kStripHeight; ++y) {
    for (int x = 0; x < kStripWidth; ++x) {
      strip->GetPixels()[y * kStripWidth + x] = static_cast<uint8_t>(x * 25);
      strip->GetPlane()[y * kStripWidth + x] = IsMarker(x, y) ? 0 : static_cast<uint8_t>(y > 1 ? 0 : 255);
    }
  }
  strip->SetName("Named");
  return store;
}

// Once per process: scripted alert boxes and the strip file in "strips".
inline void PrepareFontFolder() {
  static const bool prepared = [] {
    setenv("QUORVEL_HEADLESS", "1", 1);
    std::filesystem::create_directories(Folder() / "strips");
    const std::string tga = StripTga();
    WriteFile("strips/Data1.dat", tga.data(), tga.size());
    return true;
  }();
  (void)prepared;
  w32test::ResetMessageBoxes();
}

}  // namespace fuzz
