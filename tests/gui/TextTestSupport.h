#pragma once
// Shared pieces of the text-control tests: a face of fixed metrics that
// stands in for FreeType where exact numbers matter, a GUI core with a
// dictionary and (on request) bitmap fonts rendered by qfont, a sprite
// layer that draws into a back buffer, and controls made from dialog XML.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/data/GDictionary.h"
#include "base/data/GXmlDataset.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GControlEventSink.h"
#include "gui/text/GTextFace.h"
#include "tests/graphics/FontStrips.h"
#include "tests/graphics/LayerSurfaces.h"
#include "tests/gui/GuiTestSupport.h"

namespace text_test {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Every character advances `advance` pixels and every line is `lineHeight`
// high, whatever the size. A drawn character covers its cell fully but for
// a one-pixel gap on either side; every line drawn is noted.
class FixedFace : public GTextFace {
 public:
  struct Draw {
    std::u16string text;
    int x;
    int y;
  };
  static inline int advance = 10;
  static inline int lineHeight = 15;
  static inline std::vector<Draw> draws;

  int Load(const char*) override { return 1; }
  bool HasFace() const override { return true; }
  void Measure(const GWideString& text, int, int* width, int* height) override {
    *width = advance * text.Length();
    *height = text.IsEmpty() ? 0 : lineHeight;
  }
  void Render(const GWideString& text, GImage* target, int, uint32_t colour, int x, int y) override {
    draws.push_back({std::u16string(text.Wide()), x, y});
    for (int k = 0; k < text.Length(); ++k) {
      for (int row = y; row < y + lineHeight && row < target->height; ++row) {
        for (int col = x + k * advance + 1; col < x + (k + 1) * advance - 1 && col < target->width; ++col) {
          if (row < 0 || col < 0) continue;
          target->GetPlane()[row * target->width + col] = 0;
          uint8_t* p = target->GetPixels() + row * target->GetPitch() + col * 3;
          p[0] = static_cast<uint8_t>(colour);
          p[1] = static_cast<uint8_t>(colour >> 8);
          p[2] = static_cast<uint8_t>(colour >> 16);
        }
      }
    }
  }
};

// Text looks made while it lives measure with a FixedFace.
class FixedFaceScope {
 public:
  explicit FixedFaceScope(int advance = 10, int lineHeight = 15) {
    FixedFace::advance = advance;
    FixedFace::lineHeight = lineHeight;
    FixedFace::draws.clear();
    previous = GTextFace::SetMaker([](GBitmapStore*) -> GTextFace* { return new FixedFace; });
  }
  ~FixedFaceScope() { GTextFace::SetMaker(previous); }

 private:
  GTextFace::Maker previous;
};

// A core with a dictionary of the given rows and, after LoadFonts, the
// bitmap fonts of a qfont recipe.
class TextCore : public gui_test::TestCore {
 public:
  explicit TextCore(const std::string& rows = "", GDialogStack* window = nullptr) : TestCore(window) {
    const std::string xml = "<Dictionary>" + rows + "</Dictionary>";
    EXPECT_EQ(dictionaryDataset.LoadFromText(GWideString(xml.c_str())), 1);
    dictionary = new GDictionary;
    dictionary->SetDataset(dictionaryDataset.Child("Dictionary"));
  }

  // Renders the recipe's fonts with qfont into "fonts/" of the working
  // folder and loads them; false when the tool or the loading failed.
  bool LoadFonts(const std::string& recipe) {
    {
      std::ofstream out("fonts.src");
      out << recipe;
    }
    const std::string command =
        std::string(QUORVEL_BINARY_DIR) + "/tools/qfont fonts.src fonts >qfont.txt 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    bmpFontManager = GBmpFontManager::Create(bitmapStore);
    return bmpFontManager != nullptr &&
           bmpFontManager->Load(GWideString("fonts.xml"), GWideString("fonts/")) == 1;
  }
};

// A core with the dictionary rows and two bitmap fonts cut from strips in
// the store: "Small" (glyphs 2, 3 and 2 pixels wide, 7 high) and "Big" (5,
// 6 and 5 wide, 12 high).
class StripFontCore : public TextCore {
 public:
  explicit StripFontCore(const std::string& rows = "") : TextCore(rows) {
    for (const char* name : {"Small", "Big"}) {
      const bool small = name[0] == 'S';
      fontstrip::ImagePtr strip = fontstrip::MakeStrip(
          12, small ? std::vector<int>{2, 3, 2} : std::vector<int>{5, 6, 5}, small ? 7 : 12);
      const int slot = bitmapStore->PutImage(strip->width, strip->height, 0, 12, strip->GetPixelBlock(),
                                             strip->GetPlaneBlock(), -1);
      bitmapStore->GetSlots()->GetImage(slot)->SetName(name);
    }
    bmpFontManager = GBmpFontManager::Create(bitmapStore);
    EXPECT_EQ(fonts.LoadFromText(
                  GWideString("<FontManager><Font FontName='Small'/><Font FontName='Big'/></FontManager>")),
              1);
    bmpFontManager->LoadFromDataset(fonts.Child("FontManager"), GWideString(""));
  }
  GXmlDataset fonts;
};

// A sprite layer that draws into a back buffer with the core's store.
struct Layer {
  explicit Layer(GBitmapStore* store, int width = 400, int height = 200) {
    surface = layertest::MakeSurface(width, height, 0);
    layer.AttachSurface(surface.get(), store, sprites.get(), dirty.get());
  }
  void Draw() {
    GRect rect;
    layer.Render(rect, 0, 0);
  }
  layertest::SurfacePtr surface;
  std::unique_ptr<GSpriteList> sprites{GSpriteList::Create(2000)};
  std::unique_ptr<GDirtyRectList> dirty{GDirtyRectList::Create(2000)};
  GSpriteLayer layer;
};

// Notes what a control reports.
class RecordingSink : public GControlEventSink {
 public:
  int OnControlEvent(GBaseControl* control) override {
    events.push_back("click " + std::string(control->GetName().Narrow()));
    return 1;
  }
  int Notify(GBaseControl* control) override {
    events.push_back("notify " + std::string(control->GetName().Narrow()));
    return 1;
  }
  std::vector<std::string> events;
};

// The control of the first "Control" element of the XML, with its look.
// The document stays for the whole run: controls keep their elements.
template <class Control>
std::unique_ptr<Control> Make(const std::string& xml, GControlEventSink* sink = nullptr) {
  static std::vector<std::unique_ptr<GXmlDataset>> documents;
  documents.push_back(std::make_unique<GXmlDataset>());
  GXmlDataset& document = *documents.back();
  EXPECT_EQ(document.LoadFromText(GWideString(xml.c_str())), 1) << xml;
  GBaseControl* made = GControlFactory::Instance().CreateControl(document.Child("Control"), sink);
  auto* control = dynamic_cast<Control*>(made);
  if (control == nullptr) delete made;
  return std::unique_ptr<Control>(control);
}

// The plane's covered area: the smallest rectangle holding every pixel
// whose plane value is below 255; right and bottom are exclusive. Empty
// (0, 0, 0, 0) when nothing is covered.
struct Covered {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right == 0; }
};
inline Covered CoveredArea(const GImage& image) {
  Covered c{image.width, image.height, 0, 0};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.GetPlane()[y * image.width + x] == 255) continue;
      c.left = std::min(c.left, x);
      c.top = std::min(c.top, y);
      c.right = std::max(c.right, x + 1);
      c.bottom = std::max(c.bottom, y + 1);
    }
  }
  return c.right == 0 ? Covered{} : c;
}

}  // namespace text_test
