#pragma once
// The font list of the older control library. Nothing fills it; it is kept
// for the old-control wrapper, which takes it from the GUI core.

#include "base/containers/GArray.h"
#include "base/text/GString.h"

class GBitmapStore;

// A font of the older library; the manager owns its fonts.
class GOldFont {
 public:
  virtual ~GOldFont() = default;
};

class GOldFontManager {
 public:
  struct Entry {
    GOldFont* font = nullptr;
    GString name;
  };

  GOldFontManager() = default;
  GOldFontManager(const GOldFontManager&) = delete;
  GOldFontManager& operator=(const GOldFontManager&) = delete;
  ~GOldFontManager() { DeleteAll(); }

  void SetStore(GBitmapStore* bitmapStore) { store = bitmapStore; }
  GBitmapStore* GetStore() const { return store; }
  int GetCount() const { return fonts.Count(); }
  // Deletes every font and empties the list.
  void DeleteAll();

 private:
  GArray<Entry> fonts;
  GBitmapStore* store = nullptr;
};
