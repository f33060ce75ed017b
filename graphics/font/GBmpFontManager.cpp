/*
 * Builds the program's bitmap fonts from a configuration and finds them by name. Load reads the
 * file and passes its node to LoadFromDataset, which sets the old fonts aside, fills the parallel
 * entry lists through ReadEntry and has BuildFonts cut a font per entry. A strip comes from a
 * resource file, else the glyphs of a retired font are reused, else a store image is cut. Strips
 * are freed only after the last entry, since entries may share one. The fonts point into the char
 * maps and the store, so both must outlive them.
 */
#include "graphics/font/GBmpFontManager.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "base/data/GXmlDataset.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GCharMap.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/store/ResourceImageLoaders.h"
#include "platform/files/PlatformUtils.h"

namespace {

// Counts the closing zero too: a path of 1024 bytes or more is refused by Load instead of being
// opened cut short.
constexpr size_t kPathSize = 1024;
constexpr uint8_t kScrambleStart = 219;

}  // namespace

GBmpFontManager* GBmpFontManager::Create(GBitmapStore* store) {
  if (store == nullptr) return nullptr;
  auto* manager = new (std::nothrow) GBmpFontManager;
  if (manager != nullptr) manager->store = store;
  return manager;
}

GBmpFontManager::~GBmpFontManager() { Clear(); }

int GBmpFontManager::Load(GWideString fileName, GWideString folder) {
  char path[kPathSize];
  const int n = std::snprintf(path, sizeof path, "%s%s", folder.Narrow(), fileName.Narrow());
  std::unique_ptr<GXmlDataset> dataset(new (std::nothrow) GXmlDataset);
  if (dataset == nullptr) {
    AlertBox("Failed to allocate memory for font dataset!");
    return 0;
  }
  if (n < 0 || static_cast<size_t>(n) >= sizeof path || !dataset->Load(path, kScrambleStart)) {
    AlertBox("Failed to load fonts config");
    return 0;
  }
  GDataset* node = dataset->Child("FontManager");
  if (node == nullptr) {
    AlertBox("Failed to get \"FontManager\" Node in config");
    return 0;
  }
  return LoadFromDataset(node, std::move(folder));
}

// The old font pointers are copied out and the list emptied before Clear, which would otherwise
// delete them. Clear does delete the old char maps, so a retired font must not look up a character
// until AdoptRetiredFont gives it a new map.
int GBmpFontManager::LoadFromDataset(GDataset* node, GWideString baseFolder) {
  // The fonts cut so far stand by: their strips may be gone from the store.
  std::vector<GBmpFont*> replaced(fonts.Data(), fonts.Data() + fonts.Count());
  fonts.Clear();
  Clear();
  retiredFonts = std::move(replaced);
  currentFolder = baseFolder + node->GetAttributeString("CurrentDir", "");
  currentFontName = node->GetAttributeString("CurrentFontName", "");
  for (GDataset* font = node->Child("Font"); font != nullptr; font = node->NextChild(font, "Font")) {
    ReadEntry(font);
  }
  BuildFonts();
  for (GBmpFont* font : retiredFonts) delete font;
  retiredFonts.clear();
  currentFont = 0;
  // A name that matches no built font gives -1, hence the result 0. With an empty name the index
  // stays 0 even when no font was built; GetCurrentFont checks the range and then returns null.
  if (!currentFontName.IsEmpty()) currentFont = IndexOfFont(currentFontName);
  return currentFont >= 0 ? 1 : 0;
}

void GBmpFontManager::ReadEntry(GDataset* font) {
  GCharMap* map = nullptr;
  if (GDataset* page = font->Child("CodePage")) {
    map = GCharMap::FromDataset(page);
  } else {
    map = new (std::nothrow) GCharMap;
  }
  // The three lists stay in step: an entry is kept only with its char map.
  if (map == nullptr) return;
  charMaps.Append(map);
  fontNames.Append(font->GetAttributeString("FontName", ""));
  stripNumbers.Append(font->GetAttributeInt("FontIndex", -1));
}

void GBmpFontManager::BuildFonts() {
  // The shortest list sets the limit, so an append that failed in one of them cannot lead to a
  // read past its end.
  const int entries = std::min({charMaps.Count(), fontNames.Count(), stripNumbers.Count()});
  std::vector<int> cutStrips;
  for (int i = 0; i < entries; ++i) {
    GBmpFont* font = BuildFont(i, &cutStrips);
    if (font == nullptr) continue;
    const int count = fonts.Count();
    // An unchanged count means the append failed; nobody else owns the font then, so it is deleted
    // here.
    if (fonts.Append(font) == count) delete font;
  }
  // A strip is dropped once every entry that names it is cut: the glyphs
  // hold all of it that is ever drawn.
  for (int index : cutStrips) {
    // Global indexes count the fixed images first, then the dynamic slots: with 500 fixed images,
    // index 503 is slot 3.
    if (index >= store->GetFixedCount()) {
      store->FreeSlot(index - store->GetFixedCount());
    } else {
      store->FreeRange(index, index);
    }
  }
}

GBmpFont* GBmpFontManager::BuildFont(int entry, std::vector<int>* cutStrips) {
  const GWideString& name = *fontNames.At(entry);
  const int32_t stripNumber = *stripNumbers.At(entry);
  int index = LoadFontImage(stripNumber);
  const bool loaded = index >= 0;
  if (!loaded) {
    // Tried before the store's lookup by name, because an earlier build may already have dropped
    // that image.
    if (GBmpFont* font = AdoptRetiredFont(name, *charMaps.At(entry))) return font;
    index = store->FindByName(name.Narrow(), 0, -1);
  }
  if (index < 0) return nullptr;
  GBmpFont* font = GBmpFont::Create(store->GetImage(index), store, *charMaps.At(entry), 0);
  if (font == nullptr) {
    // A failed strip is not in cutStrips, so its slot is freed here; a store image that cannot be
    // cut stays in the store.
    if (loaded) store->FreeSlot(index - store->GetFixedCount());
    return nullptr;
  }
  if (std::find(cutStrips->begin(), cutStrips->end(), index) == cutStrips->end()) cutStrips->push_back(index);
  font->SetName(name);
  // An entry may carry a file number and still have been cut from the store image. It is marked -1
  // all the same, as that is what AdoptRetiredFont looks for.
  font->SetStripNumber(loaded ? stripNumber : -1);
  return font;
}

// The store image of a strip that was cut is gone; the glyphs of a font cut
// from it before serve the entry instead.
GBmpFont* GBmpFontManager::AdoptRetiredFont(const GWideString& name, GCharMap* charMap) {
  const auto same = std::find_if(retiredFonts.begin(), retiredFonts.end(), [&](const GBmpFont* font) {
    return font->GetName() == name && font->GetStripNumber() < 0;
  });
  if (same == retiredFonts.end()) return nullptr;
  GBmpFont* font = *same;
  // Taking the font off the list passes ownership to the caller and keeps LoadFromDataset from
  // deleting it; a second entry of the same name cannot get it again.
  retiredFonts.erase(same);
  font->SetCharMap(charMap);
  return font;
}

int GBmpFontManager::LoadFontImage(int stripNumber) {
  if (stripNumber < 0) return -1;
  const char* folder = currentFolder.IsEmpty() ? nullptr : currentFolder.Narrow();
  int32_t slot = -1;
  // The first loader that succeeds ends the chain and has set the slot.
  const bool loaded = LoadTgaImage(stripNumber, &slot, store, folder) ||
                      LoadJpmImage(stripNumber, &slot, store, folder, kScrambleStart) ||
                      LoadJpegImage(stripNumber, &slot, store, folder);
  return loaded ? store->GetFixedCount() + slot : -1;
}

GBmpFont* GBmpFontManager::FindFont(GWideString name) const {
  const int16_t index = IndexOfFont(std::move(name));
  return index >= 0 ? *fonts.At(index) : GetCurrentFont();
}

int16_t GBmpFontManager::IndexOfFont(GWideString name) const {
  for (int i = 0; i < fonts.Count(); ++i) {
    if ((*fonts.At(i))->GetName() == name) return static_cast<int16_t>(i);
  }
  return -1;
}

GBmpFont* GBmpFontManager::GetCurrentFont() const {
  return currentFont >= 0 && currentFont < fonts.Count() ? *fonts.At(currentFont) : nullptr;
}

int GBmpFontManager::DeleteFonts() {
  for (int i = 0; i < fonts.Count(); ++i) delete *fonts.At(i);
  fonts.Clear();
  return 1;
}

int GBmpFontManager::Clear() {
  // Fonts go before the char maps they point to.
  DeleteFonts();
  for (GBmpFont* font : retiredFonts) delete font;
  retiredFonts.clear();
  for (int i = charMaps.Count() - 1; i >= 0; --i) delete *charMaps.At(i);
  charMaps.Free();
  fontNames.Clear();
  stripNumbers.Clear();
  currentFont = -1;
  return 1;
}
