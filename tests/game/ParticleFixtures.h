#pragma once
// A particles folder in a temporary working folder, a bitmap store with
// named particle images, and particle scripts written to the folder as the
// game keeps them: scrambled XML.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "base/data/Scrambling.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "tests/TempFolder.h"

namespace particletest {

constexpr const char* kFolder = "skin/";

// <element name="name" tune="tune"/>
inline std::string Strategy(const std::string& element, const std::string& name, const std::string& tune) {
  return "<" + element + " name=\"" + name + "\" tune=\"" + tune + "\"/>";
}

// A whole script from the strategy elements and the attributes of Total and
// AnimationStrtg.
inline std::string Script(const std::string& units, const std::string& total, const std::string& animation) {
  return "<ParticleFx>\n<SyntaxUnits>" + units + "</SyntaxUnits>\n<Total " + total + "/>\n<AnimationStrtg " +
         animation + "/>\n</ParticleFx>\n";
}

class Scripts {
 public:
  Scripts() : store(GBitmapStore::CreateEmpty(64)) {}

  // Script n under the particles folder, scrambled as the game reads it.
  void Write(int number, std::string text) const {
    UnscrambleBytes(text.data(), nullptr, text.size(), 219);
    folder.Write(std::string(kFolder) + "Particles/scrpt/ptclfx_" + std::to_string(number) + ".prt", text);
  }
  void Remove(int number) const {
    std::filesystem::remove(folder.path() / kFolder / "Particles/scrpt" /
                            ("ptclfx_" + std::to_string(number) + ".prt"));
  }

  // A w x h image of the colour, opaque where `opaque` (row by row) says
  // '#' and transparent elsewhere; its global index.
  int AddImage(const char* name, int w, int h, uint32_t colour, const char* opaque = nullptr) {
    const int slot =
        store->PutImage(static_cast<int16_t>(w), static_cast<int16_t>(h), 0, 2, nullptr, nullptr, -1);
    GImage* image = store->GetSlots()->GetImage(slot);
    image->SetName(name);
    uint8_t* pixels = image->GetPixels();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint8_t* p = pixels + y * image->GetPitch() + x * 3;
        p[0] = colour & 0xFF;
        p[1] = (colour >> 8) & 0xFF;
        p[2] = (colour >> 16) & 0xFF;
        image->GetPlane()[y * w + x] = opaque == nullptr || opaque[y * w + x] == '#' ? 0 : 255;
      }
    }
    return store->GetFixedCount() + slot;
  }

  quorvel_test::TempFolder folder;
  std::unique_ptr<GBitmapStore> store;
};

}  // namespace particletest
