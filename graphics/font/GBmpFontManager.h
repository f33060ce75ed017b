#pragma once
// The program's bitmap fonts, read from the fonts configuration ("fonts.xml",
// scrambled): an element "FontManager" with the strips' folder "CurrentDir"
// (relative to the configuration's folder) and "CurrentFontName", and a run
// of "Font" children, each with "FontName", "FontIndex" (N of the resource
// file "Data<N>.dat" in that folder that holds the strip; absent or -1: the
// strip is the store's image of that name) and an optional "CodePage"
// child with the font's character map.
//
// Fonts are found by name. Text sprites keep plain pointers to the fonts,
// so the manager must outlive every text that uses them.
//
// A strip is dropped once its glyphs are cut: a resource file's from its
// slot, a store image of the font's name from the store (the glyphs hold all
// of it that is drawn). A later configuration gives an entry whose strip is
// in no resource file the glyphs of the replaced font of its name that was
// cut from a store image.

#include <cstdint>
#include <vector>

#include "base/containers/GArray.h"
#include "base/text/GWideString.h"

class GBitmapStore;
class GBmpFont;
class GCharMap;
class GDataset;

class GBmpFontManager {
 public:
  // An empty manager whose strips and glyphs go into `store`; null when the
  // store is null.
  static GBmpFontManager* Create(GBitmapStore* store);
  GBmpFontManager(const GBmpFontManager&) = delete;
  GBmpFontManager& operator=(const GBmpFontManager&) = delete;
  ~GBmpFontManager();

  // Reads the configuration folder + file name. 1 when a current font is
  // set. A file that cannot be read, or holds no "FontManager", is reported
  // in the Alert box and gives 0; the fonts held before then stay.
  int Load(GWideString fileName, GWideString folder);
  // Replaces every font with those of the "FontManager" node, whose strips
  // lie in `baseFolder` + "CurrentDir". 1 when a current font is set: the
  // one "CurrentFontName" names, or the first when that is empty (also when
  // no font could be built).
  int LoadFromDataset(GDataset* node, GWideString baseFolder);
  // Loads or finds each entry's strip and cuts its font, then drops the
  // strips that were cut. An entry whose strip is found nowhere (the store
  // says so in the Alert box) or cannot be cut gets no font.
  void BuildFonts();
  // Loads strip file N of the current folder (TGA, then JPM, then JPEG) into
  // a free dynamic slot; its global index, or -1 (also for a negative N).
  int LoadFontImage(int stripNumber);

  // The first font of that name, else the current font, else null.
  GBmpFont* FindFont(GWideString name) const;
  // The index of the first font of that name among the built fonts, or -1.
  int16_t IndexOfFont(GWideString name) const;
  GBmpFont* GetCurrentFont() const;
  int GetFontCount() const { return fonts.Count(); }
  GBmpFont* GetFont(int index) const {
    return index >= 0 && index < fonts.Count() ? *fonts.At(index) : nullptr;
  }
  int GetEntryCount() const { return fontNames.Count(); }

  // Deletes every font, which frees its glyphs' slots; 1.
  int DeleteFonts();
  // Deletes the fonts and char maps and forgets the entries; 1.
  int Clear();

 private:
  GBmpFontManager() = default;
  // Appends the entry of one "Font" element.
  void ReadEntry(GDataset* font);
  // The font of entry `entry`, or null; `cutStrips` collects the global
  // indexes of the strips cut.
  GBmpFont* BuildFont(int entry, std::vector<int>* cutStrips);
  // Takes the replaced font of that name cut from a store image, now with
  // `charMap`; null when there is none.
  GBmpFont* AdoptRetiredFont(const GWideString& name, GCharMap* charMap);

  GBitmapStore* store = nullptr;
  GArray<GCharMap*> charMaps;  // owned, one per entry
  GWideString currentFolder;
  GWideString currentFontName;
  GArray<GWideString> fontNames;
  GArray<int32_t> stripNumbers;
  GArray<GBmpFont*> fonts;  // owned, the entries that got a font, in order
  std::vector<GBmpFont*> retiredFonts;  // owned, the replaced fonts while a configuration is built
  int16_t currentFont = -1;
};
