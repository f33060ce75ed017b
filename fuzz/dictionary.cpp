// The dictionary "Dict.xml" of an interface skin as a user could change it:
// the plain XML is scrambled here as the file lies on disk, read as the game
// reads it (the rows under its "Dictionary" element) and shown as controls
// show translated captions: every row's key and the keys the screens ask for
// are translated, and each text is set into a bitmap-font text, which breaks
// its lines at "\n". The seeds are the data set's dictionaries.
#include <cstdint>
#include <memory>
#include <string>

#include "base/data/GDictionary.h"
#include "base/data/GXmlDataset.h"
#include "base/data/Scrambling.h"
#include "fuzz/FontFixtures.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/font/GBmpTextSprite.h"
#include "gui/text/GTextLabel.h"

namespace {

constexpr int kMaxRows = 300;
constexpr const char* kFonts =
    "<FontManager CurrentDir='strips'><Font FontName='Main' FontIndex='1'>"
    "<CodePage Symbols='ABC?' BaseSymbol='?'/></Font></FontManager>";

struct Shown {
  std::unique_ptr<GBitmapStore> store;
  std::unique_ptr<GBmpFontManager> fonts;
  std::unique_ptr<GBmpTextSprite> text;

  Shown() {
    fuzz::PrepareFontFolder();
    store.reset(GBitmapStore::CreateEmpty(64));
    fonts.reset(GBmpFontManager::Create(store.get()));
    GXmlDataset document;
    document.LoadFromText(GWideString(kFonts));
    fonts->LoadFromDataset(document.Child("FontManager"),
                           GWideString((fuzz::Folder().string() + "/").c_str()));
    text.reset(GBmpTextSprite::Create(fonts->GetFont(0), 16));
  }
};

void Show(GDictionary& dictionary, const GWideString& key) {
  static Shown* shown = new Shown;  // never destroyed: the store outlives every input
  shown->text->SetText(TranslateText(key, &dictionary));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  std::string file(reinterpret_cast<const char*>(data), size);
  UnscrambleBytes(file.data(), nullptr, file.size(), 219);
  fuzz::WriteFile("Dict.xml", file.data(), file.size());
  GXmlDataset document;
  document.Load((fuzz::Folder() / "Dict.xml").c_str(), 219);
  GDictionary dictionary;
  dictionary.SetDataset(document.Child("Dictionary"));
  for (const char* key : {"lblChatOnline", "lblBannerCompleted", "lblHello", "btnPlay", "", "~x", "\\n"})
    Show(dictionary, GWideString(key));
  GDataset* rows = document.Child("Dictionary");
  int n = 0;
  for (GDataset* row = rows != nullptr ? rows->Child("Row") : nullptr; row != nullptr && n < kMaxRows;
       row = rows->NextChild(row, "Row"), ++n)
    Show(dictionary, row->GetAttributeString("Key", ""));
  return 0;
}
