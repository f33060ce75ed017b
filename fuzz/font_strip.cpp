// A bitmap-font strip as a user could change it: the resource file that a
// font of the configuration names, loaded by the font manager through the
// resource loaders, cut into glyphs, and used for a text in every layout.
// The seeds are strips written by qfont.
#include <cstdint>
#include <memory>
#include <string>

#include "base/data/Scrambling.h"
#include "fuzz/FontFixtures.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/font/GBmpTextSprite.h"

namespace {

const char kConfig[] =
    "<FontManager CurrentDir=\"strips\"><Font FontName=\"F\" FontIndex=\"2\">"
    "<CodePage Symbols=\"AB?\" Indexes=\"0 1 2\" BaseSymbol=\"?\"/></Font></FontManager>";

void WriteConfig() {
  static const bool written = [] {
    std::string text(kConfig);
    UnscrambleBytes(&text[0], nullptr, text.size(), 219);
    fuzz::WriteFile("fonts.xml", text.data(), text.size());
    return true;
  }();
  (void)written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PrepareFontFolder();
  WriteConfig();
  fuzz::WriteFile("strips/Data2.dat", data, size);
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(300));
  std::unique_ptr<GBmpFontManager> manager(GBmpFontManager::Create(store.get()));
  manager->Load(GWideString("fonts.xml"), GWideString((fuzz::Folder().string() + "/").c_str()));
  GBmpFont* font = manager->FindFont(GWideString("F"));
  if (font == nullptr) return 0;
  std::unique_ptr<GBmpTextSprite> text(GBmpTextSprite::Create(font, 16));
  for (uint8_t alignment = 0; alignment < 7; ++alignment) {
    GBmpTextFormat format;
    format.alignment = alignment;
    format.vertical = alignment % 2;
    format.fixedPitch = alignment == 3;
    text->SetFormat(format);
    text->SetText(GWideString(u"AB? BA\\nC\u00c0"));
  }
  return 0;
}
