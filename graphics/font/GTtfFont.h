#pragma once
// Text in a TrueType face, rendered through FreeType into 24-bit images with
// a transparency plane: the glyph coverage goes into the plane, the text
// colour into the pixels. All FreeType use of the program is here.
//
// Every font shares one FreeType library, started by the first font made and
// released with the last one destroyed; fonts live on the main thread only.
// Sizes are in points at 96 dpi and are set anew for every call.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

#include "base/text/GWideString.h"

class GBitmapStore;
class GImage;

struct GTtfTextStyle {
  uint8_t flags = 0;       // bit 0 bold, bit 1 italic; FreeType draws the face as it is
  int32_t renderMode = 1;  // 1: anti-aliased 8-bit coverage
};

class GTtfFont {
 public:
  // `store` (may be null, not owned) receives the images that RenderText
  // makes when it is given no target.
  explicit GTtfFont(GBitmapStore* store = nullptr);
  GTtfFont(const GTtfFont&) = delete;
  GTtfFont& operator=(const GTtfFont&) = delete;
  virtual ~GTtfFont();

  // Opens the face `faceIndex` of the file, replacing the face held before:
  // first as named (relative to the working folder), then from the "Fonts"
  // folder of the Windows folder. 1 when a face is open, else 0.
  int LoadFace(const char* fileName, int faceIndex);

  // The text's width (the sum of the advances) and height (from the top of
  // the line, where the ascender ends, down to the lowest glyph pixel), each
  // kept within 0..32767. The outputs stay as they were when there is no face
  // or the size is refused.
  void MeasureText(GWideString text, int16_t size, int16_t* width, int16_t* height,
                   GTtfTextStyle style = GTtfTextStyle());

  // Draws the text with its top line at y (the baseline at y plus the
  // ascender) from x on. Into `target` when given: only images of types 2
  // and 3 are drawn into, and the result is -1. Without a target a new image
  // of the measured size, transparent where no glyph covers it, is made in a
  // free dynamic slot of the store and its global index returned. -1 when
  // there is no face, no store or no free slot, or when the text measures
  // more than 4096 pixels either way (only a damaged face gives that).
  int16_t RenderText(GWideString text, GImage* target, int16_t size, uint32_t colour, int x, int y);
  int16_t RenderTextStyled(GWideString text, GImage* target, GTtfTextStyle style, int16_t size,
                           uint32_t colour, int x, int y);

  // Loads the glyph of the code unit and renders it with the font's render
  // mode; 1 on success. A character the face lacks comes from a fallback
  // face that has it (GFallbackFaces) at the size last set, so that it is
  // not drawn as the face's empty box. GetGlyph gives the glyph loaded.
  int LoadGlyph(char16_t code);
  FT_GlyphSlot GetGlyph() const { return glyph; }
  // Writes the bitmap's covered pixels into the target at (x, y), clipped
  // to the target: the plane byte becomes 255 - coverage and the pixel the
  // colour (0x00RRGGBB). Grey and one-bit bitmaps are read; others are
  // skipped.
  void DrawGlyph(GImage* target, const FT_Bitmap& bitmap, int x, int y, uint32_t colour);

  int GetLastError() const { return lastError; }
  bool HasFace() const { return face != nullptr; }

  GTtfTextStyle style;
  GBitmapStore* imageStore = nullptr;

 private:
  // FT_Set_Char_Size for `size` points; false (the error kept) when refused.
  bool SetSize(int16_t size);
  // Opens the face at `path` after resolving it as the file functions do.
  FT_Error OpenFace(const char* path, int faceIndex);

  FT_Face face = nullptr;
  FT_GlyphSlot glyph = nullptr;
  int16_t pointSize = 0;
  int lastError = 0;

  static FT_Library library;
  static int instanceCount;
};
