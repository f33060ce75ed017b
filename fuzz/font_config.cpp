// The fonts configuration as a user could change it, read by the font
// manager as the game reads "fonts.xml", and every font it makes used for a
// text. The input is the plain XML, scrambled here as the file lies on disk,
// so that mutations work on the text. Its fonts may name the strip file
// Data1.dat of the folder "strips" or the store's strip "Named". The seeds
// were written by qfont with --plain.
#include <cstdint>
#include <memory>
#include <string>

#include "base/data/Scrambling.h"
#include "fuzz/FontFixtures.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/font/GBmpTextSprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PrepareFontFolder();
  std::string scrambled(size, '\0');
  UnscrambleCopy(data, &scrambled[0], size, 219);
  fuzz::WriteFile("fonts.xml", scrambled.data(), scrambled.size());
  std::unique_ptr<GBitmapStore> store(fuzz::StoreWithNamedStrip(256));
  std::unique_ptr<GBmpFontManager> manager(GBmpFontManager::Create(store.get()));
  manager->Load(GWideString("fonts.xml"), GWideString((fuzz::Folder().string() + "/").c_str()));
  for (int i = 0; i < manager->GetFontCount(); ++i) {
    GBmpFont* font = manager->GetFont(i);
    for (int code = 0; code < 300; ++code) store->GetImage(font->GetGlyphImage(static_cast<char16_t>(code)));
    std::unique_ptr<GBmpTextSprite> text(GBmpTextSprite::Create(font, 12));
    text->SetText(GWideString(u"Ab?\\n\u00c0 ~\\n\\nxyz 0123456789"));
  }
  manager->FindFont(GWideString("Named"));
  return 0;
}
