#pragma once
// A bitmap font: the glyphs of one strip image, each cut into an image of
// its own in a dynamic slot of the bitmap store, and the character map that
// says which glyph draws a character.
//
// A strip is a row of glyphs separated by marker columns. A marker is a
// pixel of the marker row whose scanned bytes are all zero: pure black in
// the pixel rows, or, for strips of type 12 (8-bit values drawn through a
// colour table), a plane value of 0 (opaque). Row 0 is never part of a
// glyph; the glyphs are rows 1 to the last, so they are one row shorter than
// the strip, and with the marker row at row 1 the glyphs' top row must be
// free of markers inside them.

#include <cstddef>
#include <cstdint>
#include <map>

#include "base/containers/GArray.h"
#include "base/text/GWideString.h"
#include "platform/core/GRect.h"

class GBitmapStore;
class GCharMap;
class GImage;

class GBmpFont {
 public:
  // Cuts the strip at the markers of row 0 (`markerRowFlag` nonzero) or row
  // 1 (0). The strip stays the caller's; the char map too, and it must
  // outlive the font. Null when the strip is null, when its kind cannot be
  // cut (a plane alone, palette types, colour-table values of type 10), when
  // it is lower than two rows or lacks the blocks its type copies, and when
  // the store runs out of slots (no glyph is then kept).
  static GBmpFont* Create(GImage* strip, GBitmapStore* store, GCharMap* charMap, int markerRowFlag);
  GBmpFont(const GBmpFont&) = delete;
  GBmpFont& operator=(const GBmpFont&) = delete;
  // Frees the glyphs' slots; the char map is left alone.
  ~GBmpFont();

  // The global image index of the glyph that draws the code: the map's
  // position, or its default glyph when that position was not cut, or glyph
  // 0 when neither was; -1 for a font without glyphs. A character the map
  // lacks is drawn, in a font that takes the text colour, by a glyph made
  // once from a fallback face that has it (GFallbackFaces), on the font's
  // baseline and at its capital height; without such a face, by the
  // default glyph.
  int16_t GetGlyphImage(char16_t code) const;
  // The size of an image of the store; 0 x 0 for an empty index.
  void GetImageSize(int16_t index, int16_t* width, int16_t* height) const;

  GWideString GetName() const { return name; }
  void SetName(GWideString newName) { name = std::move(newName); }
  uint8_t GetStripType() const { return stripType; }
  int GetGlyphCount() const { return glyphSlots.Count(); }
  GCharMap* GetCharMap() const { return charMap; }
  // Gives the glyphs another map (the caller's, as at Create).
  void SetCharMap(GCharMap* map) { charMap = map; }
  // The resource file number the strip came from, -1 for a store image; the
  // font manager's note of where the glyphs were cut.
  int32_t GetStripNumber() const { return stripNumber; }
  void SetStripNumber(int32_t number) { stripNumber = number; }

 private:
  GBmpFont() = default;
  bool Cut(const GImage& strip, int markerRow);
  bool MakeGlyph(const GImage& strip, int first, int last);
  // The global index of the glyph made for a character the map lacks, or -1.
  int16_t FallbackGlyph(char16_t code) const;
  int16_t MakeFallbackGlyph(char16_t code) const;
  // The baseline row and capital height of the font's glyphs, read from the
  // ink of its "H"; false for a font without one.
  bool Measure(int* baseline, int* capHeight) const;

  GWideString name;
  GBitmapStore* store = nullptr;
  GArray<short> glyphSlots;
  GCharMap* charMap = nullptr;
  uint8_t stripType = 0;
  int32_t stripNumber = -1;
  // Slots of the glyphs made from fallback faces, by character; -1 when
  // none could be made.
  mutable std::map<char16_t, short> fallbackSlots;
};

// Block copies of the glyph cutter. `rect` is read as left = first column,
// top = last row, right = last column, bottom = first row: the source rows
// first..last land on the destination rows that end at row `y`, from column
// `x` on. Rows are `bytesPerPixel` times the image's width long. Parts that
// fall outside either image are not copied.
void CopyImageRect(uint8_t* destination, const uint8_t* source, int x, int y, int destinationWidth,
                   int destinationHeight, int sourceWidth, int sourceHeight, const GRect& rect,
                   int bytesPerPixel);
// The pixel rows of two 24-bit images.
void CopyPixelRect(GImage* destination, const GImage* source, int x, int y, const GRect& rect);
// The planes of two images.
void CopyPlaneRect(GImage* destination, const GImage* source, int x, int y, const GRect& rect);
