#pragma once
// A text drawn with a bitmap font. It is no sprite itself: it owns one glyph
// sprite per character position, made up front for a fixed capacity, and
// lays a text out by giving each glyph sprite a glyph image and a position.
// Its owner adds the glyph sprites to a sprite layer, which draws them like
// any other, and removes them before deleting the text. The glyphs draw
// through the text's own colour table, a ramp from the text colour up to
// white, so one font of 8-bit values (type 12) shows in any colour.
//
// Lines break at the two characters backslash and n (as the data files
// write them); a real line feed is an ordinary character. Character i of the
// text always uses glyph sprite i, spaces included, and characters past the
// capacity are not shown. Layout allocates nothing but the text copy.

#include <cstdint>

#include "base/containers/GArray.h"
#include "base/math/GFixed.h"
#include "base/math/GPoint16.h"
#include "base/text/GWideString.h"
#include "graphics/surface/GDrawMode.h"
#include "platform/core/GRect.h"

class GBmpFont;
class GSprite;
class GSpriteLayer;

struct GBmpTextFormat {
  int8_t lineSpacing = 0;         // extra pixels between lines (columns of vertical text)
  int16_t cellWidth = 0;          // advance of a fixed-pitch glyph across; extent of a vertical line
  int16_t cellHeight = 0;         // advance of a fixed-pitch glyph down; extent of a horizontal line
  int8_t spaceWidth = 5;          // advance of a space, before letter spacing
  int8_t letterSpacing = 0;       // added to every advance
  uint8_t alignment = alLeftTop;  // a GAlignment: where the pen lies; alJustified
                                  // spreads the line into the bounds
  int32_t vertical = 0;           // characters run down, lines to the right
  int32_t fixedPitch = 0;         // every glyph advances by the cell size
};

class GBmpTextSprite {
 public:
  // A hidden, empty text with room for `capacity` characters; null without
  // a font.
  static GBmpTextSprite* Create(GBmpFont* font, int16_t capacity);
  GBmpTextSprite(const GBmpTextSprite&) = delete;
  GBmpTextSprite& operator=(const GBmpTextSprite&) = delete;
  // Deletes the glyph sprites: take them out of their layer first.
  virtual ~GBmpTextSprite();

  // Moves the text and every glyph sprite with it.
  virtual void SetPosition(const GFixed& newX, const GFixed& newY);
  virtual GFixedPos GetPosition() const;
  // The decimal text of the number.
  virtual void SetNumber(int number);
  // Lays the text out from the position; see the format for how.
  virtual void SetText(GWideString newText);
  // Switches the glyphs to the alpha forms of their draw mode (for good)
  // and gives them the alpha.
  virtual void SetAlpha(uint8_t newAlpha);
  virtual uint8_t GetAlpha() const { return alpha; }

  void SetFormat(GBmpTextFormat newFormat);
  GBmpTextFormat GetFormat() const { return format; }
  // Ignores null; lays the text out again in the new font.
  void SetFont(GBmpFont* newFont);
  GBmpFont* GetFont() const { return font; }
  GWideString GetText() const { return text; }
  // The colour (0x00RRGGBB) of value 0 in the glyphs of colour-table fonts.
  void SetColour(uint32_t newColour);
  uint32_t GetColour() const { return colour; }
  // Shows the glyph sprites that hold a glyph, or hides all of them.
  void SetVisible(int show);
  bool IsHidden() const { return hidden != 0; }

  // The extent of the laid-out text.
  int16_t GetWidth() const { return width; }
  int16_t GetHeight() const { return height; }
  // The extent of another text in this font and format; the current text
  // stays laid out.
  GPoint16 GetSize(GWideString other);
  int16_t GetCapacity() const { return capacity; }

  // The box of the last laid-out line, 3 pixels larger on every side; for
  // justified text (alignment 5) the box it is spread into, which stays.
  const GRect& GetBounds() const { return bounds; }
  // Gives justified text its box; takes effect at the next layout.
  void SetBounds(const GRect& box) { bounds = box; }

  // Adds every glyph sprite to the layer, in character order, so that it is
  // drawn at the next pass.
  void AddToLayer(GSpriteLayer* layer);
  void RemoveFromLayer(GSpriteLayer* layer);
  const GSprite* GetGlyphSprite(int index) const;

 private:
  GBmpTextSprite();
  // Sizes of one laid-out line.
  struct LineSize {
    int width = 0;
    int height = 0;
  };
  void CreateGlyphs(int16_t n);
  // The font's draw mode, or its alpha form, for every glyph sprite.
  void ApplyDrawMode();
  // Makes every glyph sprite draw again at the next pass.
  void ForceRedraw();
  LineSize LayoutRun(const GWideString& line, GFixed penX, GFixed penY, int first);
  // The bounds of a line of w x h at the pen, by the alignment; for
  // justified text the space advance widens to fill the bounds instead.
  void AlignBounds(GFixed penX, GFixed penY, int w, int h, int spaces, int* spaceAdvance);
  // The bounds grow by the margin after a line is placed.
  void AddMargin();
  void PlaceHorizontal(GFixed penX, GFixed penY, const LineSize& line, int spaces, int first);
  void PlaceVertical(GFixed penX, GFixed penY, const LineSize& line, int spaces, int first);
  GSprite* Glyph(int index) const { return *glyphs.At(index); }
  int16_t GlyphWidth(const GSprite& sprite) const;
  int16_t GlyphHeight(const GSprite& sprite) const;

  int32_t alphaMode = 0;
  GFixed x = GFixed::FromInt(0);
  GFixed y = GFixed::FromInt(0);
  GRect bounds;
  GBmpFont* font = nullptr;
  int16_t hidden = 1;
  GArray<GSprite*> glyphs;  // owned
  GBmpTextFormat format;
  uint32_t colourTable[256] = {};
  uint8_t alpha = 0;
  uint32_t colour = 0;
  int16_t height = 0;
  int16_t width = 0;
  int laidOut = 0;  // characters laid out so far, spaces included
  int16_t capacity = 0;
  GWideString text;
};
